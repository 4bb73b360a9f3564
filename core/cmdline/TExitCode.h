#pragma once

#include <QString>

// The process's exit code as the program's parts set it (the command-line parser, the command
// handlers), and its translation into what Linux keeps of it. A process status holds 8 bits only:
// the process ends with the code modulo 256 and writes the full code to standard error and the
// message log, so that a supporter can still read codes above 255.
class TExitCode
{
public:
    static int Get();
    static void Set(int pExitCode);

    // The status the process ends with: the code modulo 256, never negative.
    static int ToProcessStatus(int pExitCode);
    // The line written when the process ends with a code that is not 0.
    static QString ReportLine(int pExitCode);
    // Writes the report line to standard error and the message log when the code is not 0, and
    // returns the process status for the code.
    static int Finish(int pExitCode);
};
