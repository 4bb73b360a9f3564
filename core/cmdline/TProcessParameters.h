#pragma once

#include <QString>
#include <QStringList>

// The process's parameters as the command-line parser and the switch lookups see them: parameter
// 0 is the program path, 1 .. ParamCount() the arguments. They are read from /proc/self/cmdline,
// so they are known before main() runs and before any application object exists; the program and
// the tests may set them explicitly instead.
class TProcessParameters
{
public:
    static QStringList Get();
    // Replaces the parameters (item 0 is the program path) until Reset().
    static void Set(const QStringList& pParameters);
    static void Reset();

    static int ParamCount();
    // Empty for an index outside 0 .. ParamCount().
    static QString ParamStr(int pIndex);
    // The parameters joined by blanks; a parameter that is empty or holds a blank stands in double
    // quotes, so that splitting the line at blanks outside quotes gives the parameters back.
    static QString CommandLine();
};

// Whether the parameters hold the switch pName ("/" or "-" before it, case ignored).
bool FindCmdLineSwitch(const QString& pName);
