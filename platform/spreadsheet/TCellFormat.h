#pragma once

#include <QString>
#include <QtGlobal>

enum THorizontalAlignment : quint8
{
    haGeneral,
    haLeft,
    haCenter,
    haRight
};

enum TVerticalAlignment : quint8
{
    vaBottom,
    vaTop,
    vaCenter
};

// The look of a cell as both file formats can store it. Workbooks keep each distinct format once
// and cells refer to it by index, so a million cells share a handful of formats.
struct TCellFormat
{
    // Excel number-format code; empty is "General".
    QString NumberFormat;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // 0xRRGGBB; negative is the automatic colour.
    qint32 FontColor = -1;
    bool BottomBorder = false;
    THorizontalAlignment HorizontalAlignment = haGeneral;
    TVerticalAlignment VerticalAlignment = vaBottom;

    // True when the number format shows a date or a time, so that a number under it is one.
    static bool IsDateTimeFormat(const QString& pNumberFormat);

    bool operator==(const TCellFormat&) const = default;
};
