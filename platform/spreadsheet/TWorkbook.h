#pragma once

#include "platform/spreadsheet/TCellFormat.h"

#include "core/files/TFileAccess.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TWorksheet;

enum TSpreadsheetFileVersion : quint8
{
    xvExcel97,
    xvExcel2007
};

// A workbook in memory with its sheets, the distinct cell formats and the document properties.
// Read and Write pick the file format by FileVersion: .xlsx for Excel 2007, BIFF8 .xls for
// Excel 97. Reading replaces the whole content; nothing of a failed read is kept.
class TWorkbook
{
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& pFileName) { fFileName = pFileName; }
    TSpreadsheetFileVersion FileVersion() const { return fFileVersion; }
    void SetFileVersion(TSpreadsheetFileVersion pVersion) { fFileVersion = pVersion; }
    // A workbook the program keeps for itself (an export's send log) is written owner-only.
    TFileAccess Access() const { return fAccess; }
    void SetAccess(TFileAccess pAccess) { fAccess = pAccess; }
    const QString& Creator() const { return fCreator; }
    void SetCreator(const QString& pCreator) { fCreator = pCreator; }
    const QString& LastModifiedBy() const { return fLastModifiedBy; }
    void SetLastModifiedBy(const QString& pName) { fLastModifiedBy = pName; }

    int Count() const { return static_cast<int>(fSheets.size()); }
    TWorksheet& Sheet(int pIndex) const;
    // Sheet names compare without case, as Excel does; null when there is none.
    TWorksheet* SheetByName(const QString& pName) const;
    int IndexOf(const TWorksheet& pSheet) const;
    // Inserts an empty sheet before pIndex (clamped to 0 .. Count()).
    TWorksheet& Insert(int pIndex, const QString& pName);
    void Delete(int pIndex);
    void Clear();

    // The most rows a sheet of the current file version holds.
    int MaxRowCount() const;
    // Lowers the row limit, so that spilling onto a new sheet can be tried without a million
    // rows; 0 restores the format's limit.
    void SetMaxRowCountLimit(int pRows) { fMaxRowCountLimit = pRows; }

    const QList<TCellFormat>& Formats() const { return fFormats; }
    const TCellFormat& Format(int pIndex) const { return fFormats.at(pIndex); }
    // The index of the format, added when it is new. Index 0 is the default format.
    int AddFormat(const TCellFormat& pFormat);
    // Distinct number formats in use, the measure of the formats' own limit.
    int NumberFormatCount() const { return fNumberFormats.size(); }

    // ESpreadsheetError when the file cannot be read; the workbook is then empty.
    void Read();
    // ESpreadsheetError when the file cannot be written; an existing file is kept then.
    void Write() const;

private:
    QString fFileName;
    TSpreadsheetFileVersion fFileVersion = xvExcel2007;
    TFileAccess fAccess = faShared;
    QString fCreator;
    QString fLastModifiedBy;
    std::vector<std::unique_ptr<TWorksheet>> fSheets;
    QList<TCellFormat> fFormats;
    QHash<QString, QList<int>> fFormatsByNumberFormat;
    QHash<QString, int> fNumberFormats;
    int fMaxRowCountLimit = 0;
};
