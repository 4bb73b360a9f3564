/*
 * Owns the sheets through unique_ptr, together with a table of distinct formats that their cells
 * refer to by index. AddFormat compares a format only with those that share its number format.
 * Read and Write hand the whole workbook to the reader or writer for FileVersion. Format 0 exists
 * from construction and survives Clear, so a cell's default index is always valid.
 */
#include "platform/spreadsheet/TWorkbook.h"

#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsReader.h"
#include "platform/spreadsheet/TXlsWriter.h"
#include "platform/spreadsheet/TXlsxReader.h"
#include "platform/spreadsheet/TXlsxWriter.h"

TWorkbook::TWorkbook()
{
    // Format 0 is the default and is filed under the empty number format, so AddFormat finds it
    // for a plain cell.
    fFormats.append(TCellFormat());
    fFormatsByNumberFormat[QString()].append(0);
}

TWorkbook::~TWorkbook() = default;

TWorksheet& TWorkbook::Sheet(int pIndex) const
{
    if (pIndex < 0 || pIndex >= Count())
        throw ESpreadsheetError(
            QStringLiteral("TWorkbook: no sheet %1 in a workbook of %2").arg(pIndex).arg(Count()));
    return *fSheets.at(pIndex);
}

TWorksheet* TWorkbook::SheetByName(const QString& pName) const
{
    for (const std::unique_ptr<TWorksheet>& sheet : fSheets)
        if (sheet->Name().compare(pName, Qt::CaseInsensitive) == 0)
            return sheet.get();
    return nullptr;
}

int TWorkbook::IndexOf(const TWorksheet& pSheet) const
{
    for (int i = 0; i < Count(); ++i)
        if (fSheets.at(i).get() == &pSheet)
            return i;
    return -1;
}

TWorksheet& TWorkbook::Insert(int pIndex, const QString& pName)
{
    // For example, Insert(9, ...) on three sheets appends at index 3, and a negative index inserts
    // first.
    const int index = qBound(0, pIndex, Count());
    // Each sheet lives on the heap, so the returned reference stays valid when later inserts move
    // the vector's pointers; it dangles only after Delete or Clear.
    auto sheet = std::make_unique<TWorksheet>(*this, pName);
    TWorksheet& result = *sheet;
    fSheets.insert(fSheets.begin() + index, std::move(sheet));
    return result;
}

void TWorkbook::Delete(int pIndex)
{
    // An index out of range is ignored.
    if (pIndex >= 0 && pIndex < Count())
        fSheets.erase(fSheets.begin() + pIndex);
}

void TWorkbook::Clear()
{
    fSheets.clear();
    // Keeps the default format and its index entry; every other format index stops being valid.
    fFormats.resize(1);
    fFormatsByNumberFormat.clear();
    fFormatsByNumberFormat[QString()].append(0);
    fNumberFormats.clear();
}

int TWorkbook::MaxRowCount() const
{
    const int formatLimit = fFileVersion == xvExcel97 ? 65536 : 1048576;
    // For example, a limit of 1000 on .xlsx gives 1000, while a limit of 100000 on .xls stays
    // 65536.
    return fMaxRowCountLimit > 0 ? qMin(fMaxRowCountLimit, formatLimit) : formatLimit;
}

int TWorkbook::AddFormat(const TCellFormat& pFormat)
{
    // operator[] creates the bucket for a new number format, and the append below fills it.
    QList<int>& candidates = fFormatsByNumberFormat[pFormat.NumberFormat];
    for (int index : candidates)
        if (fFormats.at(index) == pFormat)
            return index;
    fFormats.append(pFormat);
    candidates.append(fFormats.size() - 1);
    // Each new non-empty number format gets the next id, counting from 0; the empty one is never
    // counted.
    if (!pFormat.NumberFormat.isEmpty() && !fNumberFormats.contains(pFormat.NumberFormat))
        fNumberFormats.insert(pFormat.NumberFormat, fNumberFormats.size());
    return fFormats.size() - 1;
}

void TWorkbook::Read()
{
    // Cleared first so the reader fills an empty workbook, and cleared again on any exception so
    // nothing of a partial read survives.
    Clear();
    try
    {
        if (fFileVersion == xvExcel97)
            TXlsReader::Read(*this);
        else
            TXlsxReader::Read(*this);
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

void TWorkbook::Write() const
{
    switch (fFileVersion)
    {
    case xvExcel97:
        TXlsWriter::Write(*this);
        break;
    case xvExcel2007:
        TXlsxWriter::Write(*this);
        break;
    }
}
