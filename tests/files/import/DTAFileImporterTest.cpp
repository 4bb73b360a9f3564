/*
 * Tests the DTA importer from start to finish through TImportStarter, using reference files and
 * debit files that TQuorDTA writes during the test. Valid reference files must give their expected
 * number of bookings with fixed field values. Invalid ones must fail, log a reason that names the
 * file, and leave the bookings and mandates tables empty. Other cases cut a mandate reference out
 * of a purpose line, limit which purpose lines are imported, and expect exit code 303 when a debit
 * file meets an account whose debits are off.
 */
#include "files/import/TDTAFileImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/log/TMessageManager.h"
#include "files/dta/TQuorDTA.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportStarter.h"
#include "tests/files/import/TransactionImportTestSupport.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Builds the absolute path of a reference file in the dtaus folder of the test data, taking the
// plain C name as Latin-1.
QString ReferencePath(const char* pFile)
{
    return TTestEnvironment::TestDataDir() + QStringLiteral("/dtaus/") + QLatin1String(pFile);
}

// A debit file of "Sportverein" at 12030000/202051 with one payment of 25.00 whose purpose
// lines are given.
QByteArray DebitFile(const QStringList& pPurposes)
{
    // Only the content from DTAFileContent is used; each test writes that content to a file of its
    // own with WriteFile.
    TQuorDTA writer;
    writer.SetPath(TTestEnvironment::Home());
    writer.SetDTAFilename(QStringLiteral("writer.txt"));
    writer.SetAuftraggeberName(QStringLiteral("Sportverein"));
    writer.SetAuftraggeberBLZ(12030000);
    writer.SetAuftraggeberKontoNr(202051);
    // Makes the file a debit file, which the tests expecting debit bookings and the two 303
    // refusals depend on.
    writer.SetLastschriften(true);
    writer.Start();
    // Currency::FromCents(2500) is the 25.00 that DTAMandateCut later reads back as fAmountCents
    // 2500.
    writer.Buchung(QStringLiteral("Mitglied Eins"), pPurposes, Currency::FromCents(2500), 37040044,
                   532013000);
    writer.Finish();
    return writer.DTAFileContent();
}
} // namespace

class DTAFileImporterTest : public TTransactionImportTest
{
protected:
    // Import goes through TImportStarter as the program does; the bool does not say why it failed,
    // so the starter's message is kept in fErrorMessage for tests that check its text.
    bool Import(const std::shared_ptr<IImportSettings>& pSettings)
    {
        TImportStarter starter(pSettings);
        const bool result = starter.StartImport();
        fErrorMessage = starter.ErrorMessage();
        return result;
    }

    QString fErrorMessage;
};

// The valid reference files: debit files with one payment of 777,777,777.77 or none.
struct TValidCase
{
    const char* fName;
    const char* fFile;
    // Expected number of stored bookings: 0 for the file with only a header and checksum, 1 for
    // the others.
    int fPayments;
};

class DTAValidFile : public DTAFileImporterTest, public ::testing::WithParamInterface<TValidCase>
{
};

TEST_P(DTAValidFile, ImportsItsPayments)
{
    // Ties the case to this reference file being present among the test data.
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("dtaus/") + GetParam().fFile);
    ASSERT_TRUE(Import(Settings(ftDTA, ReferencePath(GetParam().fFile))));
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(GetParam().fPayments, bookings.size());
    for (const TStoredBooking& booking : bookings)
    {
        EXPECT_EQ("Verein", booking.fAccount);
        // 77777777777 cents is 777,777,777.77, the amount of the payment in each valid reference
        // file.
        EXPECT_EQ(77777777777, booking.fAmountCents);
        EXPECT_TRUE(booking.fDebit);
        // Only the leading 21 letters are compared, so longer stored names and purposes still
        // pass; the streamed text shows the actual value when the check fails.
        EXPECT_TRUE(booking.fName.startsWith("ABCDEFGHIJKLMNOPQRSTU"))
            << (booking.fName).toStdString();
        EXPECT_TRUE(booking.fPurpose1.startsWith("ABCDEFGHIJKLMNOPQRSTU"))
            << (booking.fPurpose1).toStdString();
        // The internal customer number stands in for the missing end-to-end reference.
        EXPECT_EQ("44444444444", booking.fEndToEndId);
    }
}

