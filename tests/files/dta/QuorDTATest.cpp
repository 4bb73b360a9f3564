/*
 * Tests a DTA payment file component that both writes and reads the format. One fixture holds a
 * writer with a fixed sender and file date, and its Read helper collects every payment the
 * reader's callback reports. Reading is checked against good and broken reference files, where
 * each refusal must name the file and a reason. Writing is checked byte for byte against golden
 * files and by reading the result back. Other tests pin single fields by byte offset in the
 * 128-byte header and trailer and the 256-byte payment records, and cover the Start, Buchung,
 * Finish order, the registry disk counter, the accompanying note and its print service.
 */
#include "files/dta/TQuorDTA.h"

#include "core/files/EStreamError.h"
#include "core/registry/TRegistry.h"
#include "files/dta/EDTAException.h"
#include "files/dta/EPrinter.h"
#include "files/dta/IDTANotePrinter.h"
#include "files/dta/TDTAAccompanyingNote.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace
{
// One payment as the reader's callback hands it over, with fields in the callback's argument order
// so Read can append it with a brace list.
struct TReadPayment
{
    QString name;
    QStringList zwecke;
    QString kundenNummer;
    QString schluessel;
    Currency betrag;
    qint64 blz = 0;
    qint64 konto = 0;
};

// Returns an empty array when the file can't be opened, so a missing file compares unequal to any
// non-empty content instead of failing inside this helper.
QByteArray ReadBytes(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Overwrites pPath; a failed open or a short write fails the test.
void WriteBytes(const QString& pPath, const QByteArray& pBytes)
{
    QFile file(pPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(pBytes), pBytes.size());
}

// A writer with a fixed sender and file date in a folder of its own, and a reader that collects
// every payment it reports.
class QuorDTA : public ::testing::Test
{
protected:
    // Removes and recreates the folder so each test starts without files from an earlier run; the
    // sender bank code 37040044 and account 532013000 reappear in the note checks below.
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/dta");
        TTestEnvironment::RemoveTree(fFolder);
        ASSERT_TRUE(QDir().mkpath(fFolder));
        fWriter.SetPath(fFolder);
        fWriter.SetAuftraggeberName(QStringLiteral("Muster GmbH"));
        fWriter.SetAuftraggeberBLZ(37040044);
        fWriter.SetAuftraggeberKontoNr(532013000);
        fWriter.SetDiskettenErstellDatum(QDate(2026, 12, 1));
    }

    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    // Folder plus the writer's current DTA file name, so it follows any SetDTAFilename call made
    // earlier in the test.
    QString WrittenFile() const { return fFolder + u'/' + fWriter.DTAFilename(); }

    // Installs a callback that appends each reported payment, then imports pFile; exceptions from
    // ImportDTA pass straight through to the caller.
    QList<TReadPayment> Read(TQuorDTA& pReader, const QString& pFile)
    {
        QList<TReadPayment> payments;
        pReader.SetOnExtendedDTAImport([&payments](const QString& pName, const QStringList& pZwecke,
                                                   const QString& pKunde, const QString& pKey,
                                                   Currency pBetrag, qint64 pBLZ, qint64 pKonto) {
            payments.append({pName, pZwecke, pKunde, pKey, pBetrag, pBLZ, pKonto});
        });
        pReader.ImportDTA(pFile);
        return payments;
    }

    // The message of the error that reading pFile raises, empty when it reads.
    QString ReadError(const QString& pFile, int* pReported = nullptr)
    {
        // A new reader for each call, so the reported count covers only pFile.
        TQuorDTA reader;
        try
        {
            const QList<TReadPayment> payments = Read(reader, pFile);
            // Set only when the whole file was read without an exception.
            if (pReported)
                *pReported = int(payments.size());
        }
        catch (const EDTAException& e)
        {
            return e.Message();
        }
        return {};
    }

    QString fFolder;
    TQuorDTA fWriter;
};

// Expected result of reading one reference file: the payment count, the total in cents and the
// number of purpose lines of the first payment.
struct TValidFile
{
    const char* name;
    const char* file;
    int payments;
    qint64 sumCents;
    int zwecke;
};

class QuorDTAValidFile : public QuorDTA, public ::testing::WithParamInterface<TValidFile>
{
};

TEST_P(QuorDTAValidFile, ReadsWithItsPaymentsAndSums)
{
    const QString relative = QStringLiteral("dtaus/") + GetParam().file;
    REMITRA_REQUIRE_TESTDATA(relative);
    TQuorDTA reader;
    const QList<TReadPayment> payments =
        Read(reader, TTestEnvironment::TestDataDir() + u'/' + relative);
    ASSERT_EQ(payments.size(), GetParam().payments);
    EXPECT_EQ(reader.AnzahlBuchungen(), GetParam().payments);
    EXPECT_EQ(reader.SummeBetrag(), Currency::FromCents(GetParam().sumCents));
    EXPECT_TRUE(reader.Lastschriften());
    // All valid reference files are expected to carry the same sender fields and the same first
    // payment, so these expectations are shared by every case.
    EXPECT_EQ(reader.AuftraggeberBLZ(), 11111111);
    EXPECT_EQ(reader.AuftraggeberKontoNr(), 1111111111);
    EXPECT_EQ(reader.AuftraggeberName(), QStringLiteral("ABCDEFGHUJKI.UHZGTÄÖÜß+ ,$&"));
    // Files with only a header and a trailer have no payment to inspect.
    if (payments.isEmpty())
        return;
    const TReadPayment& payment = payments.first();
    EXPECT_EQ(payment.name, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUÄÖÜß$."));
    EXPECT_EQ(payment.blz, 22222222);
    EXPECT_EQ(payment.konto, 3333333333);
    EXPECT_EQ(payment.kundenNummer, QStringLiteral("44444444444"));
    EXPECT_EQ(payment.schluessel, QStringLiteral("05000"));
    EXPECT_EQ(payment.betrag, Currency::FromCents(77777777777));
    EXPECT_EQ(payment.zwecke.size(), GetParam().zwecke);
    EXPECT_EQ(payment.zwecke.value(0), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUÄÖÜß$."));
}

// The last lambda turns each case's name into the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(
    Reference, QuorDTAValidFile,
    ::testing::Values(
        TValidFile{"HeaderAndChecksum", "jdtaus_dtaus0_valid_header_and_checksum", 0, 0, 0},
        TValidFile{"BlankReference",
                   "jdtaus_dtaus0_valid_header_when_spaces_allowed_for_a10_and_checksum", 0, 0, 0},
        TValidFile{"OneTransaction", "jdtaus_dtaus0_valid_header_checksum_and_transaction", 1,
                   77777777777, 1},
        // Extension parts of kind 01 and 03 continue names; the thirteen of kind 02 are lines.
        TValidFile{"FifteenExtensions", "jdtaus_dtaus0_valid_header_checksum_and_transaction_ext",
                   1, 77777777777, 14},
        TValidFile{"BeforeTheEuroWithoutCurrencyMark",
                   "jdtaus_dtaus0_valid_header_checksum_and_transaction_missing_currency_valid", 1,
                   77777777777, 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A reference file the reader must refuse, with a fragment that the error message must contain.
struct TInvalidFile
{
    const char* name;
    const char* file;
    const char* reason;
};

class QuorDTAInvalidFile : public QuorDTA, public ::testing::WithParamInterface<TInvalidFile>
{
};

TEST_P(QuorDTAInvalidFile, IsRefusedWithTheFileAndTheReason)
{
    const QString relative = QStringLiteral("dtaus/") + GetParam().file;
    REMITRA_REQUIRE_TESTDATA(relative);
    const QString message = ReadError(TTestEnvironment::TestDataDir() + u'/' + relative);
    // Both the reason and the file name must appear in the message; the full message is printed on
    // failure.
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLatin1(GetParam().file))) << message.toStdString();
}

// The expected fragments show which check fires first: files of NUL bytes or of the wrong length
// fail at the file start, while the third NUL file gets as far as the kind field.
INSTANTIATE_TEST_SUITE_P(
    Reference, QuorDTAInvalidFile,
    ::testing::Values(
        TInvalidFile{"IllegalHeader", "jdtaus_dtaus0_illegal_format_header", "Unbekannte Dateiart"},
        TInvalidFile{"LetterInReference",
                     "jdtaus_dtaus0_invalid_header_also_when_spaces_allowed_for_a10_and_checksum",
                     "Feld Referenznummer"},
        TInvalidFile{"UnsupportedKind", "jdtaus_dtaus0_unsupported_data_header",
                     "Unbekannte Dateiart \"XX\""},
        TInvalidFile{"IllegalChecksum", "jdtaus_dtaus0_valid_header_illegal_format_checksum",
                     "Feld Anzahl C-Datensätze"},
        TInvalidFile{"IllegalTransaction",
                     "jdtaus_dtaus0_valid_header_checksum_illegal_format_transaction",
                     "Fehler beim Konvertieren der Erweiterungen-Anzahl."},
        TInvalidFile{"TransferKeyInDebitFile",
                     "jdtaus_dtaus0_valid_header_checksum_and_forbidden_transaction_ext",
                     "Der Textschlüssel \"51000\" passt nicht zur Dateiart LK."},
        TInvalidFile{"EuroFileWithoutCurrencyMark",
                     "jdtaus_dtaus0_valid_header_checksum_and_transaction_missing_currency",
                     "Währungskennzeichen"},
        TInvalidFile{"BlankFileDate", "jdtaus_dtaus0_illegal_create_date_with_legal_transaction",
                     "Fehler beim Konvertieren eines Datums."},
        TInvalidFile{"MissingChecksum",
                     "jdtaus_dtaus0_legal_header_and_transaction_but_missing_checksum",
                     "Der E-Datensatz fehlt."},
        TInvalidFile{"MissingHeader", "jdtaus_dtaus0_missing_header_legal_transaction_and_checksum",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"HeaderAlone", "jdtaus_dtaus0_legal_header_standalone",
                     "Der E-Datensatz fehlt."},
        TInvalidFile{"TransactionAlone", "jdtaus_dtaus0_legal_transaction_standalone",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"ChecksumAlone", "jdtaus_dtaus0_legal_checksum_standalone",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"TapeForm", "jdtaus_dtaus_illegal_create_date_with_legal_transaction",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"Nul", "jdtaus_empty_256", "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"Nul2", "jdtaus_empty_256_2", "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"Nul3", "jdtaus_empty_256_3", "Unbekannte Dateiart"},
        TInvalidFile{"Length250", "jdtaus_illegal_file_length",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidFile{"Length30", "jdtaus_illegal_file_length_2",
                     "Dateianfang entspricht nicht dem DTA-Format."}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// dtaFilename is the name the writer uses, which also decides how umlauts are coded; an empty key
// leaves the default direction; lines is the number of purpose lines for the first payment.
struct TGoldenFile
{
    const char* name;
    const char* file;
    const char* dtaFilename;
    const char* key;
    int lines;
};

class QuorDTAGolden : public QuorDTA, public ::testing::WithParamInterface<TGoldenFile>
{
};

// Our own files, compared byte for byte; each also reads back to what was written.
TEST_P(QuorDTAGolden, WritesTheSameBytesAndReadsThemBack)
{
    const TGoldenFile& golden = GetParam();
    fWriter.SetDTAFilename(QString::fromLatin1(golden.dtaFilename));
    fWriter.SetZahlungsschluessel(QString::fromLatin1(golden.key));
    // An invalid date is written as blanks, as EmptyExecutionDateIsBlankAndReadsAsToday shows.
    fWriter.SetAusfuehrungsdatum(QDate());
    QStringList lines;
    for (int line = 1; line <= golden.lines; ++line)
        lines.append(QStringLiteral("Rechnung %1 Größe").arg(line));
    // Fifteen lines fill the format; the usual limit of fourteen is a check, not the format's.
    fWriter.SetValidateData(golden.lines <= 14);
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Jürgen Müller-Öztürk"), lines, Currency::FromCents(1250),
                    50010517, 648489890);
    fWriter.Buchung(QStringLiteral("Straße & Co."), QStringList{QStringLiteral("Miete")},
                    Currency::FromCents(123456789), 12030000, 202051);
    fWriter.Finish();
    const QByteArray written = ReadBytes(WrittenFile());
    const QString goldenPath =
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/dta/") + QString::fromLatin1(golden.file);
    // With the variable set, the golden file is first rewritten from this output, so the
    // comparison after it passes and the new bytes can be inspected.
    if (qEnvironmentVariableIsSet("REMITRA_UPDATE_GOLDEN"))
        WriteBytes(goldenPath, written);
    EXPECT_EQ(written, ReadBytes(goldenPath));

    TQuorDTA reader;
    // The reader gets the writer's file name so it decodes umlauts the way they were encoded.
    reader.SetDTAFilename(fWriter.DTAFilename());
    const QList<TReadPayment> payments = Read(reader, WrittenFile());
    ASSERT_EQ(payments.size(), 2);
    // Names and lines come back in upper case because the writer stores them that way; ß stays ß.
    EXPECT_EQ(payments[0].name, QStringLiteral("JÜRGEN MÜLLER-ÖZTÜRK"));
    EXPECT_EQ(payments[0].zwecke.size(), golden.lines);
    EXPECT_EQ(payments[0].zwecke.value(golden.lines - 1),
              QStringLiteral("RECHNUNG %1 GRÖßE").arg(golden.lines));
    EXPECT_EQ(payments[1].name, QStringLiteral("STRAßE & CO."));
    // 1250 + 123456789 = 123458039 cents.
    EXPECT_EQ(reader.SummeBetrag(), Currency::FromCents(123458039));
    EXPECT_EQ(reader.AuftraggeberName(), QStringLiteral("MUSTER GMBH"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuorDTAGolden,
    ::testing::Values(
        TGoldenFile{"TransferOneLine", "gk_one_line.dta", "DTAUS0.TXT", "", 1},
        TGoldenFile{"DebitFifteenLines", "lk_fifteen_lines.dta", "DTAUS0.TXT", "05000", 15},
        TGoldenFile{"UmlautsAsCodePage437", "gk_umlauts_cp437.dta", "UEBERW.TXT", "", 3}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(QuorDTA, WriteReadWriteGivesTheSameBytes)
{
    fWriter.SetLastschriften(true);
    // A blank date would read back as today and then be written as a date, so the final byte
    // comparison needs a real date here.
    fWriter.SetAusfuehrungsdatum(QDate::currentDate());
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Anna Ärger"),
                    QStringList{QStringLiteral("Beitrag 2026"), QStringLiteral("Mitglied 17"),
                                QStringLiteral("Danke"), QStringLiteral("Vierte Zeile")},
                    Currency::FromCents(4200), 10020030, 1234567890);
    fWriter.Buchung(QStringLiteral("Bert"), QStringLiteral("Eins"), {}, {}, Currency::FromCents(1),
                    99999999, 10);
    fWriter.Finish();
    // Kept for comparison with the bytes of the second writer.
    const QByteArray first = fWriter.DTAFileContent();

    TQuorDTA reader;
    const QList<TReadPayment> payments = Read(reader, WrittenFile());
    ASSERT_EQ(payments.size(), 2);
    // A second writer in its own subfolder, fed only what the reader reported; equal bytes show
    // that no header or payment field is lost or altered on the way out and back.
    TQuorDTA again;
    again.SetPath(fFolder + QStringLiteral("/again"));
    ASSERT_TRUE(QDir().mkpath(again.Path()));
    again.SetAuftraggeberName(reader.AuftraggeberName());
    again.SetAuftraggeberBLZ(reader.AuftraggeberBLZ());
    again.SetAuftraggeberKontoNr(reader.AuftraggeberKontoNr());
    again.SetDiskettenErstellDatum(reader.DiskettenErstellDatum());
    again.SetLastschriften(reader.Lastschriften());
    again.SetAusfuehrungsdatum(reader.Ausfuehrungsdatum());
    again.Start();
    for (const TReadPayment& payment : payments)
        again.Buchung(payment.name, payment.zwecke, payment.betrag, payment.blz, payment.konto);
    again.Finish();
    EXPECT_EQ(again.DTAFileContent(), first);
}

// Expected digits of the amount field in the payment record and of the sum field in the trailer
// for one payment of cents.
struct TWrittenField
{
    const char* name;
    qint64 cents;
    const char* cAmount;
    const char* eSum;
};

class QuorDTAAmount : public QuorDTA, public ::testing::WithParamInterface<TWrittenField>
{
};

TEST_P(QuorDTAAmount, IsWrittenInCents)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Empfänger"), QStringLiteral("Zweck"), {}, {},
                    Currency::FromCents(GetParam().cents), 50010517, 648489890);
    fWriter.Finish();
    const QByteArray content = fWriter.DTAFileContent();
    // The first payment record starts after the 128-byte header, and its amount field is 11 digits
    // wide at byte 79, so 1250 cents gives 00000001250.
    EXPECT_EQ(content.mid(128 + 79, 11), QByteArray(GetParam().cAmount));
    // One payment record fills 256 bytes, so the trailer starts at 384, and its sum field at
    // trailer byte 64 is 13 digits wide.
    EXPECT_EQ(content.mid(128 + 256 + 64, 13), QByteArray(GetParam().eSum));
}

INSTANTIATE_TEST_SUITE_P(
    Values, QuorDTAAmount,
    ::testing::Values(TWrittenField{"TwelveFifty", 1250, "00000001250", "0000000001250"},
                      TWrittenField{"Million", 123456789, "00123456789", "0000123456789"},
                      TWrittenField{"Largest", 99999999999, "99999999999", "0099999999999"},
                      TWrittenField{"Zero", 0, "00000000000", "0000000000000"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(QuorDTA, KindAndKeyFollowTheDirection)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("B"), {}, {}, Currency::FromCents(1),
                    50010517, 648489890);
    fWriter.Finish();
    // Without a key the writer produces kind GK in the header and key 51000 in the payment record.
    EXPECT_EQ(fWriter.DTAFileContent().mid(5, 2), QByteArray("GK"));
    EXPECT_EQ(fWriter.DTAFileContent().mid(128 + 44, 5), QByteArray("51000"));

    // Setting a debit key switches the kind to LK; Start may be called again after Finish.
    fWriter.SetZahlungsschluessel(QStringLiteral("05000"));
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("B"), {}, {}, Currency::FromCents(1),
                    50010517, 648489890);
    fWriter.Finish();
    EXPECT_EQ(fWriter.DTAFileContent().mid(5, 2), QByteArray("LK"));
    EXPECT_EQ(fWriter.DTAFileContent().mid(128 + 44, 5), QByteArray("05000"));
}

// 60 characters are cut into 27 + 27 + 6: the first part stays in the record and the others become
// two extensions of 29 bytes each, a two-character kind plus 27 characters, so the length is 187 +
// 2 × 29 = 245, padded to 256 and followed by the 128-byte trailer.
TEST_F(QuorDTA, LongSingleLineIsCutIntoLinesOf27)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringList{QString(60, u'X')}, Currency::FromCents(1),
                    50010517, 648489890);
    fWriter.Finish();
    const QByteArray content = fWriter.DTAFileContent();
    EXPECT_EQ(content.mid(128, 4), QByteArray("0245"));
    EXPECT_EQ(content.size(), 128 + 256 + 128);
    // The extension count at record byte 185.
    EXPECT_EQ(content.mid(128 + 185, 2), QByteArray("02"));
    // The second extension holds kind 02, then the last 6 X padded with blanks to 27.
    EXPECT_EQ(content.mid(128 + 187 + 29, 29), "02" + QByteArray(6, 'X') + QByteArray(21, ' '));
}

// The line is broken at the last blank that fits 27 characters: "MITGLIEDSBEITRAG 2025 NR." is 25
// characters, and adding " 100" would make 29.
TEST_F(QuorDTA, LongSingleLineIsCutAtBlanks)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"),
                    QStringList{QStringLiteral("MITGLIEDSBEITRAG 2025 NR. 100 FAMILIE MUELLER")},
                    Currency::FromCents(1), 50010517, 648489890);
    fWriter.Finish();
    TQuorDTA reader;
    const QList<TReadPayment> payments = Read(reader, WrittenFile());
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.first().zwecke,
              (QStringList{QStringLiteral("MITGLIEDSBEITRAG 2025 NR."),
                           QStringLiteral("100 FAMILIE MUELLER")}));
}

TEST_F(QuorDTA, FifteenLinesAreRefused)
{
    fWriter.Start();
    QStringList lines;
    for (int line = 0; line < 15; ++line)
        lines.append(QStringLiteral("Zeile"));
    try
    {
        fWriter.Buchung(QStringLiteral("A"), lines, Currency::FromCents(1), 50010517, 648489890);
        FAIL() << "fifteen lines were accepted";
    }
    catch (const EDTAException& e)
    {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Es sind nicht mehr als 14 Verwendungszwecke erlaubt."));
    }
    // The refused booking is not counted.
    EXPECT_EQ(fWriter.AnzahlBuchungen(), 0);
}

TEST_F(QuorDTA, UmlautsFollowTheFileName)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Müller"), QStringLiteral("x"), {}, {}, Currency::FromCents(1),
                    50010517, 648489890);
    // Under the default name DTAUS0.TXT, the Ü of the upper-cased name is stored as ']'; the
    // content is already available before Finish.
    EXPECT_EQ(fWriter.DTAFileContent().mid(128 + 93, 6), QByteArray("M]LLER"));
    fWriter.Finish();

    fWriter.SetDTAFilename(QStringLiteral("ZAHLUNG.TXT"));
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Müller"), QStringLiteral("x"), {}, {}, Currency::FromCents(1),
                    50010517, 648489890);
    // A different file name gives a different byte for the same letter.
    EXPECT_EQ(fWriter.DTAFileContent().mid(128 + 93, 6), QByteArray("M\x9ALLER"));
    fWriter.Finish();
}

