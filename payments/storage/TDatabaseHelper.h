#pragma once

#include <QString>
#include <QStringList>

// Finds the application database in the folders where this program and its former product kept
// it, and connects the data module to a folder.
class TDatabaseHelper
{
public:
    TDatabaseHelper() = delete;

    // The folder of the former product's short name, the third candidate in each base folder.
    static QString FormerShortFolderName();
    // "<public documents>/QUOR Software/<application title>": where a database that cannot be
    // used where it lies is moved to.
    static QString PublicDatabaseFolder();
    // The folders LocateDBFile tries, in its order.
    static QStringList CandidateFolders();

    // Connects to the database in the first candidate folder that holds one; a failure there is
    // shown and later folders are not tried. True when the connection is open.
    static bool LocateDBFile();
    // Closes the connection, sets the option DBPath to pPath and opens the connection; when that
    // fails and pRestorePathOnFailure is set, DBPath gets its former value back. True when the
    // connection is open.
    static bool TryToConnect(const QString& pPath, bool pRestorePathOnFailure);
};
