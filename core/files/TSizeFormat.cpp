/*
 * Turns byte counts into numbers or text in a chosen unit, where each unit step is a factor of
 * 1024. FormatValue scales the size, and for suAuto it also reports the unit it reached. Format
 * builds on FormatValue: it prints the number with the configured decimals and appends UnitText
 * unless iuNoUnit is set. Plain bytes skip the scaling and show no decimals.
 */
#include "core/files/TSizeFormat.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/Format.h"

#include <cmath>

namespace
{
constexpr double cKilo = 1024.0;
} // namespace

QString TSizeFormat::UnitText(TSizeUnit pUnit)
{
    switch (pUnit)
    {
    case suByte:
        return QStringLiteral(" Bytes");
    case suKilo:
        return QStringLiteral(" KB");
    case suMega:
    case suAuto:
        return QStringLiteral(" MB");
    case suGiga:
        return QStringLiteral(" GB");
    case suTera:
        return QStringLiteral(" TB");
    case suDefault:
        return {};
    }
    throw EUnknownEnumException::Create(pUnit);
}

double TSizeFormat::FormatValue(qint64 pSize, TSizeUnit& pUsedUnit) const
{
    pUsedUnit = SizeUnit;
    const double size = double(pSize);
    switch (SizeUnit)
    {
    case suByte:
        return size;
    case suKilo:
        return size / cKilo;
    case suMega:
        return size / (cKilo * cKilo);
    case suGiga:
        return size / (cKilo * cKilo * cKilo);
    case suTera:
        return size / (cKilo * cKilo * cKilo * cKilo);
    case suAuto: {
        double value = size;
        int unit = suByte;
        // The threshold is 1000 rather than 1024, so 1010 bytes becomes about 0.99 KB. For 1536000
        // bytes: dividing by 1024 gives 1500, and dividing again gives about 1.46, so the unit is
        // suMega. std::abs lets negative sizes, such as growth values, scale the same way. The
        // unit stops at suTera however large the value is.
        while (std::abs(value) >= 1000.0 && unit < suTera)
        {
            value /= cKilo;
            ++unit;
        }
        pUsedUnit = TSizeUnit(unit);
        return value;
    }
    case suDefault:
        throw EInvalidArgumentValue(
            QStringLiteral("TSizeUnit.suDefault cannot be used to actually format a size value."));
    }
    throw EUnknownEnumException::Create(SizeUnit);
}

double TSizeFormat::FormatValue(qint64 pSize) const
{
    TSizeUnit used = suDefault;
    return FormatValue(pSize, used);
}

QString TSizeFormat::Format(qint64 pSize) const
{
    // A size of -1 means the size is not known, so it shows as nothing rather than as a negative
    // number.
    if (pSize == -1)
        return {};
    if (SizeUnit == suByte)
    {
        const QString number = ::Format(QStringLiteral("%.0n"), {double(pSize)});
        return IncludeUnit == iuNoUnit ? number : number + UnitText(suByte);
    }
    TSizeUnit used = suDefault;
    const double value = FormatValue(pSize, used);
    // When suAuto stays at bytes the value is a whole count, so 500 bytes shows as "500 Bytes" and
    // not as "500.00 Bytes".
    const int decimals = used == suByte ? 0 : Decimals;
    if (IncludeUnit == iuNoUnit)
        return ::Format(QStringLiteral("%1.*n"), {decimals, value});
    return ::Format(QStringLiteral("%1.*n%s"), {decimals, value, UnitText(used)});
}
