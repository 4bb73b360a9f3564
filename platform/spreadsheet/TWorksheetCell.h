#pragma once

#include <QString>
#include <QtGlobal>

// One cell of a worksheet: its value and the index of its format in the workbook (0 is the
// default format). A date-time is a serial date, the number both file formats store.
struct TWorksheetCell
{
    enum TCellType : quint8
    {
        ctEmpty,
        ctText,
        ctNumber,
        ctDateTime
    };

    // The type after the format: packed together they keep a cell at 40 bytes, and a sheet read
    // for an import holds one per cell of a million rows.
    double Number = 0.0;
    QString Text;
    int Format = 0;
    TCellType Type = ctEmpty;
};
