#pragma once

// The entry of the program proper, which the launcher finds in the program's shared library.
#define REMITRA_PROGRAM_ENTRY "RemitraProgramMain"

extern "C" int RemitraProgramMain(int pArgc, char** pArgv);
