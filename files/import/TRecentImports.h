#pragma once

#include "payments/records/TFileType.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class IImportSettings;

// The stored import settings as the main window offers them: the newest of a file type (or of
// any type) to start the import wizard with, and the lists of recently used imports whose file
// or connection can still be used. An entry is named by its file path, or by its connection
// string for a database, and found again by that text.
class TRecentImports
{
public:
    TRecentImports() = delete;

    struct TEntry
    {
        QString Caption;
        // The file path, or the connection string of a database import.
        QString Source;
    };

    // The newest stored settings of the type (of any type without one), or new settings of that
    // type; the selected account is the current own account.
    static std::shared_ptr<IImportSettings> LatestSettings(std::optional<TFileType> pFileType);
    // The ten newest of the type (of any type without one) whose source is still usable.
    static QList<TEntry> Entries(std::optional<TFileType> pFileType);
    // The stored settings of an entry; null when they are gone.
    static std::shared_ptr<IImportSettings> SettingsForSource(const QString& pSource);
    static QString SourceOf(const IImportSettings& pSettings);
};
