#pragma once

#include <QtGlobal>

// Who may read a file the program creates. Files it keeps for itself that hold names, IBANs or
// amounts (logs, the debug log, send logs, its options, backups of them) are the owner's alone
// (0600); files made for the user or the bank (exported payment files, documents) follow the
// umask.
enum TFileAccess : quint8
{
    faShared,
    faPrivate
};
