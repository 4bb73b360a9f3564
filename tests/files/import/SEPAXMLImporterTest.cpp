/*
 * Runs the SEPA XML importer, mostly through TImportStarter, on sample pain files and on copies
 * edited by byte replacement. It checks that each payment of a valid sample becomes a stored
 * booking and that Prepare alone reads the header without storing anything. Refused files must log
 * their reason with the path and store nothing, and purpose or category codes choose payment keys.
 * Whatever a booking cannot hold is named once in the log. Edited samples are written with
 * WriteFile before import, and results are read back through Bookings, Count and TExitCode. Fault
 * lists are seen through a callback given to the starter.
 */
#include "files/import/TSEPAXMLImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportStarter.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TStorageDB.h"
#include "tests/files/import/TransactionImportTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace
{
QString SamplePath(const QString& pFile)
{
    return TTestEnvironment::TestDataDir() + QStringLiteral("/sepa-samples/") + pFile;
}

// An unreadable sample yields an empty array, not an exception.
QByteArray ReadSample(const QString& pFile)
{
    QFile file(SamplePath(pFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SEPAXMLImporterTest : public TTransactionImportTest
{
protected:
    // Builds ftSEPA settings for the path and sets whether the account comes from the file. It
    // then runs a starter and keeps the starter's error message for the tests that check it. The
    // return value is the starter's result.
    bool Import(const QString& pPath, bool pUseAccountFromFile = false)
    {
        auto settings = Settings(ftSEPA, pPath);
        settings->SetUseAccountFromFile(pUseAccountFromFile);
        TImportStarter starter(settings);
        const bool result = starter.StartImport();
        fErrorMessage = starter.ErrorMessage();
        return result;
    }

    // Message of the last Import call; each call overwrites it.
    QString fErrorMessage;
};

// The schema-valid samples: two payments each, 6543.14 and 112.72.
struct TSampleCase
{
    const char* fName;
    const char* fFile;
    // Picks both the row of expected names and whether mandates are expected.
    bool fDebit;
};

class SEPASample : public SEPAXMLImporterTest, public ::testing::WithParamInterface<TSampleCase>
{
};

TEST_P(SEPASample, EveryPaymentBecomesAStoredBooking)
{
    const QString file = QString::fromLatin1(GetParam().fFile);
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/") + file);
    ASSERT_TRUE(Import(SamplePath(file)));

    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(2, bookings.size());
    const bool debit = GetParam().fDebit;
    // Indexed by [debit][payment]: transfers store the creditors as payees, debits store the
    // debtors.
    const char* const names[2][2] = {{"Creditor Name", "Other Creditor Name"},
                                     {"Debtor Name", "Other Debtor Name"}};
    // 654314 and 11272 cents are the 6543.14 and 112.72 of the samples; they add up to the 665586
    // of the header test.
    const qint64 amounts[] = {654314, 11272};
    const char* const ibans[] = {"DE21500500009876543210", "DE21500500001234567897"};
    const char* const mandates[] = {"Mandate-Id", "Other-Mandate-Id"};
    const char* const endToEnd[] = {"OriginatorID1234", "OriginatorID1235"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ("Verein", bookings[i].fAccount);
        EXPECT_EQ(amounts[i], bookings[i].fAmountCents);
        EXPECT_EQ(QLatin1String(names[debit][i]), bookings[i].fName);
        EXPECT_EQ(QLatin1String(ibans[i]), bookings[i].fIBAN);
        EXPECT_EQ(debit, bookings[i].fDebit);
        // Only debits carry a mandate reference; transfers store an empty one.
        EXPECT_EQ(debit ? QLatin1String(mandates[i]) : QLatin1String(""), bookings[i].fMandate);
        EXPECT_EQ(QLatin1String(endToEnd[i]), bookings[i].fEndToEndId);
        // Only the first 23 characters are compared, which is the length of "UNSTRUCTURED
        // REMITTANCE"; the stored purpose holds the sample's remittance text in upper case.
        EXPECT_EQ("UNSTRUCTURED REMITTANCE", bookings[i].fPurpose1.left(23));
    }
    // A debit sample stores one mandate per payment, a transfer sample stores none.
    EXPECT_EQ(debit ? 2 : 0, Count(QStringLiteral("Mandates")));
    EXPECT_EQ(0, TExitCode::Get());
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SEPASample,
    ::testing::Values(TSampleCase{"Transfer00100103", "sepaking_pain.001.001.03.xml", false},
                      TSampleCase{"Transfer00100203", "sepaking_pain.001.002.03.xml", false},
                      TSampleCase{"Transfer00100303", "sepaking_pain.001.003.03.xml", false},
                      TSampleCase{"Debit00800202", "sepaking_pain.008.002.02.xml", true},
                      TSampleCase{"Debit00800302", "sepaking_pain.008.003.02.xml", true}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(SEPAXMLImporterTest, HeaderTellsVersionSumDateAndDebitKind)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    TSEPAXMLImporter importer(Settings(ftSEPA, SamplePath("sepaking_pain.008.003.02.xml")));
    importer.Prepare();
    // 6 is the number the descriptor table below gives pain.008.003.02.
    EXPECT_EQ(6, importer.PAINVersion());
    EXPECT_EQ(2, importer.OrdersCount());
    // The control sum equals the two payments' cents added: 654314 + 11272 = 665586.
    EXPECT_EQ(Currency::FromCents(665586), importer.ControlSum());
    EXPECT_EQ(QDate(2010, 12, 3), importer.ExecutionDate());
    EXPECT_EQ("DE00ZZZ00099999999", importer.CreditorID());
    EXPECT_TRUE(importer.COREDebit());
    EXPECT_FALSE(importer.B2BDebit());
    // The initiator is the current own account, compared by IBAN.
    EXPECT_EQ(TCurrentAccount::GetInstance()->GetIBAN(), importer.InitiatorAccount()->GetIBAN());
    // Prepare reads the header only; no booking is stored.
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
}

TEST(SEPAXMLImporterVersion, DescriptorsMapOntoTheVersionNumbers)
{
    const struct
    {
        const char* fDescriptor;
        int fVersion;
    } cases[] = {{"pain.001.001.02", 0},
                 {"pain.001.002.02", 0},
                 {"pain.001.002.03", 1},
                 {"pain.001.003.03", 2},
                 {"pain.001.001.03", 3},
                 {"pain.008.001.01", 4},
                 {"pain.008.002.02", 5},
                 {"pain.008.003.02", 6},
                 {"pain.008.001.02", 7},
                 {"camt.053.001.02", -1},
                 {"", -1}};
    // pain.001.x.02 descriptors map to 0, and the later ones count up to 7. A non-pain descriptor
    // and an empty one both give -1.
    for (const auto& item : cases)
        EXPECT_EQ(item.fVersion,
                  TSEPAXMLImporter::PAINVersionOfDescriptor(QLatin1String(item.fDescriptor)))
            << item.fDescriptor;
}

// Files the importer refuses: the reason reaches the log, nothing reaches the database.
struct TRefusedCase
{
    const char* fName;
    const char* fSample; // a sample to copy, or empty to write fContent
    const char* fContent;
    // A text that must appear in the log; it need not be the whole message.
    const char* fReason;
};

class SEPARefused : public SEPAXMLImporterTest, public ::testing::WithParamInterface<TRefusedCase>
{
};

TEST_P(SEPARefused, IsRefusedWithItsReasonAndStoresNothing)
{
    // fContent is used unless a sample is named, in which case the sample replaces it.
    QByteArray content = GetParam().fContent;
    if (*GetParam().fSample)
    {
        REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/") + GetParam().fSample);
        content = ReadSample(QLatin1String(GetParam().fSample));
    }
    const QString path = WriteFile(QStringLiteral("refused.xml"), content);
    TLogCapture log;
    EXPECT_FALSE(Import(path));
    // The log must name both the reason and the refused file's path.
    EXPECT_TRUE(log.Text().contains(QString::fromUtf8(GetParam().fReason)))
        << (log.Text()).toStdString();
    EXPECT_TRUE(log.Text().contains(path)) << (log.Text()).toStdString();
    // A refused file leaves neither bookings nor mandates behind.
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    EXPECT_EQ(0, Count(QStringLiteral("Mandates")));
}

// The withdrawn debit version is refused from its descriptor in a file with no orders. The two
// sample cases are refused for their version and for having no orders. Empty, binary and non-SEPA
// content each get their own reason.
INSTANTIATE_TEST_SUITE_P(
    Files, SEPARefused,
    ::testing::Values(
        TRefusedCase{"WithdrawnDebitVersion", "",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                     "xmlns=\"urn:sepade:xsd:pain.008.001.01\"><pain.008.001.01><GrpHdr><MsgId>X"
                     "</MsgId></GrpHdr></pain.008.001.01></Document>",
                     "Die verwendete Pain-Version (pain.008.001.01) ist seit dem 31.10.2009 nicht "
                     "mehr aktuell."},
        TRefusedCase{"UnsupportedVersion", "hbci4java_pain-parse-00100202.xml", "",
                     "pain.001.002.02"},
        TRefusedCase{"NoOrders", "hbci4java_pain-parse-00100303.xml", "",
                     "In der SEPA-Datei wurden keine Aufträge gefunden."},
        TRefusedCase{"EmptyFile", "", "", "kein XML-Element"},
        TRefusedCase{"NotXML", "", "\x01\x02\xff\xfe binary", "SEPA-Datei"},
        TRefusedCase{"OtherXML", "", "<?xml version=\"1.0\"?><Liste><Eintrag/></Liste>",
                     "Keine SEPA-Datei"}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// A transfer whose first order carries a purpose code.
QByteArray TransferWithPurposeCode(const char* pCode)
{
    QByteArray text = ReadSample(QStringLiteral("sepaking_pain.001.001.03.xml"));
    // The first <RmtInf> lies in the first order, so the code is inserted just before it and only
    // that order gets a purpose code.
    const qsizetype at = text.indexOf("<RmtInf>");
    text.insert(at, QByteArray("<Purp><Cd>") + pCode + "</Cd></Purp>");
    return text;
}

TEST_F(SEPAXMLImporterTest, SalaryCodeMakesASalaryAndAnUnknownCodeSkipsTheOrderWith203)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.001.001.03.xml"));
    // SALA turns the first order into a salary (53000); the second stays a transfer (51000).
    ASSERT_TRUE(Import(WriteFile(QStringLiteral("salary.xml"), TransferWithPurposeCode("SALA"))));
    QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(2, bookings.size());
    EXPECT_EQ("53000", bookings[0].fKey);
    EXPECT_EQ("51000", bookings[1].fKey);
    EXPECT_EQ(0, TExitCode::Get());

    // The second import adds to the first import's bookings, so three in all. The GDDS order is
    // skipped and only the other creditor's is stored, with exit code 203 although the import
    // still succeeds.
    ASSERT_TRUE(Import(WriteFile(QStringLiteral("other.xml"), TransferWithPurposeCode("GDDS"))));
    bookings = Bookings();
    ASSERT_EQ(3, bookings.size());
    EXPECT_EQ("Other Creditor Name", bookings[2].fName);
    EXPECT_EQ(203, TExitCode::Get());
}

// A payment as the booking processor leaves it for the writer.
class TPayment : public TTestBooking
{
public:
    // A 10.00 payment (1000 cents) with an empty end-to-end id and a fixed purpose text.
    TPayment(TBookingType pType, std::shared_ptr<IAccountData> pPayee)
        : TTestBooking(pType, bkBooking, Currency::FromCents(1000), nullptr, std::move(pPayee),
                       nullptr, {})
    {
        fEndToEndId.clear();
        fPurposeSEPA = QStringLiteral("Lohn Dezember");
    }
};

// What the writer gives salary and capital-forming payments is read back as what they were.
TEST_F(SEPAXMLImporterTest, WrittenSalaryAndCapitalFormingPaymentsReadBackAsSuch)
{
    // The account writes pain.001.001.03 and is told that every standard is supported.
    fOwnAccount->SetPAINVersion(ss00100103);
    fOwnAccount->SetSupportedPAINVersions(TSEPAStandards::All());
    TDatasetIDList invalid;
    TSEPAStreamFile file(fOwnAccount, 3);
    // The writer is given a list to collect the ids of orders it cannot take.
    file.SetInvalidIDList(&invalid);
    file.SetPath(TTestEnvironment::Home() + QStringLiteral("/gehalt.xml"));
    file.Start();
    const auto payee = std::make_shared<TTestAccount>(
        QStringLiteral("Mitglied"), QStringLiteral("DE02120300000000202051"),
        QStringLiteral("BYLADEM1001"), QString(), QString(), QString(), true, false);
    // One order of each type in this order, so the bookings come back as salary, transfer and
    // capital-forming.
    for (const TBookingType type : {btSalary, btTransfer, btCapitalForming})
        file.NextOrder(TPayment(type, payee));
    file.Finish();

    ASSERT_TRUE(Import(file.Path())) << fErrorMessage.toStdString();
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(3, bookings.size());
    EXPECT_EQ("53000", bookings[0].fKey);
    EXPECT_EQ("51000", bookings[1].fKey);
    // Only the 5400 prefix of the capital-forming key is checked.
    EXPECT_TRUE(bookings[2].fKey.startsWith("5400")) << bookings[2].fKey.toStdString();
}

// A payee who asks for a structured reference (an invoice number, an RF reference) finds it in
// the purpose; the booking is not left without one.
TEST_F(SEPAXMLImporterTest, StructuredCreditorReferenceBecomesThePurpose)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.001.001.03.xml"));
    QByteArray text = ReadSample(QStringLiteral("sepaking_pain.001.001.03.xml"));
    // The unstructured purpose is swapped for a structured creditor reference of type SCOR, so
    // each order carries no text of its own.
    text.replace("<Ustrd>Unstructured Remittance Information</Ustrd>",
                 "<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>"
                 "<Ref>RF18539007547034</Ref></CdtrRefInf></Strd>");
    QMap<QString, bool> purposeMissing;
    // The fifth argument receives the import's fault list. The callback records, for each row,
    // whether the purpose was reported missing.
    TImportStarter starter(Settings(ftSEPA, WriteFile(QStringLiteral("referenz.xml"), text)), {},
                           {}, {}, [&purposeMissing](const TImportErrors& pErrors) {
                               for (const TImportErrors::TEntry& entry : pErrors)
                                   purposeMissing.insert(QString::number(entry.Row),
                                                         entry.Errors.Contains(dePurposeMissing));
                           });
    ASSERT_TRUE(starter.StartImport());
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(2, bookings.size());
    EXPECT_EQ("RF18539007547034", bookings[0].fPurpose1);
    EXPECT_EQ("RF18539007547034", bookings[1].fPurpose1);
    // Both rows are listed, and neither is flagged for a missing purpose.
    EXPECT_EQ((QMap<QString, bool>{{"1", false}, {"2", false}}), purposeMissing);
}

// A mandate's date of signature that is no ISO date refuses the file, instead of a mandate
// stored without its date.
class SEPAMandateDate : public SEPAXMLImporterTest,
                        public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SEPAMandateDate, ThatIsNoISODateRefusesTheFile)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    QByteArray text = ReadSample(QStringLiteral("sepaking_pain.008.003.02.xml"));
    // The sample's date of signature is replaced by the parameter, which is an impossible month, a
    // German form, a one-digit day or a word.
    text.replace("<DtOfSgntr>2010-11-20</DtOfSgntr>",
                 QByteArray("<DtOfSgntr>") + GetParam() + "</DtOfSgntr>");
    TLogCapture log;
    EXPECT_FALSE(Import(WriteFile(QStringLiteral("mandatsdatum.xml"), text)));
    // The message quotes the rejected text.
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("Die Datei enthält ein falsches Datumsformat \"%1\"").arg(GetParam())))
        << log.Text().toStdString();
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
}

// Cases are named by index, because gtest test names allow only letters, digits and underscores,
// and the parameters hold dots and dashes.
INSTANTIATE_TEST_SUITE_P(Dates, SEPAMandateDate,
                         ::testing::Values("2010-13-20", "20.11.2010", "2010-11-2", "unbekannt"),
                         [](const ::testing::TestParamInfo<const char*>& pInfo) {
                             return std::to_string(pInfo.index);
                         });

TEST_F(SEPAXMLImporterTest, DebitFileIntoAnAccountWithoutDebitsEndsWith303)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    UseAccount(QStringLiteral("Ohne Lastschriften"));
    // The account cannot take debits, so the import fails with exit code 303 and stores nothing.
    EXPECT_FALSE(Import(SamplePath("sepaking_pain.008.003.02.xml")));
    EXPECT_EQ(303, TExitCode::Get());
    EXPECT_TRUE(fErrorMessage.startsWith(
        "Das ausgewählte Konto ist nicht für Lastschriften eingerichtet."));
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
}

