#pragma once

#include "core/rtl/Currency.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// Money travels through report values as Currency, so sums in a report are exact.
Q_DECLARE_METATYPE(Currency)

// How a value prints: with a display format (a number pattern such as "#,##0.00" for numbers
// and money, a date pattern such as "dd.MM.yyyy" for dates), or in its default form: money with
// two places, dates in German order, truth as "Ja"/"Nein".
QString ReportValueText(const QVariant& pValue, const QString& pFormat = QString());
bool ReportValueIsNumber(const QVariant& pValue);
bool ReportValueTruth(const QVariant& pValue);
