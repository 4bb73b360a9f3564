#pragma once

// Transfers as a user's accounting program hands them over: German names in no order (first and
// family names, some firms, umlauts and "ß"), payees at real banks, amounts "1.234,56", due on a
// few different days, and a few faulty rows (an IBAN with wrong check digits, an amount that
// cannot be read). The same rows serve the program's import and every peer's.

#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>

#include <random>

struct TRoadTransfer
{
    QString FamilyName;
    QString FirstName;
    QString IBAN;
    QString BIC;
    // In cents; meaningless where the amount is faulty.
    qint64 Cents = 0;
    QDate Due;
    QString Purpose1;
    QString Purpose2;
    // The IBAN's check digits are wrong.
    bool FaultyIBAN = false;
    // The amount reads "12,3x".
    bool FaultyAmount = false;

    bool Faulty() const { return FaultyIBAN || FaultyAmount; }
    QString Name() const
    {
        return FirstName.isEmpty() ? FamilyName : FirstName + u' ' + FamilyName;
    }
};

// pRows transfers, due on one of pDates each; one row in 500 has a faulty IBAN and one in 2,000 a
// faulty amount.
inline QList<TRoadTransfer> RoadTransfers(const TBankDirectory& pDirectory, int pRows,
                                          const QList<QDate>& pDates)
{
    static const char* const families[] = {
        "Müller",     "Schmidt",  "Schneider",     "Fischer", "Weber",   "Meyer",      "Wagner",
        "Becker",     "Schulz",   "Hoffmann",      "Schäfer", "Koch",    "Bauer",      "Richter",
        "Klein",      "Wolf",     "Schröder",      "Neumann", "Schwarz", "Zimmermann", "Braun",
        "Krüger",     "Hofmann",  "Hartmann",      "Lange",   "Schmitt", "Werner",     "Schmitz",
        "Krause",     "Meier",    "Lehmann",       "Schmid",  "Schulze", "Maier",      "Köhler",
        "Herrmann",   "König",    "Walter",        "Mayer",   "Huber",   "Kaiser",     "Fuchs",
        "Peters",     "Lang",     "Scholz",        "Möller",  "Weiß",    "Jung",       "Hahn",
        "Schubert",   "Vogel",    "Friedrich",     "Keller",  "Günther", "Frank",      "Berger",
        "Winkler",    "Roth",     "Beck",          "Lorenz",  "Baumann", "Franke",     "Albrecht",
        "Schuster",   "Simon",    "Ludwig",        "Böhm",    "Winter",  "Kraus",      "Martin",
        "Schumacher", "Krämer",   "Vogt",          "Stein",   "Jäger",   "Otto",       "Sommer",
        "Groß",       "Seidel",   "Heinrich",      "Brandt",  "Haas",    "Schreiber",  "Graf",
        "Schulte",    "Dietrich", "Ziegler",       "Kuhn",    "Kühn",    "Pohl",       "Engel",
        "Horn",       "Busch",    "Bergmann",      "Thomas",  "Voigt",   "Sauer",      "Arnold",
        "Wolff",      "Pfeiffer", "von der Heide", "Özdemir", "Yilmaz",  "Nowak",      "Kowalski"};
    static const char* const firsts[] = {
        "Anna",       "Jörg",   "Sabine", "Thomas",     "Ursula",    "Michael",  "Monika",
        "Andreas",    "Petra",  "Stefan", "Claudia",    "Jürgen",    "Birgit",   "Frank",
        "Renate",     "Uwe",    "Karin",  "Klaus",      "Gabriele",  "Wolfgang", "Susanne",
        "Dieter",     "Heike",  "Bernd",  "Andrea",     "Matthias",  "Jutta",    "Markus",
        "Christine",  "Günter", "Elke",   "Ralf",       "Katharina", "Lukas",    "Lea",
        "Maximilian", "Sophie", "Felix",  "Marie",      "Jonas",     "Hannah",   "Leon",
        "Emma",       "Paul",   "Mia",    "Ben",        "Lena",      "Elias",    "Zoë",
        "Björn",      "Änne",   "Søren",  "Hans-Peter", "Eva-Maria"};
    static const char* const firms[] = {"GmbH", "GmbH & Co. KG", "AG", "e.K.", "OHG", "e.V."};
    QList<TBankRecord> banks;
    for (const TBankRecord& bank : pDirectory.Banks())
        if (!bank.BIC.isEmpty())
            banks.append(bank);
    std::mt19937 random(4715);
    QList<TRoadTransfer> rows;
    rows.reserve(pRows);
    for (int i = 0; i < pRows; ++i)
    {
        TRoadTransfer row;
        row.FamilyName = QString::fromUtf8(families[random() % std::size(families)]);
        // One payee in eight is a firm: a family name, another one and the form.
        if (random() % 8 == 0)
            row.FamilyName += QStringLiteral(" & %1 %2")
                                  .arg(QString::fromUtf8(families[random() % std::size(families)]),
                                       QString::fromUtf8(firms[random() % std::size(firms)]));
        else
            row.FirstName = QString::fromUtf8(firsts[random() % std::size(firsts)]);
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        row.IBAN = TIbanRules::GenerateGermanIBAN(bank.BLZ,
                                                  QString::number(1000 + random() % 9999999000ULL));
        row.BIC = bank.BIC;
        row.Cents = 100 + qint64(random() % 500000);
        row.Due = pDates.at(int(random() % pDates.size()));
        row.Purpose1 = QStringLiteral("Rechnung %1").arg(100000 + random() % 900000);
        row.Purpose2 = QStringLiteral("Kunde %1").arg(random() % 9777);
        row.FaultyIBAN = i % 500 == 499;
        row.FaultyAmount = i % 2000 == 1333;
        if (row.FaultyIBAN)
            row.IBAN = QStringLiteral("DE00") + row.IBAN.mid(4);
        rows.append(row);
    }
    return rows;
}

// The amount as a German accounting program writes it: "1.234,56".
inline QString GermanAmount(qint64 pCents)
{
    QString units = QString::number(pCents / 100);
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, u'.');
    return QStringLiteral("%1,%2").arg(units).arg(pCents % 100, 2, 10, QChar(u'0'));
}

// The rows as a semicolon-separated file in Windows-1252, with a title line.
inline void WriteRoadCSV(const QString& pPath, const QList<TRoadTransfer>& pRows)
{
    QString text = QStringLiteral(
        "Name;Vorname;IBAN;BIC;Betrag;Datum;Verwendungszweck 1;Verwendungszweck 2\r\n");
    text.reserve(qsizetype(pRows.size()) * 110);
    for (const TRoadTransfer& row : pRows)
        text += QStringList{row.FamilyName,
                            row.FirstName,
                            row.IBAN,
                            row.BIC,
                            row.FaultyAmount ? QStringLiteral("12,3x") : GermanAmount(row.Cents),
                            row.Due.toString(QStringLiteral("dd.MM.yyyy")),
                            row.Purpose1,
                            row.Purpose2}
                    .join(u';') +
                QStringLiteral("\r\n");
    QByteArray bytes;
    bytes.reserve(text.size());
    // Windows-1252 agrees with Latin-1 for every letter the names use; others become "?".
    for (const QChar character : std::as_const(text))
        bytes += character.unicode() < 256 ? char(character.unicode()) : '?';
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
