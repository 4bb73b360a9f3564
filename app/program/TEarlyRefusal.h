#pragma once

// A silent command line that the command dialect is certain to refuse, recognised from the
// arguments alone (and, for a file to read, from the file system): an unknown switch, an unknown
// command, a file to import or send that does not exist. The launcher answers it without loading
// the program proper, with the words, exit code and system log entries of the full run; any doubt
// leaves the answer to the full run. Plain C++ on the C library: the launcher loads nothing else.
class TEarlyRefusal
{
public:
    // pArgv as the process received it. False unless the refusal is certain.
    static bool Find(int pArgc, const char* const* pArgv, TEarlyRefusal& pRefusal);

    const char* Message() const { return fMessage; }
    int ExitCode() const { return fExitCode; }
    // The refusal and the report of its exit code on standard error and in the system log, as the
    // full run writes them; returns the process status.
    int Report() const;

    // Longer values are left to the full run.
    static constexpr int cMaxValue = 256;

private:
    char fMessage[cMaxValue + 128] = {};
    int fExitCode = 0;
};
