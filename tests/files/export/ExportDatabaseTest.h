#pragma once

#include "core/utils/IQuorProgressControl.h"
#include "payments/records/TSEPAStandard.h"
#include "payments/storage/TRecordSet.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TDatamodBookings;
class TDullSettingsaccountData;
class TExportSEPAManager;
class TScriptedDialogService;

// A progress display whose user cancels at the given step.
class TCancellingProgress : public IQuorProgressControl
{
public:
    explicit TCancellingProgress(int pCancelAtStep) : fCancelAtStep(pCancelAtStep) {}
    int GetMax() const override { return fMax; }
    QString GetCaption() const override { return fCaption; }
    void SetMax(int pMax) override { fMax = pMax; }
    void SetCaption(const QString& pCaption) override { fCaption = pCaption; }
    void StepIt() override { ++fSteps; }
    void StepIt(int pDelta, const QString&, const QString&) override { fSteps += pDelta; }
    void StepBy(int pDelta) override { fSteps += pDelta; }
    void Show() override {}
    void Close() override {}
    void Cancel() override { fSteps = fCancelAtStep; }
    bool IsCancelled() const override { return fSteps >= fCancelAtStep; }

private:
    int fCancelAtStep;
    int fSteps = 0;
    int fMax = 0;
    QString fCaption;
};

// A current database in a folder of its own below the test HOME, the data module connected to
// it, one own account "Testkonto" as the current account and a scripted dialog service; the
// export reads its open bookings joined with their mandates, the way the export dialog hands
// them over.
class TExportDatabaseTest : public ::testing::Test
{
protected:
    static constexpr const char* cCreditorID = "DE98ZZZ09999999999";
    static constexpr const char* cDebtorIBAN = "DE02120300000000202051";
    static constexpr const char* cDebtorBIC = "BYLADEM1001";

    TExportDatabaseTest();
    ~TExportDatabaseTest() override;
    void SetUp() override;
    void TearDown() override;

    struct TBookingRow
    {
        TBookingRow(const QString& pName, qint64 pCents = 100, bool pDebit = false,
                    const QString& pMandateReference = {},
                    const QString& pBIC = QString::fromLatin1(cDebtorBIC))
            : Name(pName), Cents(pCents), Debit(pDebit), MandateReference(pMandateReference),
              BIC(pBIC)
        {}
        QString Name;
        qint64 Cents;
        bool Debit;
        QString MandateReference;
        QString BIC;
        QString IBAN = QString::fromLatin1(cDebtorIBAN);
    };
    // Returns the new ID.
    qint64 InsertBooking(const TBookingRow& pRow);
    // pFirstUse null: never used.
    // A mandate of the account's creditor for the debtor (cDebtorIBAN unless pIBAN is given).
    void InsertMandate(const QString& pReference, bool pMulti, const QVariant& pFirstUse = {},
                       const QString& pIBAN = {});

    // The open bookings of the account with the mandate columns, closed.
    std::unique_ptr<TRecordSet> OpenBookings() const;
    // A manager over pBookings that marks through the data module.
    std::unique_ptr<TExportSEPAManager> MakeManager(TRecordSet& pBookings, bool pDebit,
                                                    const QString& pPath) const;
    int Count(const QString& pStatement) const;
    int OpenCount() const;
    // This test's folder for written files.
    QString Folder() const { return fFolder + QStringLiteral("/out"); }

    // The own account; change it before the first export.
    std::shared_ptr<TDullSettingsaccountData> fAccount;
    std::unique_ptr<TDatamodBookings> fBookings;
    std::shared_ptr<TScriptedDialogService> fDialogs;

private:
    QString fFolder;
};
