#pragma once

#include "files/import/TFileImporter.h"

#include <memory>

class TImportConnection;

// Imports one table of a database: an Access file or a database connection. Every record is
// read; the rows to skip and the row count of the settings do not apply to tables.
class TADOImporter : public TFileImporter
{
public:
    explicit TADOImporter(std::shared_ptr<IImportSettings> pImportSettings);
    ~TADOImporter() override;

    // Opens the connection (failure: exit code 205) and the table named TableName, the first
    // table when none is named (its name then goes into TableName). No table or a missing or
    // unreadable one sets exit code 204.
    void Prepare() override;

protected:
    void DoImport() override;
    // From the open table or sheet, not read again.
    QStringList SourceTitles() override;

private:
    std::unique_ptr<TImportConnection> fConnection;
};
