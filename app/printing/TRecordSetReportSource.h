#pragma once

#include "platform/report/IReportDataSource.h"

#include <QSet>

class TRecordSet;

// A record set as a report sees it: amounts ("Betrag") as money, stored dates as dates, and the
// set's current row for the bands outside a data band. The set is not owned and must stay open
// while the report is prepared.
class TRecordSetReportSource : public IReportDataSource
{
public:
    explicit TRecordSetReportSource(const TRecordSet& pSet);

    QStringList FieldNames() const override;
    int RowCount() const override;
    QVariant Value(int pRow, int pField) const override;
    int CurrentRow() const override;

private:
    enum TFieldKind : quint8
    {
        fkPlain,
        fkMoney,
        fkDate,
        fkDateTime
    };

    const TRecordSet& fSet;
    QStringList fNames;
    QList<TFieldKind> fKinds;
};