TEST_F(SEPAXMLImporterTest, AccountFromTheFileIsCreatedOnceAndReused)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    const QString path = SamplePath("sepaking_pain.008.003.02.xml");
    // The second import must find the account made by the first instead of creating another.
    ASSERT_TRUE(Import(path, true));
    ASSERT_TRUE(Import(path, true));

    int withTheFilesIBAN = 0;
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
        withTheFilesIBAN += account->GetIBAN() == "DE87200500001234567890";
    EXPECT_EQ(1, withTheFilesIBAN);
    // The account created from the file is named after the file's creditor and takes its IBAN and
    // creditor id.
    const auto created = TStorageDB::GetInstance()->SelectAccountByName("Creditor Name");
    EXPECT_EQ("DE87200500001234567890", created->GetIBAN());
    EXPECT_EQ(2, created->GetDebitType());
    EXPECT_EQ("DE00ZZZ00099999999", created->GetCreditorID());
    // The created account carries this fixed text as its creditor address.
    EXPECT_EQ("BITTE ADRESSE EINTRAGEN", created->GetCreditorAddress());
    const QList<TStoredBooking> bookings = Bookings();
    // Two payments times two imports, all booked to the account from the file.
    ASSERT_EQ(4, bookings.size());
    for (const TStoredBooking& booking : bookings)
        EXPECT_EQ("Creditor Name", booking.fAccount);
}

