// A source of the base library that includes a header of the system library above it: the
// include check must refuse it. Never compiled.
#include "core/paths/TPath.h"
#include "system/shell/TQuorTrash.h"
