// A source of the base library that reaches a header of the system library by a path relative to
// itself: the include check must refuse it. Never compiled.
#include "../../../core/paths/TPath.h"
#include "../../../system/shell/TQuorTrash.h"