TEST_F(SEPAXMLImporterTest, FailurePartWayLeavesTheDatabaseAsBefore)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    int steps = 0;
    // The third argument runs at each step. It throws on the second call, so the failure comes
    // after work has begun.
    TImportStarter starter(Settings(ftSEPA, SamplePath("sepaking_pain.008.003.02.xml")), {},
                           [&steps] {
                               if (++steps == 2)
                                   throw EQuorException(QStringLiteral("Datenträger voll"));
                           });
    // The exception passes out of StartImport, and the counts below show that nothing done before
    // it was kept.
    EXPECT_THROW(starter.StartImport(), EQuorException);
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    EXPECT_EQ(0, Count(QStringLiteral("Mandates")));
}

// A debit file written with one block per date has several blocks of one sequence type: every
// block types the mandates of its own debits and gives them its own date.
TEST_F(SEPAXMLImporterTest, EveryBlockTypesItsMandatesAndDatesItsDebits)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.008.003.02.xml"));
    const QByteArray sample = ReadSample(QStringLiteral("sepaking_pain.008.003.02.xml"));
    const qsizetype start = sample.indexOf("<PmtInf>");
    // end points just past "</PmtInf>", so the cut covers the first block whole, closing tag
    // included.
    const qsizetype end = sample.indexOf("</PmtInf>") + qsizetype(strlen("</PmtInf>"));
    const QByteArray first = sample.mid(start, end - start);
    // A copy of the first block with its own sequence, date and mandates.
    const auto block = [&first](const char* pSequence, const char* pDate, const char* pSuffix) {
        QByteArray copy = first;
        copy.replace("<SeqTp>FRST</SeqTp>", QByteArray("<SeqTp>") + pSequence + "</SeqTp>");
        copy.replace("<ReqdColltnDt>2010-12-03<", QByteArray("<ReqdColltnDt>") + pDate + '<');
        copy.replace("<PmtInfId>Payment-ID<", QByteArray("<PmtInfId>Payment-ID") + pSuffix + '<');
        copy.replace("<MndtId>Mandate-Id<", QByteArray("<MndtId>Mandate-Id") + pSuffix + '<');
        copy.replace("<MndtId>Other-Mandate-Id<",
                     QByteArray("<MndtId>Other-Mandate-Id") + pSuffix + '<');
        return copy;
    };
    QByteArray text = sample;
    // Four copies follow the first block, giving 2 + 4 × 2 = 10 orders.
    text.insert(end, block("RCUR", "2010-12-10", "-2") + block("RCUR", "2010-12-17", "-3") +
                         block("FNAL", "2010-12-17", "-4") + block("OOFF", "2010-12-24", "-5"));
    // The header's count is raised from 2 to 10. The 20 is the length of "<NbOfTxs>2</NbOfTxs>".
    text.replace(text.indexOf("<NbOfTxs>2</NbOfTxs>"), 20, "<NbOfTxs>10</NbOfTxs>");

    // Reference -> mandate type, date and whether the type was left unknown.
    QMap<QString, QString> read;
    TImportStarter starter(
        Settings(ftSEPA, WriteFile(QStringLiteral("fuenf-bloecke.xml"), text)), {}, {}, {},
        [&read](const TImportErrors& pErrors) {
            // The expected map has ten keys, so every booking must appear in the list that reaches
            // this callback.
            for (const TImportErrors::TEntry& entry : pErrors)
            {
                // Each entry's Data holds the booking, which gives the mandate and the execution
                // date.
                const auto booking = std::dynamic_pointer_cast<IBookingData>(entry.Data);
                read.insert(
                    booking->GetMandate()->GetReference(),
                    QStringLiteral("%1 %2 %3")
                        .arg(int(booking->GetMandate()->GetMandateType()))
                        .arg(DateTimeToQDate(booking->GetExecutionDate()).toString(Qt::ISODate))
                        .arg(entry.Errors.Contains(deMandateTypeNotRecognized)));
            }
        });
    ASSERT_TRUE(starter.StartImport());
    // The expected form is "type date 0", where the trailing 0 means the mandate type was
    // recognized.
    const auto expected = [](TMandateType pType, const char* pDate) {
        return QStringLiteral("%1 %2 0").arg(int(pType)).arg(QLatin1String(pDate));
    };
    // The account writes a version that knows first debits.
    const TMandateType firstType = fOwnAccount->GetPAINVersion() < 3 ? mtFirst : mtRecurrent;
    // Each block's own sequence type and date reach exactly its two mandates.
    EXPECT_EQ((QMap<QString, QString>{{"Mandate-Id", expected(firstType, "2010-12-03")},
                                      {"Other-Mandate-Id", expected(firstType, "2010-12-03")},
                                      {"Mandate-Id-2", expected(mtRecurrent, "2010-12-10")},
                                      {"Other-Mandate-Id-2", expected(mtRecurrent, "2010-12-10")},
                                      {"Mandate-Id-3", expected(mtRecurrent, "2010-12-17")},
                                      {"Other-Mandate-Id-3", expected(mtRecurrent, "2010-12-17")},
                                      {"Mandate-Id-4", expected(mtFinal, "2010-12-17")},
                                      {"Other-Mandate-Id-4", expected(mtFinal, "2010-12-17")},
                                      {"Mandate-Id-5", expected(mtOneOff, "2010-12-24")},
                                      {"Other-Mandate-Id-5", expected(mtOneOff, "2010-12-24")}}),
              read);
    EXPECT_EQ(10, Bookings().size());
}

