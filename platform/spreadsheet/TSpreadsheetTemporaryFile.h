#pragma once

#include <QString>

// The temporary name a workbook is written under, in the target's own folder so that the final
// rename replaces the target in one step. Unless committed, the temporary file is removed again.
class TSpreadsheetTemporaryFile
{
public:
    explicit TSpreadsheetTemporaryFile(const QString& pTarget);
    ~TSpreadsheetTemporaryFile();
    TSpreadsheetTemporaryFile(const TSpreadsheetTemporaryFile&) = delete;
    TSpreadsheetTemporaryFile& operator=(const TSpreadsheetTemporaryFile&) = delete;

    const QString& TemporaryName() const { return fTemporaryName; }
    // Renames the temporary file over the target; ESpreadsheetError when that fails.
    void Commit();

private:
    QString fTarget;
    QString fTemporaryName;
    bool fCommitted = false;
};