// The lambda turns fName into the case's suffix, e.g.
// Reference/DTAValidFile.ImportsItsPayments/OneTransaction.
INSTANTIATE_TEST_SUITE_P(
    Reference, DTAValidFile,
    ::testing::Values(
        TValidCase{"HeaderAndChecksum", "jdtaus_dtaus0_valid_header_and_checksum", 0},
        TValidCase{"OneTransaction", "jdtaus_dtaus0_valid_header_checksum_and_transaction", 1},
        TValidCase{"FifteenExtensions", "jdtaus_dtaus0_valid_header_checksum_and_transaction_ext",
                   1},
        TValidCase{"BeforeTheEuro",
                   "jdtaus_dtaus0_valid_header_checksum_and_transaction_missing_currency_valid",
                   1}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

struct TInvalidCase
{
    const char* fName;
    const char* fFile;
    // A piece of text that the collected log must contain, not the whole message.
    const char* fReason;
};

class DTAInvalidFile : public DTAFileImporterTest,
                       public ::testing::WithParamInterface<TInvalidCase>
{
};

TEST_P(DTAInvalidFile, IsRefusedWithItsReasonAndTheDatabaseStaysUnchanged)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("dtaus/") + GetParam().fFile);
    // The recording handler is registered only around the import, so its lines hold this import's
    // messages and the manager no longer holds it once the checks run.
    auto handler = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(handler);
    const bool result = Import(Settings(ftDTA, ReferencePath(GetParam().fFile)));
    TMessageManager::Deregister(handler);
    EXPECT_FALSE(result);
    // Joining all lines lets a reason be found whichever message carries it.
    const QString log = handler->lines.join(u'\n');
    // The reasons are decoded as UTF-8 because several contain umlauts or quotes; the file names
    // are plain ASCII, so Latin-1 is enough for them.
    EXPECT_TRUE(log.contains(QString::fromUtf8(GetParam().fReason))) << (log).toStdString();
    EXPECT_TRUE(log.contains(QLatin1String(GetParam().fFile))) << (log).toStdString();
    // Both tables must still be empty, so nothing from a refused file is stored, not even the rows
    // before the fault.
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    EXPECT_EQ(0, Count(QStringLiteral("Mandates")));
}

