#pragma once

// The program proper, a shared library beside the executable: loaded only for a run that will
// really do something, so that a script's refused call does not pay for loading the window,
// database and banking libraries.
class TProgramLibrary
{
public:
    // Loads the library from the running executable's folder and runs the program; the exit
    // status of the run, or 1 with the reason on standard error when the library cannot be loaded.
    static int Run(int pArgc, char** pArgv);
};
