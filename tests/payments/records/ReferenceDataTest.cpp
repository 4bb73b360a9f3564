// The shared reference cases: every IBAN and every creditor identifier gets its verdict.
#include "payments/records/TBaseData.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace
{
QList<QStringList> ReadCases(const QString& pRelativePath)
{
    QList<QStringList> rows;
    QFile file(TTestEnvironment::TestDataDir() + u'/' + pRelativePath);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QTextStream in(&file);
    while (!in.atEnd())
    {
        const QString line = in.readLine();
        if (line.startsWith(u'#') || (line.trimmed().isEmpty() && !line.contains(u'\t')))
            continue;
        rows.append(line.split(u'\t'));
    }
    return rows;
}
} // namespace

TEST(ReferenceData, EveryIBANGetsItsVerdict)
{
    REMITRA_REQUIRE_TESTDATA("iban/iban_cases.tsv");
    const QList<QStringList> rows = ReadCases(QStringLiteral("iban/iban_cases.tsv"));
    ASSERT_GT(rows.size(), 200);
    for (const QStringList& row : rows)
    {
        ASSERT_EQ(row.size(), 3);
        const bool expected = row[0] == QLatin1String("valid");
        QString compact = row[2];
        compact.remove(u' ').remove(u'-').remove(u'.');
        EXPECT_EQ(TBaseData::IsValidIBAN(compact.toUpper()), expected) << row[2].toStdString();
        // The normaliser repairs blanks and dashes (dots are no group separators for it).
        if (!row[2].contains(u'.'))
        {
            EXPECT_EQ(TBaseData::CanNormalizeIBAN(row[2]), expected) << row[2].toStdString();
        }
    }
}

// Our verdict is the form (without "|") and real check digits: a bank rejects an identifier whose
// check digits are wrong, whatever its form.
TEST(ReferenceData, EveryCreditorIdentifierIsJudgedByItsCheckDigits)
{
    REMITRA_REQUIRE_TESTDATA("creditor-id/creditor_id_cases.tsv");
    const QList<QStringList> rows = ReadCases(QStringLiteral("creditor-id/creditor_id_cases.tsv"));
    ASSERT_GT(rows.size(), 20);
    for (const QStringList& row : rows)
    {
        ASSERT_GE(row.size(), 4);
        const QString& id = row[3];
        const bool formMatches = row[0] == QLatin1String("match");
        const bool checkDigitsValid = row[1] == QLatin1String("valid");
        EXPECT_EQ(TBaseData::IsValidCreditorID(id), formMatches && checkDigitsValid)
            << id.toStdString();
        // Blanks are repaired; what has wrong check digits stays unusable.
        EXPECT_EQ(TBaseData::CanNormalizeCreditorID(id), checkDigitsValid) << id.toStdString();
    }
}
