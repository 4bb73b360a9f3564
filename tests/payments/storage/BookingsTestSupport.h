#pragma once

#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QDate>

// A schema-complete database with one own account "Testkonto" (number 2) and helpers that write
// bookings and mandates the way the storage layer stores them.
class TBookingsDatabaseTest : public TDatabaseTest
{
protected:
    void SetUp() override;

    struct TBookingRow
    {
        TBookingRow(const QString& pName, qint64 pAmountCents = 100,
                    QDate pDate = QDate(2026, 1, 15), bool pOpen = true,
                    const QString& pKind = QStringLiteral("Unbekannt"),
                    const QString& pMandateReference = {},
                    const QString& pAccount = QStringLiteral("Testkonto"), bool pTemplate = false)
            : Name(pName), AmountCents(pAmountCents), Date(pDate), Open(pOpen), Kind(pKind),
              MandateReference(pMandateReference), Account(pAccount), Template(pTemplate)
        {}
        QString Name;
        qint64 AmountCents;
        QDate Date;
        bool Open;
        QString Kind;
        QString MandateReference;
        QString Account;
        bool Template;
    };

    // Returns the new ID.
    qint64 InsertBooking(const TBookingRow& pRow);
    void InsertMandate(const QString& pReference, const QString& pCreditorID,
                       const QVariant& pFirstDate = {});
    int Count(const QString& pStatement) const;

    QSqlDatabase fDb;
};
