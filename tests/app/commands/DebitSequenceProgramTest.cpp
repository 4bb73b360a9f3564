// Debits of one-off, first and recurrent mandates written by the real program from the command
// line into one file, split by sequence: each debit leaves once, in a payment block of its own
// sequence type, is marked, and its mandate counts as used; a one-off mandate is never collected
// a second time.
#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace
{
// Mandate reference -> the sequence types of the payment blocks that collect it, in file order.
QMap<QString, QStringList> SequencesOfMandates(const QByteArray& pXml)
{
    QMap<QString, QStringList> sequences;
    QXmlStreamReader xml(pXml);
    QString sequence;
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("SeqTp"))
            sequence = xml.readElementText();
        else if (xml.name() == QLatin1String("MndtId"))
            sequences[xml.readElementText()].append(sequence);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return sequences;
}

QByteArray ReadFile(const QString& pPath)
{
    QFile file(pPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pPath.toStdString();
    return file.readAll();
}

struct TSequenceCase
{
    const char* name;
    // The account's stored pain version: 13 is version 3.0 of the German rules, which knows no
    // first debits; 33 is the version before, which does.
    int painVersion;
    const char* schema;
    // The sequence type of a debit under a recurring mandate never used.
    const char* firstSequence;
};

class DebitSequenceProgram : public ::testing::TestWithParam<TSequenceCase>
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/debitsequence/") +
                  QString::fromLatin1(GetParam().name);
        TTestEnvironment::RemoveTree(fFolder);
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    QString fFolder;
};

// Two debits of each kind: "O-<n>" one-off, "E-<n>" first use of a recurring mandate, "R-<n>"
// recurring mandate used before.
TEST_P(DebitSequenceProgram, EachDebitLeavesOnceUnderItsSequence)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TSequenceCase& tc = GetParam();
    TSeededDatabase database(fFolder);
    database.AddDebits(6);
    database.Execute(QStringLiteral("UPDATE Kontos SET PAINVersionTransaction = %1 WHERE Konto = "
                                    "'Verein'")
                         .arg(tc.painVersion));
    // Before version 3.0 one-off and first debits are presented five working days ahead.
    database.Execute(QStringLiteral("UPDATE Buchungen SET Datum = '%1'")
                         .arg(WorkingDaysAhead(10).toString(Qt::ISODate)));
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/debits.xml");
    const QStringList write{"/nogui", "/command", "write", "/sepa", target, "/type", "debit"};

    const TProgramRun run = RunProgram(write);

    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The parts of the sequences are joined into the one file asked for.
    EXPECT_EQ(QDir(database.OutputFolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("debits.xml")});
    const QByteArray xml = ReadFile(target);
    EXPECT_EQ(TSepaSchema::Validate(xml, QString::fromLatin1(tc.schema)), QString());
    const QString first = QString::fromLatin1(tc.firstSequence);
    const QMap<QString, QStringList> expected{{QStringLiteral("O-0"), {QStringLiteral("OOFF")}},
                                              {QStringLiteral("O-3"), {QStringLiteral("OOFF")}},
                                              {QStringLiteral("E-1"), {first}},
                                              {QStringLiteral("E-4"), {first}},
                                              {QStringLiteral("R-2"), {QStringLiteral("RCUR")}},
                                              {QStringLiteral("R-5"), {QStringLiteral("RCUR")}}};
    EXPECT_EQ(SequencesOfMandates(xml), expected);
    EXPECT_EQ(database.OpenCount(QStringLiteral("Verein")), 0);
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                            "Ausfuehrungsart = 'SEPA-Datei'")),
              QStringLiteral("6"));
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE frst_date IS "
                                            "NULL")),
              QStringLiteral("0"));

    // The same bookings opened again: a one-off mandate was used by the file just written, so
    // its debits are refused and stay open; the recurring ones go again, as recurrent debits.
    database.Execute(QStringLiteral("UPDATE Buchungen SET Offen = 1, Ausfuehrungsart = NULL"));
    ASSERT_TRUE(QFile::remove(target));

    const TProgramRun again = RunProgram(write);

    EXPECT_EQ(again.exitCode, TExitCode::ToProcessStatus(402)) << again.standardError.toStdString();
    EXPECT_EQ(again.standardError.count(QStringLiteral("Nur Mehrfachmandate können wieder "
                                                       "verwendet werden.")),
              2)
        << again.standardError.toStdString();
    const QMap<QString, QStringList> recurring{{QStringLiteral("E-1"), {QStringLiteral("RCUR")}},
                                               {QStringLiteral("E-4"), {QStringLiteral("RCUR")}},
                                               {QStringLiteral("R-2"), {QStringLiteral("RCUR")}},
                                               {QStringLiteral("R-5"), {QStringLiteral("RCUR")}}};
    EXPECT_EQ(SequencesOfMandates(ReadFile(target)), recurring);
    EXPECT_EQ(database.Value(QStringLiteral("SELECT group_concat(SEPAMandateReference) FROM "
                                            "(SELECT SEPAMandateReference FROM Buchungen WHERE "
                                            "Offen = 1 ORDER BY ID)")),
              QStringLiteral("O-0,O-3"));
}

