#include "app/program/TProgramLibrary.h"

#include "app/program/ProgramEntry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

int TProgramLibrary::Run(int pArgc, char** pArgv)
{
    // The running executable's folder through the link of the process, so that a start through a
    // symbolic link or the search path finds the library all the same.
    char library[PATH_MAX + sizeof REMITRA_PROGRAM_LIBRARY + 1] = {};
    if (::realpath("/proc/self/exe", library) != nullptr)
    {
        if (char* slash = std::strrchr(library, '/'))
            std::strcpy(slash + 1, REMITRA_PROGRAM_LIBRARY);
    }
    // Lazy and global, as an executable's own libraries are bound.
    void* handle = ::dlopen(library, RTLD_LAZY | RTLD_GLOBAL);
    const auto entry = handle ? reinterpret_cast<decltype(&RemitraProgramMain)>(
                                    ::dlsym(handle, REMITRA_PROGRAM_ENTRY))
                              : nullptr;
    if (!entry)
    {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "%s\n%s\n",
                     "Mindestens eine für die Auführung von Remitra erforderliche Datei wurde im "
                     "Installationsverzeichnis nicht gefunden.\nRemitra wurde entweder nicht "
                     "korrekt installiert oder die Installation wurde beschädigt.\nBitte "
                     "installieren Sie Remitra erneut, um dieses Problem zu beheben.",
                     reason ? reason : REMITRA_PROGRAM_LIBRARY);
        return 1;
    }
    // The library stays loaded until the process ends; its static objects go at exit.
    return entry(pArgc, pArgv);
}
