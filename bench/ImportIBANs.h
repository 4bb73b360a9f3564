/*
 * Builds one fixed list of IBANs to check. The generator has a fixed seed, so every run, and every
 * benchmark that calls this, gets the same mix and the same corrupted entries.
 */
#pragma once

#include "platform/bac/bankinfo/TIbanRules.h"

#include <QStringList>

#include <iterator>
#include <random>

// 100,000 IBANs as an import brings them: mostly German, some foreign, one in ten corrupted by a
// changed character.
inline QStringList MakeImportIBANs()
{
    static const char* const foreign[] = {
        "AT611904300234573201",        "CH9300762011623852957", "FR1420041010050500013M02606",
        "GB29NWBK60161331926819",      "NL91ABNA0417164300",    "ES9121000418450200051332",
        "IT60X0542811101000000123456", "BE68539007547034",      "PL61109010140000071219812874",
        "DK5000400440116243"};
    std::mt19937 random(4712);
    QStringList ibans;
    ibans.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
        QString iban;
        // Every fifth IBAN (i = 0, 5, 10, …) is taken from the foreign list. The others are German
        // IBANs built from a random eight-digit bank code (10000000 to 89999999) and a random
        // account number.
        if (i % 5 == 0)
            iban = QString::fromLatin1(foreign[random() % std::size(foreign)]);
        else
            iban = TIbanRules::GenerateGermanIBAN(QString::number(10000000 + random() % 80000000),
                                                  QString::number(random() % 10000000000ULL));
        // Rows 3, 13, 23, … get one character changed at position 4 or later, so the country code
        // and check digits stay as they are. A '7' becomes '8' and anything else becomes '7', so
        // the character always differs.
        if (i % 10 == 3)
        {
            const qsizetype pos = 4 + random() % (iban.size() - 4);
            iban[pos] = QChar(iban[pos] == u'7' ? u'8' : u'7');
        }
        ibans.append(iban);
    }
    return ibans;
}
