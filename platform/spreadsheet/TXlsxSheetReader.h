#pragma once

#include "platform/spreadsheet/TWorksheetCell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Reads the sheets of an .xlsx workbook row by row without holding a sheet: only the row being
// read and the shared strings, kept as UTF-8 in one buffer, are in memory; a cell's text is made
// when its row is read. A sheet of a million rows is read this way, as often as its reader needs,
// instead of being held. Damage raises ESpreadsheetError as TXlsxReader does: the workbook's
// parts when the reader is made, a sheet's when its rows are read. (Implemented with TXlsxReader,
// whose parser it shares.)
class TXlsxSheetReader
{
public:
    explicit TXlsxSheetReader(const QString& pFileName);
    ~TXlsxSheetReader();
    TXlsxSheetReader(const TXlsxSheetReader&) = delete;
    TXlsxSheetReader& operator=(const TXlsxSheetReader&) = delete;

    QStringList SheetNames() const;
    // Starts at the first row of sheet pSheet (0 .. SheetNames().size() - 1).
    void Start(int pSheet);
    // The next row that holds a cell with a value, in the order the sheet stores its rows: its
    // index (from 0) and its cells by column, the cells between without a value empty. A date's
    // cell is ctDateTime. False after the last row.
    bool Next(int& pRow, QList<TWorksheetCell>& pCells);

private:
    struct TState;
    std::unique_ptr<TState> fState;
};
