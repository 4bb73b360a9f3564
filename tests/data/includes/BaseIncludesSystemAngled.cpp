// A source of the base library that includes a header of the system library in angle brackets:
// the include check must refuse it. Never compiled.
#include <QString>
#include <system/shell/TQuorTrash.h>
