#pragma once

// The system library's part of the start: it installs what the base library leaves open. The
// shell namespace answers for special folders, the trash and the shell items of a command line
// (IShellServices); the standard command-line options act through TStandardOptionServices unless
// another implementation is installed; the drives and the namespace's other virtual places are
// enumerated before the file system. The program calls Install first thing at start-up, before
// any path is resolved, and the test programs of every library above do the same.
class TSystemServices
{
public:
    TSystemServices() = delete;
    // Calling it again changes nothing.
    static void Install();
};
