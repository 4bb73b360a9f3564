// Speed of turning loose import rows into checked bookings: each row's account texts go through
// the raw-input account (recognising, deriving IBAN or account number, BIC and bank name against
// the bank directory) and the booking through the raw-input booking with four purpose lines, as
// a table import does it.
#include "core/rtl/FormatSettings.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QLocale>
#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
struct TLooseRow
{
    QString Account;
    QString Bank;
    QString Name;
    QString Amount;
    QString Date;
    QStringList Purpose;
};

// The bank functions of the program's banking bridge, answered from the directory; the bridge
// itself lives in a library above the records.
class TBenchBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString& pIBAN) override
    {
        return pIBAN.startsWith(QLatin1String("DE")) ? pIBAN.mid(4, 8) : QString();
    }
    QString GenerateKTO(const QString& pIBAN) override
    {
        if (!pIBAN.startsWith(QLatin1String("DE")))
            return {};
        QString accountNo = pIBAN.mid(12, 10);
        while (accountNo.startsWith(u'0'))
            accountNo.remove(0, 1);
        return accountNo;
    }
    bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) override
    {
        const QString found = TBankData::GetInstance()->FindBIC(pIBAN);
        if (found.isEmpty() || found == pBIC)
            return !found.isEmpty();
        pBIC = found;
        return false;
    }
    QString getBankName(const QString& pBicOrBlz) override
    {
        return TBankData::GetInstance()->GetInfomationForBLZ(pBicOrBlz)->Name();
    }
    bool IsKnownBIC(const QString& pBIC) override
    {
        return !TBankData::GetInstance()->GetInfomationForBIC(pBIC)->BIC().isEmpty();
    }
};

std::shared_ptr<const TBankDirectory> Directory()
{
    static const auto directory =
        TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    return directory;
}

// The directory with its list loaded, as the program has it a moment after start.
void UseLoadedBankDirectory()
{
    const auto directory = Directory();
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    while (TBankData::GetInstance() == first)
        QThread::msleep(1);
}

// 100,000 rows as a customer table holds them: most with an IBAN of a real German bank, some in
// groups of four, a quarter with account number and bank code, some foreign, one in twenty with a
// wrong check digit.
QList<TLooseRow> MakeRows()
{
    static const char* const foreign[] = {"AT611904300234573201", "NL91ABNA0417164300",
                                          "FR1420041010050500013M02606", "BE68539007547034"};
    QList<TBankRecord> banks;
    for (const TBankRecord& bank : Directory()->Banks())
        if (!bank.BIC.isEmpty())
            banks.append(bank);
    std::mt19937 random(4711);
    QList<TLooseRow> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        const QString accountNo = QString::number(1000 + random() % 9999999000ULL);
        TLooseRow row;
        switch (i % 8)
        {
        case 0:
        case 1:
            row.Account = accountNo;
            row.Bank = bank.BLZ;
            break;
        case 2:
            row.Account = QString::fromLatin1(foreign[random() % std::size(foreign)]);
            break;
        case 3: {
            const QString iban = TIbanRules::GenerateGermanIBAN(bank.BLZ, accountNo);
            for (int pos = 0; pos < iban.size(); pos += 4)
                row.Account += iban.mid(pos, 4) + (pos + 4 < iban.size() ? " " : "");
            break;
        }
        default:
            row.Account = TIbanRules::GenerateGermanIBAN(bank.BLZ, accountNo);
            row.Bank = i % 3 == 0 ? bank.BIC : QString();
            break;
        }
        if (i % 20 == 7 && row.Account.size() > 6)
            row.Account[5] = QChar(row.Account[5] == u'7' ? u'8' : u'7');
        row.Name = QStringLiteral("Kunde %1 Müller").arg(i);
        row.Amount = QStringLiteral("%1,%2").arg(1 + random() % 5000).arg(random() % 100);
        row.Date = QStringLiteral("%1.05.2017").arg(1 + random() % 28);
        row.Purpose = {QStringLiteral("Rechnung %1").arg(i),
                       QStringLiteral("Kundennummer %1").arg(i * 7),
                       QStringLiteral("Lieferung vom 03.04.2017"), QString()};
        rows.append(row);
    }
    return rows;
}

void BM_SmartBookingsFromLooseRows(benchmark::State& state)
{
    UseLoadedBankDirectory();
    // The rows are German, as the program's format settings are on a German desktop.
    const TFormatSettingsGuard german(
        TFormatSettings::Create(QLocale(QLocale::German, QLocale::Germany)));
    SetBankingBridge(std::make_shared<TBenchBridge>());
    const QList<TLooseRow> rows = MakeRows();
    auto own = std::make_shared<TSmartCreditorAccountData>();
    own->FillRawData(QStringLiteral("DE89370400440532013000"), QString(), cNoDebitType, QString(),
                     QStringLiteral("Remitra GmbH"), true);
    int valid = 0;
    for (auto _ : state)
    {
        valid = 0;
        for (const TLooseRow& row : rows)
        {
            auto other = std::make_shared<TSmartAccountData>();
            other->FillRawData(row.Account, row.Bank, row.Name, true, false);
            auto booking = std::make_shared<TSmartBookingData>();
            booking->FillRawData(own, other, row.Amount, row.Date, row.Purpose, btTransfer, nullptr,
                                 QString(), true, QString());
            valid += other->GetErrors().IsEmpty() && booking->GetErrors().IsEmpty() ? 1 : 0;
        }
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = valid;
    state.SetItemsProcessed(state.iterations() * rows.size());
    SetBankingBridge(nullptr);
}
BENCHMARK(BM_SmartBookingsFromLooseRows)->Unit(benchmark::kMillisecond);
} // namespace