TEST_F(QuorDTA, EmptyExecutionDateIsBlankAndReadsAsToday)
{
    fWriter.Start();
    fWriter.Finish();
    // The eight-character execution date field at header byte 95 is blank when no date is set.
    EXPECT_EQ(fWriter.DTAFileContent().mid(95, 8), QByteArray(8, ' '));
    TQuorDTA reader;
    Read(reader, WrittenFile());
    EXPECT_EQ(reader.Ausfuehrungsdatum(), QDate::currentDate());
}

TEST_F(QuorDTA, DisketteNumberCountsToTheRegistryAndWrapsAfter9999)
{
    TRegistry registry;
    // Seeds the counter that the writer reads at Start.
    ASSERT_TRUE(registry.OpenKey(TQuorDTA::CounterKey(), true));
    registry.WriteInteger(QStringLiteral("Nummer"), 9998);
    // The disk number is checked with the Zentralbank option on.
    fWriter.SetZentralbank(true);
    fWriter.Start();
    // Start takes the stored 9998, adds one and writes 9999 at header byte 56; the next Start goes
    // past 9999 to 0000 and stores 0.
    EXPECT_EQ(fWriter.DTAFileContent().mid(56, 4), QByteArray("9999"));
    fWriter.Finish();
    fWriter.Start();
    EXPECT_EQ(fWriter.DTAFileContent().mid(56, 4), QByteArray("0000"));
    fWriter.Finish();
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Nummer")), 0);
    // The note repeats the number that was written.
    EXPECT_TRUE(fWriter.Begleitzettel().contains(QStringLiteral("Disketten-Nr: 0000\r\n")));
}

