#pragma once

#include <QString>
#include <QtGlobal>

// The unit a byte count is shown in; suAuto picks the largest that keeps the number below 1000,
// suDefault marks a value that is no size at all.
enum TSizeUnit : quint8
{
    suByte,
    suKilo,
    suMega,
    suGiga,
    suTera,
    suAuto,
    suDefault
};

// When a formatted value carries its unit.
enum TIncludeUnit : quint8
{
    iuNoUnit,
    iuSizeValues,
    iuAlways,
    iuExtended
};

// How a byte count becomes text: unit, decimals, and whether the unit is shown. Units are powers
// of 1024.
struct TSizeFormat
{
    TSizeUnit SizeUnit = suAuto;
    int Decimals = 0;
    TIncludeUnit IncludeUnit = iuSizeValues;

    static TSizeFormat Create(TSizeUnit pSizeUnit, int pDecimals, TIncludeUnit pIncludeUnit)
    {
        return {pSizeUnit, pDecimals, pIncludeUnit};
    }
    // Automatic unit, no decimals, unit shown.
    static TSizeFormat Default() { return {suAuto, 0, iuSizeValues}; }
    // Bytes with thousands separators and no unit.
    static TSizeFormat Plain() { return {suByte, 0, iuNoUnit}; }
    static TSizeFormat FromUnit(TSizeUnit pSizeUnit) { return {pSizeUnit, 0, iuSizeValues}; }

    // The size in this format's unit; suAuto divides by 1024 while the value is 1000 or more, up
    // to terabytes, and tells the unit reached in pUsedUnit. suDefault raises
    // EInvalidArgumentValue, a value outside the enumeration EUnknownEnumException.
    double FormatValue(qint64 pSize, TSizeUnit& pUsedUnit) const;
    double FormatValue(qint64 pSize) const;
    // The size as text with thousands separators; -1 (unknown) gives the empty text.
    QString Format(qint64 pSize) const;

    // " Bytes", " KB", " MB", " GB", " TB"; suAuto has " MB", suDefault none.
    static QString UnitText(TSizeUnit pUnit);
};