// What a SEPA file holds beyond a booking's fields: what a booking can hold is kept (a block of
// salaries makes salaries), the rest is named once for the file, with the orders it concerns.
struct TDroppedCase
{
    const char* fName;
    const char* fSample;
    // Replaced in the sample, once or everywhere.
    const char* fFrom;
    const char* fTo;
    // True replaces every occurrence, which reaches both orders; false replaces the first only.
    bool fEverywhere;
    // The payment key of every stored booking.
    QStringList fKeys;
    // What the import's messages must name; empty when they name nothing of the file.
    const char* fNamed;
};

class SEPADropped : public SEPAXMLImporterTest, public ::testing::WithParamInterface<TDroppedCase>
{
};

TEST_P(SEPADropped, KeepsWhatBookingsHoldAndNamesTheRestOnce)
{
    const TDroppedCase& tc = GetParam();
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/") + tc.fSample);
    QByteArray text = ReadSample(QString::fromLatin1(tc.fSample));
    // Without the search text the edit would do nothing, and the case would test the untouched
    // sample.
    ASSERT_TRUE(text.contains(tc.fFrom));
    if (tc.fEverywhere)
        text.replace(tc.fFrom, tc.fTo);
    else
        text.replace(text.indexOf(tc.fFrom), qsizetype(strlen(tc.fFrom)), tc.fTo);
    TLogCapture log;
    // The log is printed when the import fails.
    ASSERT_TRUE(Import(WriteFile(QStringLiteral("angaben.xml"), text))) << log.Text().toStdString();
    QStringList keys;
    for (const TStoredBooking& booking : Bookings())
        keys << booking.fKey;
    EXPECT_EQ(tc.fKeys, keys);
    EXPECT_EQ(0, TExitCode::Get());
    // The phrase that introduces the items named. When anything is named it must appear exactly
    // once, so all items share one message for the file.
    const QString named = QStringLiteral("können Buchungen nicht aufnehmen");
    // With nothing to name, the phrase must not appear at all.
    if (*tc.fNamed)
    {
        EXPECT_EQ(1, log.Text().count(named)) << log.Text().toStdString();
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(tc.fNamed))) << log.Text().toStdString();
    }
    else
        EXPECT_FALSE(log.Text().contains(named)) << log.Text().toStdString();
}

