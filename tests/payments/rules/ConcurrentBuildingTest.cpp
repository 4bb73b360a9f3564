#include "payments/rules/TConcurrentBuilding.h"

#include "core/log/TMessageManager.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/TBookingProcessor.h"
#include "tests/payments/rules/BankDataTestSupport.h"
#include "tests/payments/rules/RulesTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// A payment as the export reads it from a row, one of each road through the records: an IBAN
// with and without its BIC, a national account the directory turns into an IBAN, a foreign
// IBAN, a bank nobody knows, a BIC of another bank, input that is no account (the records log
// it), and debits with and without a mandate that fits.
struct TRawPayment
{
    const char* Account;
    const char* Bank;
    const char* Name;
    TBookingType Type;
    const char* MandateIBAN; // null: no mandate
};

const TRawPayment cPayments[] = {
    {"DE02120300000000202051", "BYLADEM1001", "Max Mustermann", btTransfer, nullptr},
    {"DE89370400440532013000", "", "Erika Musterfrau", btTransfer, nullptr},
    {"532013000", "37040044", "Kontoinhaber Müller", btSalary, nullptr},
    {"AT611904300234573201", "", "Österreich GmbH", btTransfer, nullptr},
    {"1234567", "99999999", "Unbekannt", btTransfer, nullptr},
    {"DE02120300000000202051", "COBADEFFXXX", "Falsche Bank", btTransfer, nullptr},
    {"DE00123", "", "Kein Konto", btTransfer, nullptr},
    {"DE02120300000000202051", "", "Lastschrift Ok", btDebit, "DE02120300000000202051"},
    {"DE89370400440532013000", "", "Lastschrift Fremd", btDebit, "DE02120300000000202051"},
    {"DE89370400440532013000", "", "Ohne Mandat", btDebit, nullptr},
};

QString ErrorsText(const TErrors& pErrors)
{
    QString text;
    for (std::size_t error = 0; error < cErrorCount; ++error)
        if (pErrors.Contains(TError(error)))
            text += QString::number(error) + u',';
    return text;
}
} // namespace

class ConcurrentBuildingTest : public TRulesTest
{
protected:
    void SetUp() override
    {
        TRulesTest::SetUp();
        fSettings->SetMandateHandling(mhCheckProvided);
        fSettings->SetExecutionDateAutoCorrection(false);
        TMessageManager::Enregister(fLog);
    }
    void TearDown() override
    {
        TMessageManager::Deregister(fLog);
        TRulesTest::TearDown();
    }

    // Everything the records made of pPayment, and what they logged meanwhile, as one text.
    QString Build(const TRawPayment& pPayment, TBookingProcessor& pProcessor) const
    {
        TMessageManager::TCapture capture;
        auto other = std::make_shared<TSmartAccountData>();
        other->FillRawData(QString::fromUtf8(pPayment.Account), QString::fromUtf8(pPayment.Bank),
                           QString::fromUtf8(pPayment.Name), true, false);
        std::shared_ptr<IMandateData> mandate;
        if (pPayment.MandateIBAN)
        {
            auto stored = std::make_shared<TSmartMandateData>();
            stored->FillRawData(Creditor(), QString::fromUtf8(pPayment.MandateIBAN),
                                QStringLiteral("M-1"), mtRecurrent, EncodeDate(2026, 1, 1),
                                EncodeDate(2026, 2, 1), NoDateTime);
            mandate = stored;
        }
        auto raw = std::make_shared<TSmartBookingData>();
        raw->FillRawData(fOwnAccount, other, Currency::FromUnits(12), EncodeDate(2026, 12, 20),
                         QStringList{QStringLiteral("Rechnung"), QStringLiteral("/+DATE+/")},
                         pPayment.Type, mandate, QString(), true, QString());
        pProcessor.FillRawData(raw, fSettings);
        pProcessor.Process();
        const std::shared_ptr<IBookingData> booking = pProcessor.GetOutput();
        QStringList parts{other->GetIBAN(),
                          other->GetBIC(),
                          other->GetKTO(),
                          other->GetBLZ(),
                          other->GetBankName(),
                          other->GetName(),
                          ErrorsText(other->GetErrors()),
                          ErrorsText(raw->GetErrors()),
                          ErrorsText(pProcessor.GetErrors()),
                          booking ? booking->GetPurposeSEPA() : QString(),
                          booking ? QString::number(booking->GetExecutionDate()) : QString()};
        for (const TMessageManager::TCapturedMessage& message : capture.Messages)
            parts << message.Message;
        return parts.join(u'|');
    }

    // Every payment built pRounds times on each of pThreads threads at once, in the order each
    // thread built them.
    std::vector<QStringList> BuildOnThreads(int pThreads, int pRounds) const
    {
        std::vector<QStringList> results(pThreads);
        std::atomic<int> ready = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int thread = 0; thread < pThreads; ++thread)
            threads.emplace_back(QThread::create([&, thread] {
                TBookingProcessor processor;
                ++ready;
                // All start together, so that their lookups overlap.
                while (ready < pThreads)
                    QThread::yieldCurrentThread();
                for (int round = 0; round < pRounds; ++round)
                    for (const TRawPayment& payment : cPayments)
                        results[thread] << Build(payment, processor);
            }));
        for (const auto& thread : threads)
            thread->start();
        for (const auto& thread : threads)
            thread->wait();
        return results;
    }

    QStringList BuildHere() const
    {
        TBookingProcessor processor;
        QStringList result;
        for (const TRawPayment& payment : cPayments)
            result << Build(payment, processor);
        return result;
    }

    std::shared_ptr<TBookingSettings> fSettings = std::make_shared<TBookingSettings>();
    std::shared_ptr<TLogRecorder> fLog = std::make_shared<TLogRecorder>();
};

TEST_F(ConcurrentBuildingTest, BookingsBuiltOnSeveralThreadsAreTheBookingsBuiltOnOne)
{
    ASSERT_TRUE(TConcurrentBuilding::Prepare());
    const QStringList serial = BuildHere();
    // The fixture covers what it claims: faults, a derived IBAN and a line the records log.
    EXPECT_TRUE(serial[2].startsWith(QLatin1String("DE89370400440532013000|COBADEFFXXX")))
        << serial[2].toStdString();
    EXPECT_TRUE(serial[6].contains(QLatin1String("deIBAN error was added")))
        << serial[6].toStdString();
    const int rounds = 25;
    for (const QStringList& built : BuildOnThreads(4, rounds))
    {
        ASSERT_EQ(built.size(), rounds * serial.size());
        for (qsizetype i = 0; i < built.size(); ++i)
            ASSERT_EQ(built[i], serial[i % serial.size()]) << "payment " << i % serial.size();
    }
    // What the workers logged was held back, not written beside the user-interface thread.
    EXPECT_FALSE(fLog->Contains(QStringLiteral("deIBAN error was added")));
}

TEST_F(ConcurrentBuildingTest, WorkersThatStartWhileTheBankListLoadsGetTheSameAnswers)
{
    ASSERT_TRUE(TConcurrentBuilding::Prepare());
    const QStringList serial = BuildHere();
    // A fresh directory: the first lookups go to the component, one thread at a time, while the
    // loader makes the list and the instance that answers changes under the workers.
    TBankData::Shutdown();
    TBankData::GetInstance();
    for (const QStringList& built : BuildOnThreads(4, 10))
        for (qsizetype i = 0; i < built.size(); ++i)
            ASSERT_EQ(built[i], serial[i % serial.size()]) << "payment " << i % serial.size();
}
