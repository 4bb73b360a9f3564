#pragma once

#include "payments/records/TDullSettingsaccountData.h"
#include "payments/rules/TMandateManager.h"
#include "tests/payments/records/RecordsTestSupport.h"
#include "tests/payments/storage/StorageTestSupport.h"

// The world of the mandate store and the booking processor: a new database with the current
// own account's row, that account (a CORE creditor) loaded as the current account, the real bank
// directory behind the banking bridge and the records' clock fixed. Everything is put back.
class TRulesTest : public TStorageTest
{
protected:
    static QString Creditor() { return QStringLiteral("DE98ZZZ09999999999"); }
    static QString DebtorIBAN() { return QStringLiteral("DE02120300000000202051"); }

    void SetUp() override;
    void TearDown() override;

    // pain.001.001.03 has no first debits: new series mandates are recurrent at once.
    void UseSEPA3(bool pSEPA3);
    // The clock stands at pHour:pMinute on the day.
    static void SetNow(int pYear, int pMonth, int pDay, int pHour = 10, int pMinute = 15);

    // A mandate as the database would hold it, written directly into table Mandates.
    static void StoreMandate(const QString& pReference, const QString& pIBAN, bool pMulti,
                             TDateTime pGrant, TDateTime pFirst, TDateTime pExpiry,
                             const QString& pCreditor = Creditor());
    static int MandateRows();

    std::shared_ptr<TDullSettingsaccountData> fOwnAccount;
};