TEST_F(QuorDTA, SeveralLogicalFilesReadInOnePass)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Eins"), QStringLiteral("a"), {}, {}, Currency::FromCents(100),
                    50010517, 648489890);
    fWriter.Finish();
    // Two complete logical files, a transfer with one payment and a debit with two, joined into
    // one file.
    QByteArray both = fWriter.DTAFileContent();
    fWriter.SetLastschriften(true);
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("Zwei"), QStringLiteral("b"), {}, {}, Currency::FromCents(200),
                    12030000, 202051);
    fWriter.Buchung(QStringLiteral("Drei"), QStringLiteral("c"), {}, {}, Currency::FromCents(300),
                    12030000, 202052);
    fWriter.Finish();
    both += fWriter.DTAFileContent();
    const QString file = fFolder + QStringLiteral("/both.txt");
    WriteBytes(file, both);
    TQuorDTA reader;
    const QList<TReadPayment> payments = Read(reader, file);
    ASSERT_EQ(payments.size(), 3);
    // Payments come in file order, and the total spans both parts: 100 + 200 + 300 = 600 cents.
    EXPECT_EQ(payments[2].name, QStringLiteral("DREI"));
    // The second payment is the first one of the debit part, so it carries the debit key.
    EXPECT_EQ(payments[1].schluessel, QStringLiteral("05000"));
    EXPECT_EQ(reader.SummeBetrag(), Currency::FromCents(600));
}

