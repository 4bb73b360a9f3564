#pragma once

#include "platform/spreadsheet/TCellFormat.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class TWorkbook;

// One sheet of a workbook held in memory: cells by row and column (both from 0), hyperlinks,
// images and column widths. The writers turn it into either file format; the reader fills it.
class TWorksheet
{
public:
    struct THyperlink
    {
        int Column = 0;
        int Row = 0;
        QString Address;
    };
    struct TImage
    {
        int Column = 0;
        int Row = 0;
        QString Path;
        double Scale = 1.0;
    };

    // The most characters a cell holds in either format; longer texts are cut.
    static constexpr int MaxTextLength = 32767;
    static constexpr int MaxColumnCount = 256;
    // Excel's width of a column nobody sized, in characters.
    static constexpr double DefaultColumnWidth = 8.43;

    TWorksheet(TWorkbook& pWorkbook, const QString& pName);

    TWorkbook& Workbook() const { return fWorkbook; }
    const QString& Name() const { return fName; }
    void SetName(const QString& pName) { fName = pName; }

    // Writing out of the range of the workbook's format raises ESpreadsheetError.
    void SetText(int pColumn, int pRow, const QString& pText);
    void SetNumber(int pColumn, int pRow, double pValue);
    // A cell without a number format of its own gets a date format (with the time when the value
    // has one), so that the value shows as the date it is.
    void SetDateTime(int pColumn, int pRow, double pValue);

    // Null when the cell was never written or formatted.
    const TWorksheetCell* Cell(int pColumn, int pRow) const;
    const TCellFormat& CellFormat(int pColumn, int pRow) const;
    void SetCellFormat(int pColumn, int pRow, const TCellFormat& pFormat);
    // Changes the cell's current format, keeping what pChange leaves alone.
    void ChangeCellFormat(int pColumn, int pRow, const std::function<void(TCellFormat&)>& pChange);

    // Rows up to the last one that holds a cell.
    int RowCount() const { return fRows.size(); }
    const QList<TWorksheetCell>& Row(int pRow) const { return fRows.at(pRow); }
    int ColumnCount() const;
    bool HasCells() const;
    bool IsEmpty() const { return !HasCells() && fImages.isEmpty(); }

    // In row order, then column order.
    const QMap<qint64, THyperlink>& Hyperlinks() const { return fHyperlinks; }
    const THyperlink* HyperlinkAt(int pColumn, int pRow) const;
    void AddHyperlink(int pColumn, int pRow, const QString& pAddress);
    void RemoveHyperlink(int pColumn, int pRow);

    const QList<TImage>& Images() const { return fImages; }
    void AddImage(int pColumn, int pRow, const QString& pPath, double pScale);

    // Widths in characters; a column without one has DefaultColumnWidth.
    double ColumnWidth(int pColumn) const;
    void SetColumnWidth(int pColumn, double pWidth);
    const QMap<int, double>& ColumnWidths() const { return fColumnWidths; }

private:
    static qint64 Key(int pColumn, int pRow) { return qint64(pRow) * MaxColumnCount + pColumn; }
    TWorksheetCell& EnsureCell(int pColumn, int pRow);

    TWorkbook& fWorkbook;
    QString fName;
    QList<QList<TWorksheetCell>> fRows;
    QMap<qint64, THyperlink> fHyperlinks;
    QList<TImage> fImages;
    QMap<int, double> fColumnWidths;
};
