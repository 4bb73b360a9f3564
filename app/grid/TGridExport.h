#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TXDBGrid;

// The services the data grids share: fitting the column widths to the grid's width, and writing
// the grid's rows to a separated text file or to a workbook sheet. Both exports write the fields
// of the grid's record set in its order (a field named in pExcluded, compared without regard to
// case, is left out) and, with pSelectedOnly and at least one selected row, only the selected
// rows, in dataset order. Values are written as the grid shows them.
class TGridExport
{
public:
    TGridExport() = delete;

    // Each visible column gets its share of the client width by its current width, rounded to
    // the nearest pixel (halves to even); when the rounding adds up to more than the client
    // width, the last column is narrowed by the excess. Columns without any width keep theirs.
    static void FitGridColumns(TXDBGrid& pGrid);

    // A header line of column titles (the field name for a field no column shows), then one line
    // per row; every value is followed by the separator, values are neither quoted nor escaped;
    // lines end with CR LF; the file is written in the ANSI code page and replaces an existing
    // one. False for an empty file name or when the file cannot be written.
    static bool ExportGridToText(TXDBGrid& pGrid, const QString& pFileName,
                                 const QStringList& pExcluded, QChar pSeparator, bool pSelectedOnly,
                                 bool pUpperCase);

    // Adds a sheet of text cells to the workbook (an existing workbook keeps its sheets): row 0
    // holds the field names (pHeaderKind 0) or the column titles (1); any other kind leaves it
    // empty. ".xlsx" (any case) writes the Excel 2007 format, ".xls" the Excel 97 one. False for
    // an empty file name or when the workbook cannot be written.
    static bool ExportGridToWorkbook(TXDBGrid& pGrid, const QString& pFileName,
                                     const QStringList& pExcluded, bool pSelectedOnly,
                                     int pHeaderKind);
};
