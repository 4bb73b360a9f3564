#pragma once

#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QFile>

#include <random>
#include <utility>

// pRows German semicolon-separated transfers as an accounting program exports them: IBANs of real
// banks, amounts "1.234,56", all due on pDate ("03.04.2027"), written as Windows-1252. With
// pFaulty every IBAN has wrong check digits, which leaves every booking faulty.
inline void WriteTransferCSV(const QString& pPath, const TBankDirectory& pDirectory, int pRows,
                             const QString& pDate, bool pFaulty = false)
{
    QList<TBankRecord> banks;
    for (const TBankRecord& bank : pDirectory.Banks())
        if (!bank.BIC.isEmpty())
            banks.append(bank);
    std::mt19937 random(4713);
    QByteArray text =
        "Name;Vorname;IBAN;BIC;Betrag;Datum;Verwendungszweck 1;Verwendungszweck 2\r\n";
    text.reserve(qsizetype(pRows) * 120);
    for (int i = 0; i < pRows; ++i)
    {
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        const QString iban = TIbanRules::GenerateGermanIBAN(
            bank.BLZ, QString::number(1000 + random() % 9999999000ULL));
        const int cents = 100 + int(random() % 500000);
        text += QStringLiteral("M\xfcller %1;Anna;%2;%3;%4,%5;%6;Rechnung %1;Kunde %7\r\n")
                    .arg(i)
                    .arg(pFaulty ? QStringLiteral("DE00") + iban.mid(4) : iban, bank.BIC)
                    .arg(cents / 100)
                    .arg(cents % 100, 2, 10, QChar(u'0'))
                    .arg(pDate)
                    .arg(i % 977)
                    .toLatin1();
    }
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// pRows German semicolon-separated direct debits of one creditor, each with a mandate reference
// of its own ("M-<row>") granted on 01.03.2025, all due on pDate, written as Windows-1252.
// Returns the (reference, IBAN) of every row, in row order.
inline QList<std::pair<QString, QString>> WriteDebitCSV(const QString& pPath,
                                                        const TBankDirectory& pDirectory, int pRows,
                                                        const QString& pDate)
{
    QList<TBankRecord> banks;
    for (const TBankRecord& bank : pDirectory.Banks())
        if (!bank.BIC.isEmpty())
            banks.append(bank);
    std::mt19937 random(4714);
    QList<std::pair<QString, QString>> mandates;
    mandates.reserve(pRows);
    QByteArray text = "Name;Vorname;IBAN;BIC;Betrag;Datum;Mandatsreferenz;Mandatsdatum;"
                      "Verwendungszweck 1\r\n";
    text.reserve(qsizetype(pRows) * 130);
    for (int i = 0; i < pRows; ++i)
    {
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        const QString iban = TIbanRules::GenerateGermanIBAN(
            bank.BLZ, QString::number(1000 + random() % 9999999000ULL));
        const QString reference = QStringLiteral("M-%1").arg(i);
        mandates.append({reference, iban});
        const int cents = 100 + int(random() % 500000);
        text += QStringLiteral("M\xfcller %1;Anna;%2;%3;%4,%5;%6;%7;01.03.2025;Beitrag %1\r\n")
                    .arg(i)
                    .arg(iban, bank.BIC)
                    .arg(cents / 100)
                    .arg(cents % 100, 2, 10, QChar(u'0'))
                    .arg(pDate, reference)
                    .toLatin1();
    }
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return mandates;
}
