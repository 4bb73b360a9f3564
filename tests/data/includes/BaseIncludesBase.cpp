// A source of the base library that includes only what it may, in every form: the include check
// must let it pass. Never compiled.
#include "core/paths/TPath.h"
#include "../../../core/paths/TPath.h"
#include <core/files/Files.h>
#include <QString>
#include <sys/stat.h>
#include <zip.h>