TEST_F(QuorDTA, AccompanyingNoteCarriesTheSums)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("x"), {}, {}, Currency::FromCents(1250),
                    50010517, 648489890);
    fWriter.Buchung(QStringLiteral("B"), QStringLiteral("y"), {}, {},
                    Currency::FromCents(123456789), 12030000, 202051);
    fWriter.Finish();
    const QString note = fWriter.Begleitzettel();
    // Lines end in CRLF, except the last one.
    EXPECT_TRUE(note.startsWith(QStringLiteral("Dateiname: DTAUS0.TXT\r\n"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("Anzahl Datensätze C: 2\r\n")));
    // 123458039 cents written in euros with a decimal comma.
    EXPECT_TRUE(note.contains(QStringLiteral("Summe Datensätze C (EUR): 1234580,39\r\n")))
        << note.toStdString();
    // Account sum 648489890 + 202051 = 648691941 and bank code sum 50010517 + 12030000 = 62040517,
    // both zero-padded to 17 digits.
    EXPECT_TRUE(note.contains(QStringLiteral("Summe Kontonummern: 00000000648691941\r\n")));
    EXPECT_TRUE(note.contains(QStringLiteral("Summe Bankleitzahlen: 00000000062040517\r\n")));
    EXPECT_TRUE(note.contains(QStringLiteral("Bankleitzahl Absenderbank: 37040044\r\n")));
    EXPECT_TRUE(
        note.endsWith(QStringLiteral("Kontonummer Absender: 532013000\r\nAbsender: Muster GmbH")));
}

