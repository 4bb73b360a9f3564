#pragma once

#include "files/import/TImportSettings.h"
#include "tests/payments/rules/RulesTestSupport.h"

#include <QSqlRecord>

// The importers' world: a new database with the current own account (a CORE creditor writing
// pain.001.001.03, number 2), the bank directory behind the banking bridge, the clock on
// 2026-12-14 and three purpose lines per booking.
class TImportTest : public TRulesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings for a table file whose columns map onto booking fields in this order: name, IBAN,
    // amount, date, purpose 1 (columns A to E).
    static std::shared_ptr<TImportSettings> TableSettings(const QString& pFilePath);
    // A file of tests/data/import.
    static QString DataFile(const QString& pName);
    // The stored bookings in the order stored.
    static QList<QSqlRecord> Bookings();
    static int BookingCount();
};
