#pragma once

#include <QString>

// The program's start routine, after the libraries have started and the application object
// exists: the former product's data, the backup before a schema change, the maintenance switches
// "updateblz", "install" and "uninstall", the splash screen, the checks of what the program needs, the session
// with its database, and then the silent command line, the main window or the end. Every service
// it creates is released again in reverse order before it returns.
class TStartup
{
public:
    // The process's exit code.
    static int Run();

    // The copy "legaro.db.backupV924" of the database when the options were last read by a
    // version below 9.2.4; a failure is reported and the start goes on.
    static void BackupBeforeSchemaChange();
    // The file every start requires beside the program; empty when all are there, else the
    // name of the first one missing.
    static QString MissingDataFile();

    // "updateblz <file>": installs the bank data of a central-bank bank-code file or an update
    // archive (.zip); a failure is logged or, for a missing file, shown, and the start goes on.
    static void UpdateBankData(const QString& pFile);

    // Whether the uninstall may delete the folder with its content.
    static bool IsDeletableProductFolder(const QString& pFolder);

private:
    static int RunWithOptions();
    static void Uninstall();
    // A silent run that cannot start ends with a code that is not 0.
    static void FailSilentStart();
};
