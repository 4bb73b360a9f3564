#pragma once

#include <QString>

// Creating, compacting and counting the users of the application's database file. The file is
// an SQLite database here; the names stay those of the former engine's routines.
class TMDBUtils
{
public:
    // Creates an empty database file (mode 0600, folders created) and returns its connection
    // string. An existing file is kept unless pReplaceExisting. Raises EInvalidPathException
    // "Invalid file path: "..."" when the folder cannot be created. The format and password
    // arguments have no counterpart here.
    static QString CreateMDBFile(const QString& pFilePath, bool pLatestVersion = true,
                                 bool pCatchEOleSysError = false,
                                 const QString& pDatabasePassword = {},
                                 bool pReplaceExisting = false);
    // Rewrites the file without free pages: VACUUM INTO a new file beside it ("<name>.$$$"), a
    // check of the copy, then a rename that replaces the file in one step, so at every moment a
    // complete copy exists under the file's name. With pCreateBackupPriorCompact the state before
    // is kept as "<name>.bak". False, with the file untouched, when the file is missing, held
    // open by a program (its connection would go on writing the replaced file), or the copy
    // fails its check; database errors pass to the caller.
    static bool CompactMDBFile(const QString& pAccessFile, bool pCreateBackupPriorCompact,
                               const QString& pDatabasePassword = {});
    // How many processes hold the file open now (this one included).
    static int GetConnectionCount(const QString& pAccessDBFile);
    // The connection string of a database file.
    static QString ConnectionStringOf(const QString& pFilePath);
};
