#pragma once

#include <QString>

// The banking component's stand-in identifies itself like the component did: name and version,
// which the program writes to its logs and compares with what it needs.
struct TBacInfo
{
    static QString ComponentName() { return QStringLiteral("Remitra banking layer"); }
    static QString Version() { return QStringLiteral("6.0.0"); }
};
