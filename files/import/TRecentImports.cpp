/*
 * Turns import settings that storage keeps as XML text into settings objects for the import wizard
 * and the recent-import lists. FromXML is the one decoding step, and empty or unreadable text
 * yields null, so each public method treats unreadable storage like missing storage. Entries lists
 * only settings whose file or connection still validates, and SettingsForSource finds one entry
 * again by the Source text that SourceOf gave it.
 */
#include "files/import/TRecentImports.h"

#include "core/log/TMessageManager.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportSettings.h"
#include "payments/storage/TStorageDB.h"

namespace
{
// Stored settings that cannot be read any more are left out, not shown as a failure.
std::shared_ptr<IImportSettings> FromXML(const QString& pXML)
{
    // Empty text means nothing was stored; it gives null without a log line.
    if (pXML.isEmpty())
        return nullptr;
    try
    {
        return TImportLib::GetImportSettingsForXMLString(pXML);
    }
    catch (const std::exception& e)
    {
        // Only std::exception failures are caught and logged here.
        TMessageManager::Write(QStringLiteral("TRecentImports: stored import settings skipped"),
                               e);
        return nullptr;
    }
}
} // namespace

std::shared_ptr<IImportSettings> TRecentImports::LatestSettings(std::optional<TFileType> pFileType)
{
    TStorageDB* storage = TStorageDB::GetInstance();
    std::shared_ptr<IImportSettings> settings =
        FromXML(pFileType ? storage->GetLatestImportSettingsForFileType(*pFileType)
                          : storage->GetLatestImportSettings());
    // Without readable stored settings, defaults are made; the file type is set only when one was
    // asked for.
    if (!settings)
    {
        settings = std::make_shared<TImportSettings>();
        if (pFileType)
            settings->SetFileType(*pFileType);
    }
    // Set on stored settings too, so the account saved with them never carries over.
    settings->SetSelectedAccount(TImportSettings::CurrentAccountName());
    return settings;
}

QList<TRecentImports::TEntry> TRecentImports::Entries(std::optional<TFileType> pFileType)
{
    TStorageDB* storage = TStorageDB::GetInstance();
    const QStringList stored = pFileType
                                   ? storage->GetTOP10LatestImportSettingsForFileType(*pFileType)
                                   : storage->GetTOP10LatestImportSettings();
    QList<TEntry> entries;
    for (const QString& xml : stored)
    {
        const std::shared_ptr<IImportSettings> settings = FromXML(xml);
        // Unreadable entries and stale sources are skipped, so the list can hold fewer than ten.
        if (!settings || !TImportLib::IsFilePathOrDBConnectionValidForImportSettings(*settings))
            continue;
        entries.append({TImportLib::GetCaptionForImportSettings(*settings), SourceOf(*settings)});
    }
    return entries;
}

std::shared_ptr<IImportSettings> TRecentImports::SettingsForSource(const QString& pSource)
{
    if (pSource.isEmpty())
        return nullptr;
    return FromXML(TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(pSource));
}

QString TRecentImports::SourceOf(const IImportSettings& pSettings)
{
    // Database imports are keyed by connection string, all other types by file path.
    return pSettings.GetFileType() == ftDBConnection ? pSettings.GetDBConnection()
                                                     : pSettings.GetFilePath();
}