#define TRANSFERS "sepaking_pain.001.001.03.xml"
#define DEBITS "sepaking_pain.008.003.02.xml"
// Matches the sample's line breaks and indentation byte for byte, since the replacement is exact.
#define SERVICE_LEVEL "<SvcLvl>\n          <Cd>SEPA</Cd>\n        </SvcLvl>"
#define REMITTANCE "<Ustrd>Unstructured Remittance Information</Ustrd>"
// PlainTransfers and UltimateDebtorsOfDebits replace a text with itself. The first is a baseline
// with nothing named; in the second, what is named comes from the sample as it stands. An item put
// into one order is counted as "1 Auftrag", and one put into both orders or into the block as "2
// Aufträge".
INSTANTIATE_TEST_SUITE_P(
    Files, SEPADropped,
    ::testing::Values(
        TDroppedCase{"PlainTransfers",
                     TRANSFERS,
                     "<BtchBookg>true",
                     "<BtchBookg>true",
                     false,
                     {"51000", "51000"},
                     ""},
        TDroppedCase{"SalaryBlock",
                     TRANSFERS,
                     SERVICE_LEVEL,
                     SERVICE_LEVEL "<CtgyPurp><Cd>SALA</Cd></CtgyPurp>",
                     false,
                     {"53000", "53000"},
                     ""},
        TDroppedCase{"OtherCategoryOfBlock",
                     TRANSFERS,
                     SERVICE_LEVEL,
                     SERVICE_LEVEL "<CtgyPurp><Cd>SUPP</Cd></CtgyPurp>",
                     false,
                     {"51000", "51000"},
                     "Kategorie des Zahlungsblocks <CtgyPurp> \"SUPP\" (2 Aufträge)"},
        TDroppedCase{"SingleBookingsWanted",
                     TRANSFERS,
                     "<BtchBookg>true",
                     "<BtchBookg>false",
                     false,
                     {"51000", "51000"},
                     "Einzelbuchung <BtchBookg>false</BtchBookg> (beim Export \"Kein Sammler\" "
                     "wählen) (2 Aufträge)"},
        TDroppedCase{"UltimateDebtorOfBlock",
                     TRANSFERS,
                     "<DbtrAcct>",
                     "<UltmtDbtr><Nm>Verein e.V.</Nm></UltmtDbtr><DbtrAcct>",
                     false,
                     {"51000", "51000"},
                     "abweichender Auftraggeber <UltmtDbtr> (2 Aufträge)"},
        TDroppedCase{"UltimateCreditorOfOneTransfer",
                     TRANSFERS,
                     "<CdtrAcct>",
                     "<UltmtCdtr><Nm>Vermieter GmbH</Nm></UltmtCdtr><CdtrAcct>",
                     false,
                     {"51000", "51000"},
                     "abweichender Zahlungsempfänger <UltmtCdtr> (1 Auftrag)"},
        TDroppedCase{"UltimateDebtorsOfDebits",
                     DEBITS,
                     "<DbtrAgt>",
                     "<DbtrAgt>",
                     false,
                     {"05000", "05000"},
                     "abweichender Zahlungspflichtiger <UltmtDbtr> (2 Aufträge)"},
        TDroppedCase{"PurposeCodeOfDebits",
                     DEBITS,
                     "<RmtInf>",
                     "<Purp><Cd>INSU</Cd></Purp><RmtInf>",
                     true,
                     {"05000", "05000"},
                     "Zweck der Lastschrift <Purp> \"INSU\" (2 Aufträge)"},
        TDroppedCase{"StructuredBesideUnstructured",
                     TRANSFERS,
                     REMITTANCE,
                     REMITTANCE "<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>"
                                "<Ref>RF18539007547034</Ref></CdtrRefInf></Strd>",
                     false,
                     {"51000", "51000"},
                     "strukturierter Verwendungszweck <Strd> neben dem Text <Ustrd> (1 Auftrag)"},
        TDroppedCase{"StructuredDocumentReference",
                     TRANSFERS,
                     REMITTANCE,
                     "<Strd><RfrdDocInf><Nb>RE-2026-0815</Nb></RfrdDocInf></Strd>",
                     false,
                     {"51000", "51000"},
                     "Verwendungszweck mit Elementen <RmtInf/Strd/RfrdDocInf/Nb>"},
        TDroppedCase{"PurposeWithElements",
                     TRANSFERS,
                     REMITTANCE,
                     "<Ustrd>Rechnung <Nr>4711</Nr></Ustrd>",
                     true,
                     {"51000", "51000"},
                     "Verwendungszweck mit Elementen <RmtInf/Ustrd/Nr>"}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });
