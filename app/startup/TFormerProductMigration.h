#pragma once

#include <QString>

// Carries the data of the former product over to the current names once: its per-user data
// folder with the options file in it, its public documents folder, its registry key, and a
// database folder option that still names one of the former folders. Failed moves are left as
// they are; the program then simply starts with the new names.
class TFormerProductMigration
{
public:
    static QString FormerProductName() { return QStringLiteral("Legaro"); }

    // The folders of a product name: "<special folder>/QUOR Software/<name>".
    static QString UserDataFolder(const QString& pProductName);
    static QString PublicDocumentsFolder(const QString& pProductName);

    // Moves the folders (before the options are first read).
    static void MigrateFolders();
    // Moves the former registry key below the current one; the options keep the former key when
    // that fails. First use of the options.
    static void MigrateRegistryKey();
    // The database folder option is rewritten in memory when it names a former folder.
    static void RewriteDatabasePath();
    // All three, in that order, and the debug log switched on by the option MessageLevel.
    static void Run();

    // Moves every value and sub-key of pFrom below pTo and deletes pFrom; false when a step fails.
    static bool MoveRegistryKey(const QString& pFrom, const QString& pTo);
};
