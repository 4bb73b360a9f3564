#pragma once

#include "core/rtl/Currency.h"
#include "files/import/TFileImporter.h"
#include "payments/records/TError.h"

#include <QDate>

class ICreditorAccountData;

// The importer of payment files, which already hold complete orders: an ordering account, a date,
// a control sum and one entry per payment. After Prepare the header is known; Import makes every
// payment a booking of the ordering account, processed and stored in the import's one
// transaction, so that a file that fails part-way leaves the database as it was.
class TTransactionFileImporter : public TFileImporter
{
public:
    explicit TTransactionFileImporter(std::shared_ptr<IImportSettings> pImportSettings);

    std::shared_ptr<ICreditorAccountData> InitiatorAccount() const { return fInitiatorAccount; }
    // The sum of all amounts as the file states it.
    Currency ControlSum() const { return fControlSum; }
    QDate ExecutionDate() const { return fExecutionDate; }
    int OrdersCount() const { return fOrdersCount; }
    bool B2BDebit() const { return fB2BDebit; }
    bool COR1Debit() const { return fCOR1Debit; }
    bool COREDebit() const { return fCOREDebit; }

    virtual void SetExecutionDate(const QDate& pDate) { fExecutionDate = pDate; }

protected:
    bool IsTransactionFileImporter() const override { return true; }
    virtual void DetermineInitiatorAccount() = 0;
    void DetermineInitiatorAccountAgain() { DetermineInitiatorAccount(); }
    // Makes the ordering account of the file the current own account (with UseAccountFromFile)
    // and takes over its execution-date and fault rules.
    void SwitchToInitiatorAccount();

    // The own account made from a file gets a name no stored own account has: "1 - Name",
    // "2 - Name" and so on.
    static QString UniqueAccountName(const QString& pName);
    static QDate Today();

    std::shared_ptr<ICreditorAccountData> fInitiatorAccount;
    Currency fControlSum;
    QDate fExecutionDate;
    int fOrdersCount = 0;
    bool fB2BDebit = false;
    bool fCOR1Debit = false;
    bool fCOREDebit = false;
};