// The last four cases start differently but share the reason "Dateianfang entspricht nicht dem
// DTA-Format.", so they all fail on the check of the file's beginning.
INSTANTIATE_TEST_SUITE_P(
    Reference, DTAInvalidFile,
    ::testing::Values(
        TInvalidCase{"IllegalHeader", "jdtaus_dtaus0_illegal_format_header", "Unbekannte Dateiart"},
        TInvalidCase{"IllegalChecksum", "jdtaus_dtaus0_valid_header_illegal_format_checksum",
                     "Feld Anzahl C-Datensätze"},
        TInvalidCase{"IllegalTransaction",
                     "jdtaus_dtaus0_valid_header_checksum_illegal_format_transaction",
                     "Fehler beim Konvertieren der Erweiterungen-Anzahl."},
        TInvalidCase{"TransferKeyInDebitFile",
                     "jdtaus_dtaus0_valid_header_checksum_and_forbidden_transaction_ext",
                     "Der Textschlüssel \"51000\" passt nicht zur Dateiart LK."},
        TInvalidCase{"EuroFileWithoutCurrencyMark",
                     "jdtaus_dtaus0_valid_header_checksum_and_transaction_missing_currency",
                     "Währungskennzeichen"},
        TInvalidCase{"PaymentWithoutTrailer",
                     "jdtaus_dtaus0_legal_header_and_transaction_but_missing_checksum",
                     "Der E-Datensatz fehlt."},
        TInvalidCase{"MissingHeader", "jdtaus_dtaus0_missing_header_legal_transaction_and_checksum",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidCase{"TapeForm", "jdtaus_dtaus_illegal_create_date_with_legal_transaction",
                     "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidCase{"Nul", "jdtaus_empty_256", "Dateianfang entspricht nicht dem DTA-Format."},
        TInvalidCase{"Length30", "jdtaus_illegal_file_length_2",
                     "Dateianfang entspricht nicht dem DTA-Format."}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Mandate references cut out of a purpose line: "MANDAT M-0001" and "RECHNUNG 4711".
struct TCutCase
{
    const char* fName;
    // fLine and fStart count from 1 and fCount is a length. "MANDAT M-0001" with start 8 and count
    // 6 gives characters 8 to 13, "M-0001".
    int fLine;
    int fStart;
    int fCount;
    const char* fMandate; // empty: the importer gives none and the mandate store makes one
};

class DTAMandateCut : public DTAFileImporterTest, public ::testing::WithParamInterface<TCutCase>
{
};

TEST_P(DTAMandateCut, TakesTheReferenceFromThePurposeOrLeavesItToTheStore)
{
    const QString path =
        WriteFile(QStringLiteral("mandate.txt"),
                  DebitFile({QStringLiteral("MANDAT M-0001"), QStringLiteral("RECHNUNG 4711")}));
    auto settings = Settings(ftDTA, path);
    settings->SetPurposeAsMandateReference(true);
    settings->SetPurposeAsMandateReferenceLine(GetParam().fLine);
    settings->SetPurposeAsMandateReferenceStart(GetParam().fStart);
    settings->SetPurposeAsMandateReferenceAmountOfChars(GetParam().fCount);
    ASSERT_TRUE(Import(settings));
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(1, bookings.size());
    EXPECT_EQ(2500, bookings[0].fAmountCents);
    // A first character of '\0' marks the cases where no reference can be cut out.
    if (*GetParam().fMandate)
        EXPECT_EQ(QLatin1String(GetParam().fMandate), bookings[0].fMandate);
    else // the mandate store makes a reference of its own, never one of the purpose's texts
        EXPECT_TRUE(bookings[0].fMandate.contains(u'/')) << bookings[0].fMandate.toStdString();
    // Whether cut or made by the store, exactly one mandate row results.
    EXPECT_EQ(1, Count(QStringLiteral("Mandates")));
}

// SecondLineToItsEnd asks for 27 characters from position 10 of the 13-character "RECHNUNG 4711"
// and gets only "4711". MissingLine asks for a third line that does not exist. StartBeyondTheLine
// starts at 20 in a 13-character line. Both of these leave the reference to the store.
INSTANTIATE_TEST_SUITE_P(Purposes, DTAMandateCut,
                         ::testing::Values(TCutCase{"FirstLine", 1, 8, 6, "M-0001"},
                                           TCutCase{"SecondLineToItsEnd", 2, 10, 27, "4711"},
                                           TCutCase{"MissingLine", 3, 1, 27, ""},
                                           TCutCase{"StartBeyondTheLine", 1, 20, 5, ""}),
                         [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(DTAFileImporterTest, OnlyTheChosenPurposeLinesAreImported)
{
    const QString path = WriteFile(
        QStringLiteral("lines.txt"),
        DebitFile({QStringLiteral("EINS"), QStringLiteral("ZWEI"), QStringLiteral("DREI")}));
    auto settings = Settings(ftDTA, path);
    settings->SetImportDTAPurposeLinesFrom(2);
    settings->SetImportDTAPurposeLinesTo(3);
    ASSERT_TRUE(Import(settings));
    ASSERT_EQ(1, Bookings().size());
    EXPECT_EQ("ZWEI", Bookings()[0].fPurpose1);
}

TEST_F(DTAFileImporterTest, DebitFileIntoAnAccountWithoutDebitsEndsWith303)
{
    // Makes the account with debits off the import target, so the debit file must be refused with
    // exit code 303 and no booking.
    UseAccount(QStringLiteral("Ohne Lastschriften"));
    const QString path = WriteFile(QStringLiteral("debits.txt"), DebitFile({"BEITRAG"}));
    EXPECT_FALSE(Import(Settings(ftDTA, path)));
    EXPECT_EQ(303, TExitCode::Get());
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
}

TEST_F(DTAFileImporterTest, DebitsForAnIBANAccountWithDebitsOffAreRefusedWith303)
{
    // The file's ordering account 12030000/202051 is the own account whose debits are off.
    const QString path = WriteFile(QStringLiteral("debits.txt"), DebitFile({"BEITRAG"}));
    auto settings = Settings(ftDTA, path);
    // The import takes the ordering account written in the file instead of the current account,
    // and that account has its debits off.
    settings->SetUseAccountFromFile(true);
    EXPECT_FALSE(Import(settings));
    EXPECT_EQ(303, TExitCode::Get());
    EXPECT_TRUE(fErrorMessage.startsWith("Es ist nicht möglich Lastschriften aus einer DTA-Datei"))
        << (fErrorMessage).toStdString();
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
}

TEST_F(DTAFileImporterTest, NoDTAFileIsRefusedBeforeReading)
{
    // A semicolon-separated list is not DTA, so Prepare alone throws the predictable exception
    // without Import being called.
    const QString path = WriteFile(QStringLiteral("liste.txt"), "Name;Betrag\nA;1,00\n");
    TDTAFileImporter importer(Settings(ftDTA, path));
    EXPECT_THROW(importer.Prepare(), EImportPredictableException);
}