// steps runs on the fixture's writer and must throw an EDTAException whose message equals message
// exactly.
struct TSequenceCase
{
    const char* name;
    const char* message;
    std::function<void(TQuorDTA&)> steps;
};

class QuorDTASequence : public QuorDTA, public ::testing::WithParamInterface<TSequenceCase>
{
};

TEST_P(QuorDTASequence, MisuseIsAnError)
{
    try
    {
        GetParam().steps(fWriter);
        // Reached only when the steps raised nothing.
        FAIL() << "no error";
    }
    catch (const EDTAException& e)
    {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QuorDTASequence,
    ::testing::Values(
        TSequenceCase{"StartTwice", "Die Methode Start() wurde bereits aufgerufen.",
                      [](TQuorDTA& w) {
                          w.Start();
                          w.Start();
                      }},
        TSequenceCase{"BookingFirst", "Es muss zunächst die Methode Start() aufgerufen werden.",
                      [](TQuorDTA& w) {
                          // Buchung before any Start.
                          w.Buchung("A", "x", {}, {}, Currency::FromCents(1), 50010517, 6484898);
                      }},
        TSequenceCase{"FinishTwice",
                      "Die Methode Start() wurde noch nicht aufgerufen oder Finish() wurde "
                      "bereits aufgerufen.",
                      [](TQuorDTA& w) {
                          w.Start();
                          w.Finish();
                          w.Finish();
                      }},
        TSequenceCase{"ShortBankCode", "Die Bankleitzahl muss genau 8 Zeichen besitzen.",
                      [](TQuorDTA& w) {
                          w.Start();
                          // A bank code with only seven digits.
                          w.Buchung("A", "x", {}, {}, Currency::FromCents(1), 5001051, 6484898);
                      }},
        TSequenceCase{"NoName", "Der Buchungsempfänger muss angegeben werden.",
                      [](TQuorDTA& w) {
                          w.Start();
                          // A name of only a blank counts as no name.
                          w.Buchung(" ", "x", {}, {}, Currency::FromCents(1), 50010517, 6484898);
                      }},
        TSequenceCase{"NegativeAmount", "Der Betrag muss zwischen € 1 und € 999999999.99 liegen.",
                      [](TQuorDTA& w) {
                          w.Start();
                          // One negative cent.
                          w.Buchung("A", "x", {}, {}, Currency::FromCents(-1), 50010517, 6484898);
                      }},
        TSequenceCase{"BadSenderAccount", "Die Kontonummer muss zwischen 10 und 9999999999 liegen.",
                      [](TQuorDTA& w) {
                          // The sender account is checked at Start, not when it is set.
                          w.SetAuftraggeberKontoNr(5);
                          w.Start();
                      }}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(QuorDTA, RefusedStartLeavesTheWriterReady)
{
    fWriter.SetAuftraggeberName(QString());
    EXPECT_THROW(fWriter.Start(), EDTAException);
    // A failed Start leaves the writer in stReady, so a corrected Start is accepted.
    EXPECT_EQ(fWriter.State(), stReady);
    fWriter.SetAuftraggeberName(QStringLiteral("Muster"));
    EXPECT_NO_THROW(fWriter.Start());
}

// Broken content built from a good file: each is refused with a reason naming record and field,
// and the payments read before the fault are never reported as a complete import.
class QuorDTABadInput : public QuorDTA
{
protected:
    // Three payments of 1000, 1001 and 1002 cents, so the header takes bytes 0 to 127, the payment
    // records start at 128, 384 and 640, and the trailer at 896 holds a count of 3 and a sum of
    // 3003.
    QByteArray GoodContent()
    {
        fWriter.Start();
        for (int index = 0; index < 3; ++index)
            fWriter.Buchung(QStringLiteral("Name %1").arg(index), QStringLiteral("Zweck"), {}, {},
                            Currency::FromCents(1000 + index), 50010517, 648489890 + index);
        fWriter.Finish();
        return fWriter.DTAFileContent();
    }

    // The content goes through a file, so each case is read exactly like a file on disk.
    QString ErrorOf(const QByteArray& pContent)
    {
        const QString file = fFolder + QStringLiteral("/bad.txt");
        WriteBytes(file, pContent);
        return ReadError(file);
    }
};

TEST_F(QuorDTABadInput, TruncatedFile)
{
    // Cuts 100 bytes into the second payment record, which is record 3 when the header counts as
    // record 1.
    const QString message = ErrorOf(GoodContent().first(128 + 256 + 100));
    EXPECT_TRUE(message.contains(QStringLiteral("Die Datei endet mitten in einem C-Datensatz.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Datensatz 3 (C)"))) << message.toStdString();
}

TEST_F(QuorDTABadInput, FileEndingBeforeTheTrailer)
{
    // Ends exactly after the third payment record.
    const QString message = ErrorOf(GoodContent().first(128 + 3 * 256));
    EXPECT_TRUE(message.contains(QStringLiteral("Der E-Datensatz fehlt.")))
        << message.toStdString();
}

TEST_F(QuorDTABadInput, LyingLengthField)
{
    QByteArray content = GoodContent();
    // Sets the second payment's length to 216, which is 187 + 29, the length for one extension,
    // while its extension count says 0; the message gives the field position 1-based, so offset
    // 384 becomes byte 385.
    content.replace(128 + 256, 4, "0216");
    const QString message = ErrorOf(content);
    EXPECT_TRUE(
        message.contains(QStringLiteral("Die Satzlänge 216 passt nicht zu 0 Erweiterungen.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Datensatz 3 (C), Feld Satzlänge ab Byte 385")))
        << message.toStdString();
}

TEST_F(QuorDTABadInput, RecordCountInTrailerDoesNotMatch)
{
    QByteArray content = GoodContent();
    // Changes the trailer count at trailer byte 10 from 3 to 4.
    content.replace(128 + 3 * 256 + 10, 7, "0000004");
    const QString message = ErrorOf(content);
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Die Anzahl der C-Datensätze im E-Datensatz (4) stimmt nicht mit den C-Datensätzen (3) "
        "überein.")))
        << message.toStdString();
}

