/*
 * Classifies and prints report values held in QVariant, treating the registered Currency type like
 * Qt's built-in numbers.
 */
#include "platform/report/TReportValue.h"

#include "core/rtl/NumberText.h"

#include <QDate>
#include <QDateTime>

bool ReportValueIsNumber(const QVariant& pValue)
{
    switch (pValue.typeId())
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        // Currency is a user type without a fixed type id, so it is recognised by its metatype.
        return pValue.metaType() == QMetaType::fromType<Currency>();
    }
}

bool ReportValueTruth(const QVariant& pValue)
{
    // Money is true unless zero; a string is false when blank, "0" or "false" in any case, so "
    // FALSE " is false; every other type follows QVariant::toBool.
    if (pValue.metaType() == QMetaType::fromType<Currency>())
        return !pValue.value<Currency>().IsZero();
    if (pValue.typeId() == QMetaType::QString)
    {
        const QString text = pValue.toString().trimmed();
        return !text.isEmpty() && text != u'0' &&
               text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return pValue.toBool();
}

QString ReportValueText(const QVariant& pValue, const QString& pFormat)
{
    // Null and invalid values both print as empty text, whatever the format.
    if (pValue.isNull() || !pValue.isValid())
        return QString();
    if (pValue.metaType() == QMetaType::fromType<Currency>())
        return FormatCurr(pFormat.isEmpty() ? QStringLiteral("#,##0.00") : pFormat,
                          pValue.value<Currency>());
    switch (pValue.typeId())
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers pass through FormatFloat as doubles only when a format is given; without one
        // they print as plain digits.
        return pFormat.isEmpty() ? pValue.toString()
                                 : FormatFloat(pFormat, double(pValue.toLongLong()));
    case QMetaType::Double:
        return pFormat.isEmpty() ? FloatToStr(pValue.toDouble())
                                 : FormatFloat(pFormat, pValue.toDouble());
    case QMetaType::Bool:
        return pValue.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case QMetaType::QDate:
        return pValue.toDate().toString(pFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : pFormat);
    case QMetaType::QDateTime:
        return pValue.toDateTime().toString(pFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm")
                                                              : pFormat);
    default:
        return pValue.toString();
    }
}
