// A source of the base library that reaches a header of the system library through a folder of
// its own: the include check must refuse it. Never compiled.
#  include "core/../system/shell/TQuorTrash.h"