TEST_F(QuorDTABadInput, AmountSumInTrailerDoesNotMatch)
{
    QByteArray content = GoodContent();
    // Changes the trailer sum from 3003 to 3004.
    content.replace(128 + 3 * 256 + 64, 13, "0000000003004");
    EXPECT_TRUE(ErrorOf(content).contains(QStringLiteral("Die Summe der Beträge")));
}

TEST_F(QuorDTABadInput, HundredMegabytesOfGarbage)
{
    // A seeded generator gives the same bytes on every run; 100 MiB is a multiple of 4, so
    // fillRange covers every byte.
    QByteArray garbage(100 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(18);
    generator.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    const QString message = ErrorOf(garbage);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Dateianfang entspricht nicht dem DTA-Format.")))
        << message.toStdString();
}

TEST_F(QuorDTABadInput, GarbageAfterAGoodFileIsNotAnotherFile)
{
    QByteArray content = GoodContent();
    // Bytes after a complete logical file are read as the start of another one and are refused
    // there.
    content += QByteArray(300, 'x');
    EXPECT_TRUE(ErrorOf(content).startsWith(QStringLiteral("Dateianfang entspricht nicht")));
}

TEST_F(QuorDTA, MissingFileIsNamedAsSuch)
{
    EXPECT_EQ(ReadError(fFolder + QStringLiteral("/none.txt")),
              QStringLiteral("Der angegebene Dateiname existiert nicht."));
}

TEST_F(QuorDTA, PrepareImportShowsTheTrailerBeforeReading)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("x"), {}, {}, Currency::FromCents(1250),
                    50010517, 648489890);
    fWriter.Finish();
    TQuorDTA reader;
    // With only the path set, the reader opens its default file name in the folder, which is the
    // file the writer just wrote.
    reader.SetPath(fFolder);
    int reported = 0;
    reader.SetOnExtendedDTAImport([&reported](auto&&...) { ++reported; });
    // PrepareImport fills the count and the sum from the trailer without reporting any payment;
    // Import then reports them.
    reader.PrepareImport();
    EXPECT_EQ(reader.AnzahlBuchungen(), 1);
    EXPECT_EQ(reader.SummeBetrag(), Currency::FromCents(1250));
    EXPECT_EQ(reported, 0);
    reader.Import();
    EXPECT_EQ(reported, 1);
}

