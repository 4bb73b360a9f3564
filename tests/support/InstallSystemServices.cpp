// Linked into the test programs of every library above the base library: they run with the
// system library's services installed, as the program installs them first thing at start-up.
#include "system/TSystemServices.h"

namespace
{
const bool installed = (TSystemServices::Install(), true);
} // namespace