// The program's own debit file read back by the program: a file written with one block per date
// and sequence has several blocks of one sequence type, and every debit keeps its block's sequence
// and date. Twelve debits of one-off, first and recurring mandates on four dates.
TEST_P(DebitSequenceProgram, WrittenFileReadsBackAsItWasWritten)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TSequenceCase& tc = GetParam();
    TSeededDatabase database(fFolder);
    database.AddDebits(12);
    database.Execute(QStringLiteral("UPDATE Kontos SET PAINVersionTransaction = %1 WHERE Konto = "
                                    "'Verein'")
                         .arg(tc.painVersion));
    // The bank takes the debits of all four dates now, so the file holds all of them.
    database.Execute(QStringLiteral("UPDATE Kontos SET MaximumExecutionDateMeasuredInDays = 800"));
    const QString dates[] = {
        WorkingDaysAhead(10).toString(Qt::ISODate), WorkingDaysAhead(12).toString(Qt::ISODate),
        WorkingDaysAhead(14).toString(Qt::ISODate), WorkingDaysAhead(16).toString(Qt::ISODate)};
    database.Execute(QStringLiteral("UPDATE Buchungen SET Datum = CASE ID % 4 WHEN 0 THEN '%1' "
                                    "WHEN 1 THEN '%2' WHEN 2 THEN '%3' ELSE '%4' END")
                         .arg(dates[0], dates[1], dates[2], dates[3]));
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/debits.xml");
    const TProgramRun write =
        RunProgram({"/nogui", "/command", "write", "/sepa", target, "/type", "debit"});
    ASSERT_EQ(write.exitCode, 0) << write.standardError.toStdString();
    const QByteArray xml = ReadFile(target);
    ASSERT_EQ(TSepaSchema::Validate(xml, QString::fromLatin1(tc.schema)), QString());
    ASSERT_GT(xml.count("<PmtInf>"), 3) << "blocks by date and sequence";

    // Reference, amount, date and the kind of mandate the booking carries.
    const QString bookings = QStringLiteral(
        "SELECT group_concat(line, char(10)) FROM (SELECT SEPAMandateReference || '|' || Betrag "
        "|| '|' || date(Datum) || '|' || (SELECT multi FROM Mandates WHERE mandate_ref = "
        "SEPAMandateReference) AS line FROM Buchungen WHERE Offen = %1 ORDER BY "
        "SEPAMandateReference)");
    const QString written = database.Value(bookings.arg(0));
    ASSERT_EQ(written.count(u'\n'), 11) << written.toStdString();

    // The write used the one-off mandates, and a used one is never collected again (its debit
    // would come back faulty, under a new reference). Unused again, as in a database that has
    // not sent them, they are found by their references.
    database.Execute(QStringLiteral("UPDATE Mandates SET frst_date = NULL WHERE multi = 0"));
    const TProgramRun read = RunProgram({"/nogui", "/command", "import", "/sepa", target});

    EXPECT_EQ(read.exitCode, 0) << read.standardError.toStdString();
    EXPECT_FALSE(read.standardError.contains(
        QStringLiteral("Die Mandatsart in der SEPA-XML-Datei ist ungültig")))
        << read.standardError.toStdString();
    EXPECT_EQ(database.Value(bookings.arg(1)), written);
}

INSTANTIATE_TEST_SUITE_P(
    PainVersions, DebitSequenceProgram,
    ::testing::Values(TSequenceCase{"FirstDebitsOfTheirOwn", 33, "pain.008.003.02", "FRST"},
                      TSequenceCase{"GermanRulesThreeZero", 13, "pain.008.001.02", "RCUR"}),
    [](const ::testing::TestParamInfo<TSequenceCase>& pInfo) {
        return std::string(pInfo.param.name);
    });
} // namespace
