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

    // Connects to the database in the first candidate folder that holds one, or an Access
    // database of the other platform that can be taken over; a failure there is shown and later
    // folders are not tried. True when the connection is open.
    static bool LocateDBFile();
    // The file an Access installation kept its data in: "legaro.mdb".
    static QString AccessDatabaseFileName();
    // When pFolder holds no application database but an Access one (a user moving over from the
    // other platform, or from the former product), converts it into the application database
    // beside it; the Access file stays as it is. A failed conversion is shown. True when pFolder
    // holds an application database afterwards that the conversion made.
    static bool TakeOverAccessDatabase(const QString& pFolder);
    // Closes the connection, sets the option DBPath to pPath and opens the connection; when that
    // fails and pRestorePathOnFailure is set, DBPath gets its former value back. True when the
    // connection is open.
    static bool TryToConnect(const QString& pPath, bool pRestorePathOnFailure);
};