TEST_F(QuorDTA, ImportFromStringReadsTheText)
{
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("x"), {}, {}, Currency::FromCents(1250),
                    50010517, 648489890);
    fWriter.Finish();
    TQuorDTA reader;
    int reported = 0;
    reader.SetOnExtendedDTAImport([&reported](auto&&...) { ++reported; });
    reader.ImportFromString(fWriter.DTAFileContent());
    EXPECT_EQ(reported, 1);
    // 442 of the 512 bytes cuts into the trailer, which starts at 384.
    EXPECT_THROW(reader.ImportFromString(fWriter.DTAFileContent().first(442)), EDTAException);
}
// Records what the component hands to the print system; refuses when told to.
class TRecordingNotePrinter : public IDTANotePrinter
{
public:
    // A refusal throws before anything is recorded, so Notes and Copies stay unchanged.
    void Print(const TDTAAccompanyingNote& pNote, quint32 pCopies) override
    {
        if (Refuse)
            throw EPrinter(QStringLiteral("kein Drucker"));
        Notes << pNote;
        Copies += pCopies;
    }
    bool Refuse = false;
    QList<TDTAAccompanyingNote> Notes;
    quint32 Copies = 0;
};

TEST_F(QuorDTA, FinishPrintsTheNoteAfterTheFileIsWritten)
{
    auto printer = std::make_shared<TRecordingNotePrinter>();
    // The service is set for the whole process, so it is reset at the end so that later tests
    // print nothing.
    IDTANotePrinter::SetService(printer);
    // The copy count is passed with each print call.
    fWriter.SetAnzahlBegleitzettel(2);
    fWriter.Start();
    fWriter.Buchung(QStringLiteral("A"), QStringLiteral("x"), {}, {}, Currency::FromCents(1250),
                    50010517, 648489890);
    fWriter.Finish();
    ASSERT_EQ(printer->Notes.size(), 1);
    EXPECT_EQ(printer->Copies, 2u);
    EXPECT_EQ(printer->Notes[0].FileName, QStringLiteral("DTAUS0.TXT"));
    EXPECT_EQ(printer->Notes[0].AnzahlBuchungen, 1);
    EXPECT_EQ(printer->Notes[0].SummeBetrag, Currency::FromCents(1250));
    // With one payment, the bank code sum is that payment's bank code.
    EXPECT_EQ(printer->Notes[0].SummeBLZ, 50010517u);

    // A refused print job leaves the written file in place.
    printer->Refuse = true;
    // Start and Finish without payments write only a header and a trailer, 128 + 128 = 256 bytes,
    // before printing fails.
    fWriter.Start();
    EXPECT_THROW(fWriter.Finish(), EPrinter);
    EXPECT_EQ(ReadBytes(WrittenFile()).size(), 256);
    IDTANotePrinter::SetService(nullptr);
}

TEST_F(QuorDTA, FileThatCannotBeCreatedIsReportedAsSuchAndLeavesNothing)
{
    // A file where the folder should be stops the creation even for the superuser.
    const QString blocker = fFolder + QStringLiteral("/blocked");
    WriteBytes(blocker, "x");
    fWriter.SetPath(blocker);
    fWriter.Start();
    // The creation error comes from Finish, not from Start.
    EXPECT_THROW(fWriter.Finish(), EFCreateError);
    // Only the blocking file remains; no partial DTA file is left in the folder.
    EXPECT_EQ(QDir(fFolder).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("blocked")});
}
} // namespace
