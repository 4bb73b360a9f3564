/*
 * Turns a record set's stored columns into report values. The constructor sorts each column once
 * into a kind, by its lower-cased name. Value converts each cell by that kind when the report asks
 * for it. Row count and current row come straight from the set: a set that is not active has no
 * rows and no current row.
 */
#include "app/printing/TRecordSetReportSource.h"

#include "payments/storage/TRecordSet.h"
#include "platform/report/TReportValue.h"

#include <QDate>
#include <QDateTime>

TRecordSetReportSource::TRecordSetReportSource(const TRecordSet& pSet) : fSet(pSet)
{
    fNames = fSet.FieldNames();
    // Columns by name, as the database stores them: money as ten-thousandths, dates as text.
    static const QSet<QString> money{QStringLiteral("betrag")};
    static const QSet<QString> dates{QStringLiteral("datum"), QStringLiteral("sepamandatedate"),
                                     QStringLiteral("frst_date")};
    static const QSet<QString> times{QStringLiteral("erstelldatum")};
    for (const QString& name : std::as_const(fNames))
    {
        // Names match without regard to case, so "Betrag" counts as money; a name in none of the
        // three sets stays plain.
        const QString key = name.toLower();
        fKinds << (money.contains(key)   ? fkMoney
                   : dates.contains(key) ? fkDate
                   : times.contains(key) ? fkDateTime
                                         : fkPlain);
    }
}

QStringList TRecordSetReportSource::FieldNames() const
{
    return fNames;
}

int TRecordSetReportSource::RowCount() const
{
    return fSet.Active() ? fSet.RecordCount() : 0;
}

QVariant TRecordSetReportSource::Value(int pRow, int pField) const
{
    const QVariant value = fSet.RowValue(pRow, pField);
    if (value.isNull())
        return value;
    // A field index beyond the sorted columns falls back to plain and returns the raw value.
    switch (fKinds.value(pField, fkPlain))
    {
    case fkPlain:
        return value;
    case fkMoney:
        return QVariant::fromValue(Currency::FromRaw(value.toLongLong()));
    case fkDate: {
        // Only the leading yyyy-MM-dd part is parsed, so a stored date followed by a time still
        // converts. Text that is not an ISO date is handed back unchanged.
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : value;
    }
    case fkDateTime: {
        const QDateTime stamp =
            QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return stamp.isValid() ? QVariant(stamp) : value;
    }
    }
    return value;
}

int TRecordSetReportSource::CurrentRow() const
{
    return fSet.Active() ? qMax(0, fSet.RecNo()) : -1;
}
