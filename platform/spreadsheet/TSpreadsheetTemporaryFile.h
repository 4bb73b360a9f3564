#pragma once

#include "core/files/TFileAccess.h"

#include <QString>

// The temporary name a workbook is written under, in the target's own folder so that the final
// rename replaces the target in one step. Unless committed, the temporary file is removed again.
// A private one is created owner-only before any byte is written, and the writers keep its mode.
class TSpreadsheetTemporaryFile
{
public:
    // ESpreadsheetError when a private temporary file cannot be created.
    explicit TSpreadsheetTemporaryFile(const QString& pTarget, TFileAccess pAccess = faShared);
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