#undef TRANSFERS
#undef DEBITS
#undef SERVICE_LEVEL
#undef REMITTANCE

// A value longer than any order holds is refused before the document is read, so it is never
// held whole.
TEST_F(SEPAXMLImporterTest, ValueLongerThanAnyOrderHoldsIsRefusedUnread)
{
    // The 70000-character message id is longer than the 65536 the refusal names.
    const QString path = WriteFile(
        QStringLiteral("zweck.xml"),
        "<?xml version=\"1.0\"?><Document "
        "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn><GrpHdr>"
        "<MsgId>" +
            QByteArray(70000, 'x') +
            "</MsgId></GrpHdr></CstmrCdtTrfInitn></Document>");
    TSEPAXMLImporter importer(Settings(ftSEPA, path));
    try
    {
        importer.Prepare();
        // Reached only when Prepare returns, which counts as a failure.
        FAIL() << "a value of 70,000 characters was read";
    }
    catch (const EImportException& e)
    {
        // The refusal names the limit and the file.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("mehr als 65.536 Zeichen")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
}

TEST_F(SEPAXMLImporterTest, FileTooLargeForMemoryIsRefusedUnread)
{
    // Sparse: two gigabytes that take no room on the disk.
    const QString path = WriteFile(QStringLiteral("riesig.xml"), "<?xml version=\"1.0\"?>");
    QFile file(path);
    // qint64 keeps 2 × 1024³ = 2147483648 bytes from overflowing int.
    ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024));
    TSEPAXMLImporter importer(Settings(ftSEPA, path));
    try
    {
        importer.Prepare();
        FAIL() << "a file of 2 GB was read";
    }
    catch (const EImportException& e)
    {
        // The size alone leads to the refusal.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zu groß"))) << e.Message().toStdString();
    }
}
