#pragma once

#include <QString>

// The former check of the Windows data-access components. Here the program's data access is
// Qt's SQL layer; what it needs is the SQLite driver, so that is what the check looks at.
class TMDACUtils
{
public:
    // The Qt version the SQL layer comes from; empty when the SQLite driver is missing.
    static QString GetMDACVersion();
    // True when the SQLite driver is available; otherwise the missing driver is logged as an
    // error and false.
    static bool CheckMDACVersion();
    // Nothing to register on this system; writes a debug line.
    static void EnsureMDACRegistered();
};
