/*
 * Moves the former product's folders and registry key to the current application name and points a
 * database option at the moved folders. Run calls the steps in a fixed order. The folders move
 * first. Then the registry key, after which the options hold the key path. Only then is the
 * in-memory database path compared with the former folders.
 */
#include "app/startup/TFormerProductMigration.h"

#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDebug.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/registry/TRegistry.h"
#include "payments/records/TGlobalOptions.h"

#include <QCoreApplication>

namespace
{
// An empty special-folder path yields an empty result, which every caller treats as "no folder"
// rather than a relative path.
QString Below(TQuorShellFolder pFolder, const QString& pProductName)
{
    const QString special = GetSpecialFolderPath(pFolder);
    if (special.isEmpty())
        return {};
    return TPath::Combine({special, QStringLiteral("QUOR Software"), pProductName});
}

QString RegistryKey(const QString& pProductName)
{
    return QStringLiteral("\\Software\\QUOR Software\\") + pProductName;
}

// Moves a folder when the current one does not exist yet and the former one does.
bool MoveFolderOnce(const QString& pFormer, const QString& pCurrent)
{
    // Nothing moves when either path is empty, the target already exists or the source is missing.
    // The result tells only that a move was attempted.
    if (pFormer.isEmpty() || pCurrent.isEmpty() || DirectoryExists(pCurrent) ||
        !DirectoryExists(pFormer))
        return false;
    MoveFile(pFormer, pCurrent);
    return true;
}

bool CopyKeyTree(TRegistry& pRegistry, const QString& pFrom, const QString& pTo)
{
    // One TRegistry has one open key, so all value names, sub-key names and values are read before
    // the source is closed and the target opened.
    if (!pRegistry.OpenKeyReadOnly(pFrom))
        return false;
    const QStringList values = pRegistry.GetValueNames();
    const QStringList keys = pRegistry.GetKeyNames();
    struct TValue
    {
        QString Name;
        TRegDataType Type;
        QVariant Data;
    };
    QList<TValue> read;
    for (const QString& name : values)
    {
        const TRegDataType type = pRegistry.GetDataType(name);
        switch (type)
        {
        case rdString:
        case rdExpandString:
            read.append({name, type, pRegistry.ReadString(name)});
            break;
        case rdInteger:
            read.append({name, type, pRegistry.ReadInteger(name)});
            break;
        case rdUnknown:
        case rdBinary:
        case rdMultiString:
        case rdInt64:
            // Value types without their own reader are carried as raw bytes and come back as
            // binary values.
            read.append({name, rdBinary, pRegistry.ReadBinaryData(name)});
            break;
        }
    }
    pRegistry.CloseKey();
    // The second argument true lets the target key be created when it does not exist.
    if (!pRegistry.OpenKey(pTo, true))
        return false;
    for (const TValue& value : read)
    {
        if (value.Type == rdString)
            pRegistry.WriteString(value.Name, value.Data.toString());
        else if (value.Type == rdExpandString)
            pRegistry.WriteExpandString(value.Name, value.Data.toString());
        else if (value.Type == rdInteger)
            pRegistry.WriteInteger(value.Name, value.Data.toInt());
        else
            pRegistry.WriteBinaryData(value.Name, value.Data.toByteArray());
    }
    pRegistry.CloseKey();
    // Sub-keys are copied depth-first after the values. The first failure stops the copy and
    // leaves what was written so far.
    for (const QString& key : keys)
        if (!CopyKeyTree(pRegistry, pFrom + u'\\' + key, pTo + u'\\' + key))
            return false;
    return true;
}
} // namespace

QString TFormerProductMigration::UserDataFolder(const QString& pProductName)
{
    return Below(SF_APPDATA, pProductName);
}

QString TFormerProductMigration::PublicDocumentsFolder(const QString& pProductName)
{
    return Below(SF_COMMON_DOCUMENTS, pProductName);
}

void TFormerProductMigration::MigrateFolders()
{
    const QString title = QCoreApplication::applicationName();
    const QString userData = UserDataFolder(title);
    // The options file is moved only together with a folder move that actually happened. It is
    // renamed from "<former>.config" to "<title>.config" in the product folder.
    if (MoveFolderOnce(UserDataFolder(FormerProductName()), userData))
    {
        const QString formerOptions =
            TPath::Combine(userData, FormerProductName() + QStringLiteral(".config"));
        if (FileExists(formerOptions))
        {
            const QString productFolder =
                TPath::GetProductPathForSpecialFolder(SF_APPDATA, title, true);
            MoveFile(formerOptions,
                     TPath::Combine(productFolder, title + QStringLiteral(".config")));
        }
    }
    MoveFolderOnce(PublicDocumentsFolder(FormerProductName()), PublicDocumentsFolder(title));
}

bool TFormerProductMigration::MoveRegistryKey(const QString& pFrom, const QString& pTo)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The source key is deleted only after the whole tree was copied.
    if (!CopyKeyTree(registry, pFrom, pTo))
        return false;
    return registry.DeleteKey(pFrom);
}

void TFormerProductMigration::MigrateRegistryKey()
{
    const QString current = RegistryKey(QCoreApplication::applicationName());
    const QString former = RegistryKey(FormerProductName());
    // The current key is used when no former key exists or the move succeeded. A failed move or a
    // registry exception keeps the former key.
    QString regPath = current;
    try
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.KeyExists(former) && !MoveRegistryKey(former, current))
            regPath = former;
    }
    catch (const ERegistryException& e)
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TFormerProductMigration.MigrateRegistryKey: ") + e.Message());
        regPath = former;
    }
    // The leading backslash is dropped, so "\Software\…\<name>" becomes "Software\…\<name>".
    TGlobalOptions::GetInstance()->SetRegPath(regPath.mid(1));
}

void TFormerProductMigration::RewriteDatabasePath()
{
    const auto options = TGlobalOptions::GetInstance();
    const QString title = QCoreApplication::applicationName();
    // Trailing delimiters and case are ignored, so "C:\X\" matches "c:\x". An empty folder never
    // matches.
    const auto same = [](const QString& pPath, const QString& pFolder) {
        return !pFolder.isEmpty() &&
               TPath::ExcludeTrailingPathDelimiter(pPath).compare(
                   TPath::ExcludeTrailingPathDelimiter(pFolder), Qt::CaseInsensitive) == 0;
    };
    if (same(options->DBPath(), UserDataFolder(FormerProductName())))
        options->SetDBPath(UserDataFolder(title));
    if (same(options->DBPath(), PublicDocumentsFolder(FormerProductName())))
        options->SetDBPath(PublicDocumentsFolder(title));
}

void TFormerProductMigration::Run()
{
    MigrateFolders();
    MigrateRegistryKey();
    if (TGlobalOptions::GetInstance()->MessageLevel() != mlSilent)
        TDebug::SetActive(true);
    RewriteDatabasePath();
}
