/*
 * Tests how TSmartBookingData.FillRawData turns an own account, a counter account, amount, date,
 * purpose, booking type, mandate and end-to-end id into checked booking values and a set of
 * errors. The fixture builds a creditor account with cOwnIBAN and cCreditorID and a counter
 * account with cOtherIBAN. FromText fills a booking through the text-purpose overload and
 * FromLines through the line-purpose overload. Table-driven suites cover amounts, dates and
 * end-to-end ids, debit lead times, splitting a purpose into upper-case DTA lines of at most 27
 * characters and a SEPA text of at most 140, and how stored lines read back.
 */
#include "payments/records/TSmartBookingData.h"

#include "payments/records/TDullMandateData.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const QString cOwnIBAN = QStringLiteral("DE89370400440532013000");
const QString cOtherIBAN = QStringLiteral("DE02120300000000202051");
const QString cCreditorID = QStringLiteral("DE98ZZZ09999999999");

// Shared by all booking tests. SetUp rebuilds fOwn with debit type 2 and a fresh counter account
// before each test, so a test may change them without affecting the next one.
class SmartBookingData : public RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        fOwn = OwnAccount(2);
        fOther = std::make_shared<TSmartAccountData>();
        // The counter account has no creditor ID. MandateMustBelongToBothAccounts expects a
        // mandate to match only when its debitor IBAN is this account's IBAN.
        fOther->FillRawData(cOtherIBAN, "", "Max Mustermann", true, false);
    }

    // The debit type is the value the lead-time rows vary: 2 in the fixture, and 1 to 4 or
    // cNoDebitType in the table.
    static std::shared_ptr<TSmartCreditorAccountData> OwnAccount(TDebitType pDebitType)
    {
        auto own = std::make_shared<TSmartCreditorAccountData>();
        own->FillRawData(cOwnIBAN, "", pDebitType, cCreditorID, "Verein e.V.", true);
        return own;
    }

    // By default the mandate matches the fixture accounts: the debitor is the counter IBAN and the
    // creditor ID is the own one. The reference is fixed because no test varies it.
    static std::shared_ptr<TDullMandateData> Mandate(TMandateType pType,
                                                     const QString& pIBAN = cOtherIBAN,
                                                     const QString& pCreditorID = cCreditorID)
    {
        auto mandate = std::make_shared<TDullMandateData>();
        mandate->SetReference("MANDAT-1");
        mandate->SetDebitorIBAN(pIBAN);
        mandate->SetCreditorID(pCreditorID);
        mandate->SetMandateType(pType);
        return mandate;
    }

    // A booking from text with a text purpose.
    TSmartBookingData FromText(const QString& pAmount, const QString& pDate,
                               const QString& pPurpose, TBookingType pType = btTransfer,
                               const QString& pEndToEndId = "RE-1")
    {
        TSmartBookingData booking;
        // The empty QStringList means no DTA lines are supplied. The lines are then derived from
        // the text, which sets GetRawDataWasSEPA.
        booking.FillRawData(fOwn, fOther, pAmount, pDate, pPurpose, pType, nullptr, pEndToEndId,
                            true, QStringList());
        return booking;
    }

    // A booking from purpose lines.
    TSmartBookingData FromLines(const QStringList& pLines, bool pResolveVars = true)
    {
        TSmartBookingData booking;
        // Amount and date are fixed typed values, so only the lines and variable resolving vary.
        // The empty QString leaves the SEPA text to be derived from the lines.
        booking.FillRawData(fOwn, fOther, Currency::FromCents(1250), EncodeDate(2017, 4, 10),
                            pLines, btTransfer, nullptr, "RE-1", pResolveVars, QString());
        return booking;
    }

    std::shared_ptr<TSmartCreditorAccountData> fOwn;
    std::shared_ptr<TSmartAccountData> fOther;
};

// --- Amount, date and end-to-end id from text ---

struct TTextCase
{
    const char* Name;
    const char* Amount;
    const char* Date;
    TBookingType Type;
    const char* EndToEndId;
    const char* Purpose;
    Currency ExpectedAmount;
    TDateTime ExpectedDate;
    const char* ExpectedEndToEndId;
    TErrors Errors;
};

// Prints only the case name, so a gtest failure names the row instead of dumping the struct as raw
// bytes.
std::ostream& operator<<(std::ostream& pStream, const TTextCase& pCase)
{
    return pStream << pCase.Name;
}

// The execution date the text rows expect when a transfer date is a default or cannot be used. It
// also equals what /+DATE+/ resolves to in LinesResolveVariablesOrKeepThemAsGiven.
const TDateTime cToday = EncodeDate(2017, 4, 3);

// Worked limits from these rows: 12,505 rounds to 1251 cents. An empty end-to-end id becomes
// NOTPROVIDED. 01.01.1999 becomes cToday for a transfer but stays for a debit. 03.04.2117 is kept,
// while 03.04.2118 and 31.12.1897 fall back to cToday with deExecutionDateNotRecognized. A single
// umlaut in the end-to-end id is spelled out; an id of umlauts only keeps them unexpanded. Both
// report deEndToEndId.
const TTextCase cTextCases[] = {
    {"Usable",
     "12,50",
     "10.04.2017",
     btTransfer,
     "RE-1",
     "Miete",
     Currency::FromCents(1250),
     EncodeDate(2017, 4, 10),
     "RE-1",
     {}},
    {"AmountZero", "0", "10.04.2017", btTransfer, "RE-1", "Miete", Currency(),
     EncodeDate(2017, 4, 10), "RE-1", TErrors{deAmount}},
    {"AmountEmptyWithoutIdAndPurpose", "", "10.04.2017", btTransfer, "", "", Currency(),
     EncodeDate(2017, 4, 10), "NOTPROVIDED", TErrors{deAmount, dePurposeMissing, deEmpty}},
    {"AmountRoundedToCents",
     "12,505",
     "10.04.2017",
     btTransfer,
     "RE-1",
     "Miete",
     Currency::FromCents(1251),
     EncodeDate(2017, 4, 10),
     "RE-1",
     {}},
    {"TransferOnTheStandardDate",
     "1",
     "01.01.1999",
     btTransfer,
     "RE-1",
     "Miete",
     Currency::FromCents(100),
     cToday,
     "RE-1",
     {}},
    {"DebitKeepsTheStandardDate",
     "1",
     "01.01.1999",
     btDebit,
     "RE-1",
     "Miete",
     Currency::FromCents(100),
     EncodeDate(1999, 1, 1),
     "RE-1",
     {}},
    {"DateTooFarAhead", "1", "03.04.2118", btTransfer, "RE-1", "Miete", Currency::FromCents(100),
     cToday, "RE-1", TErrors{deExecutionDateNotRecognized}},
    {"DateHundredYearsAhead",
     "1",
     "03.04.2117",
     btTransfer,
     "RE-1",
     "Miete",
     Currency::FromCents(100),
     EncodeDate(2117, 4, 3),
     "RE-1",
     {}},
    {"DateBefore1898", "1", "31.12.1897", btDebit, "RE-1", "Miete", Currency::FromCents(100),
     cToday, "RE-1", TErrors{deExecutionDateNotRecognized}},
    {"DateNotADate", "1", "bald", btTransfer, "RE-1", "Miete", Currency::FromCents(100), cToday,
     "RE-1", TErrors{deExecutionDateNotRecognized}},
    {"EndToEndIdWithUmlautIsRepairedAndReported", "1", "10.04.2017", btTransfer, "Rechnung-Müller",
     "Miete", Currency::FromCents(100), EncodeDate(2017, 4, 10), "Rechnung-Mueller",
     TErrors{deEndToEndId}},
    {"EndToEndIdBeyondRepairIsMarked", "1", "10.04.2017", btTransfer,
     "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "Miete", Currency::FromCents(100),
     EncodeDate(2017, 4, 10), "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", TErrors{deEndToEndId}},
};

class SmartBookingText : public SmartBookingData, public ::testing::WithParamInterface<TTextCase>
{
};

TEST_P(SmartBookingText, Fill)
{
    const TTextCase& c = GetParam();
    const TSmartBookingData booking = FromText(c.Amount, c.Date, c.Purpose, c.Type, c.EndToEndId);
    EXPECT_EQ(booking.GetAmount(), c.ExpectedAmount);
    EXPECT_EQ(booking.GetExecutionDate(), c.ExpectedDate);
    EXPECT_EQ(booking.GetEndToEndId(), c.ExpectedEndToEndId);
    EXPECT_EQ(booking.GetErrors(), c.Errors);
    // Every fill through FillRawData yields bkBooking, whatever the row.
    EXPECT_EQ(booking.GetBookingKind(), bkBooking);
}

// The generator uses each row's Name as the test name, so names must stay unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SmartBookingText, ::testing::ValuesIn(cTextCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// --- Lead time of a debit ---

struct TLeadTimeCase
{
    const char* Name;
    TBookingType Type;
    bool WithOwnAccount;
    TDebitType DebitType;
    bool WithMandate;
    TMandateType MandateType;
    int Expected;
};

std::ostream& operator<<(std::ostream& pStream, const TLeadTimeCase& pCase)
{
    return pStream << pCase.Name;
}

// Expected lead days: transfers and salaries give 0. A debit with no own account gives 5, as does
// debit type 2 with a one-off, first or missing mandate. Type 2 with a recurrent or final mandate
// gives 2. Types 3 and 4 give 1. Type 1 and cNoDebitType give 0.
const TLeadTimeCase cLeadTimeCases[] = {
    {"Transfer", btTransfer, true, 2, true, mtFirst, 0},
    {"Salary", btSalary, true, 2, false, mtFirst, 0},
    {"DebitWithoutOwnAccount", btDebit, false, 2, false, mtFirst, 5},
    {"NoDebits", btDebit, true, cNoDebitType, true, mtFirst, 0},
    {"DTADebit", btDebit, true, 1, true, mtFirst, 0},
    {"B2B", btDebit, true, 3, true, mtFirst, 1},
    {"COR1", btDebit, true, 4, true, mtRecurrent, 1},
    {"CoreWithoutMandate", btDebit, true, 2, false, mtFirst, 5},
    {"CoreOneOff", btDebit, true, 2, true, mtOneOff, 5},
    {"CoreFirst", btDebit, true, 2, true, mtFirst, 5},
    {"CoreRecurrent", btDebit, true, 2, true, mtRecurrent, 2},
    {"CoreFinal", btDebit, true, 2, true, mtFinal, 2},
};

class SmartBookingLeadTime : public SmartBookingData,
                             public ::testing::WithParamInterface<TLeadTimeCase>
{
};

TEST_P(SmartBookingLeadTime, Days)
{
    const TLeadTimeCase& c = GetParam();
    TSmartBookingData booking;
    // A null own account and a null mandate are passed as options to reach the fallback rows.
    booking.FillRawData(c.WithOwnAccount ? OwnAccount(c.DebitType) : nullptr, fOther,
                        Currency::FromCents(100), EncodeDate(2017, 4, 10), QString("Beitrag"),
                        c.Type, c.WithMandate ? Mandate(c.MandateType) : nullptr, "RE-1", true,
                        QStringList());
    EXPECT_EQ(booking.GetLeapTime(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartBookingLeadTime, ::testing::ValuesIn(cLeadTimeCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(SmartBookingData, CoreDebitFromAnAccountWritingPain00100103LeadsOneDay)
{
    // A settings account is used so the PAIN version can be changed between two fills.
    auto own = std::make_shared<TDullSettingsaccountData>();
    own->SetDebitType(2);
    // With ss00100103, a core first debit needs 1 day instead of the 5 in the CoreFirst row.
    own->SetPAINVersion(ss00100103);
    TSmartBookingData booking;
    booking.FillRawData(own, fOther, Currency::FromCents(100), EncodeDate(2017, 4, 10),
                        QString("Beitrag"), btDebit, Mandate(mtFirst), "RE-1", true, QStringList());
    EXPECT_EQ(booking.GetLeapTime(), 1);
    // The same booking is refilled. FillRawData replaces the earlier result, and ss00100303 gives
    // 5 days again.
    own->SetPAINVersion(ss00100303);
    booking.FillRawData(own, fOther, Currency::FromCents(100), EncodeDate(2017, 4, 10),
                        QString("Beitrag"), btDebit, Mandate(mtFirst), "RE-1", true, QStringList());
    EXPECT_EQ(booking.GetLeapTime(), 5);
}

// --- Mandate check ---

TEST_F(SmartBookingData, MandateMustBelongToBothAccounts)
{
    // Fills a debit and reports only whether deMandateMismatch was raised, so other errors cannot
    // disturb the checks.
    auto fill = [this](const std::shared_ptr<TSmartCreditorAccountData>& pOwn,
                       const std::shared_ptr<IMandateData>& pMandate) {
        TSmartBookingData booking;
        booking.FillRawData(pOwn, fOther, Currency::FromCents(100), EncodeDate(2017, 4, 10),
                            QString("Beitrag"), btDebit, pMandate, "RE-1", true, QStringList());
        return booking.GetErrors().Contains(deMandateMismatch);
    };
    // A match needs the debitor IBAN to equal the counter account and the creditor ID to equal the
    // own one.
    EXPECT_FALSE(fill(fOwn, Mandate(mtRecurrent)));
    // A lower-case IBAN and creditor ID still match, so the comparison ignores letter case.
    EXPECT_FALSE(fill(fOwn, Mandate(mtRecurrent, cOtherIBAN.toLower(), cCreditorID.toLower())));
    // Each of these counts as a mismatch: a debitor IBAN of the own account, a foreign creditor
    // ID, or no own account.
    EXPECT_TRUE(fill(fOwn, Mandate(mtRecurrent, cOwnIBAN)));
    EXPECT_TRUE(fill(fOwn, Mandate(mtRecurrent, cOtherIBAN, "AT61ZZZ01234567890")));
    EXPECT_TRUE(fill(nullptr, Mandate(mtRecurrent)));
}

// --- Purpose from one text ---

struct TPurposeTextCase
{
    const char* Name;
    const char* Purpose;
    QStringList ExpectedLines;
    const char* ExpectedSEPA;
    TErrors Errors;
};

std::ostream& operator<<(std::ostream& pStream, const TPurposeTextCase& pCase)
{
    return pStream << pCase.Name;
}

// The upper-case DTA lines keep umlauts but drop < > and signs outside both sets. The SEPA text
// spells umlauts out, turns < > into ( ) and drops other signs. The 60-digit row splits hard every
// 27 characters. An empty text still gives one empty DTA line.
const TPurposeTextCase cPurposeTextCases[] = {
    {"ShortText", "Miete April", {"MIETE APRIL"}, "Miete April", {}},
    {"SixtyCharactersWithoutBlanks",
     "123456789012345678901234567890123456789012345678901234567890",
     {"123456789012345678901234567", "890123456789012345678901234", "567890"},
     "123456789012345678901234567890123456789012345678901234567890",
     {}},
    {"LinesEndAtTheLastBlankBeforeThe28thCharacter",
     "Rechnung 4711 vom 03.04.2017 fuer Lieferung Nummer 12",
     {"RECHNUNG 4711 VOM", "03.04.2017 FUER LIEFERUNG", "NUMMER 12"},
     "Rechnung 4711 vom 03.04.2017 fuer Lieferung Nummer 12",
     {}},
    {"BlankRightAfterTheFullLine",
     "123456789012345678901234567 Rest",
     {"123456789012345678901234567", "REST"},
     "123456789012345678901234567 Rest",
     {}},
    {"Umlauts", "Beitrag Jürgen", {"BEITRAG JÜRGEN"}, "Beitrag Juergen", {}},
    {"SignsTheSEPASetSpells",
     "Beitrag <2017>",
     {"BEITRAG 2017"},
     "Beitrag (2017)",
     TErrors{dePurposeDTAAltered}},
    {"CharactersOutsideBothSets",
     "Beitrag♥ 2017",
     {"BEITRAG 2017"},
     "Beitrag 2017",
     TErrors{dePurposeDTAAltered, dePurposeSEPAAltered}},
    {"Empty", "", {""}, "", TErrors{dePurposeMissing}},
};

class SmartBookingPurposeText : public SmartBookingData,
                                public ::testing::WithParamInterface<TPurposeTextCase>
{
};

TEST_P(SmartBookingPurposeText, Build)
{
    const TPurposeTextCase& c = GetParam();
    const TSmartBookingData booking = FromText("12,50", "10.04.2017", c.Purpose);
    EXPECT_EQ(booking.GetPurposeDTA(), c.ExpectedLines);
    EXPECT_EQ(booking.GetPurposeSEPA(), c.ExpectedSEPA);
    EXPECT_EQ(booking.GetErrors(), c.Errors);
    // Deriving the lines from the text marks the raw data as SEPA, not DTA.
    EXPECT_TRUE(booking.GetRawDataWasSEPA());
    EXPECT_FALSE(booking.GetRawDataWasDTA());
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartBookingPurposeText, ::testing::ValuesIn(cPurposeTextCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(SmartBookingData, PurposeTextLongerThanSEPAAllowsIsCutAndReported)
{
    // 30 times "Wort " is 150 characters. The SEPA text keeps the first 140 and is trimmed of its
    // trailing blank.
    const QString text = QString("Wort ").repeated(30);
    const TSmartBookingData booking = FromText("1", "10.04.2017", text);
    EXPECT_EQ(booking.GetPurposeSEPA(), text.left(140).trimmed());
    EXPECT_EQ(booking.GetErrors(), TErrors{dePurposeSEPAAltered});
    // The text road puts no limit on the number of lines; every word is kept.
    EXPECT_EQ(booking.GetPurposeDTA().join(' ').split(' ').size(), 30);
}

TEST_F(SmartBookingData, BothPurposeFormsGivenAreTakenUnchecked)
{
    TSmartBookingData booking;
    // When both the SEPA text and the DTA lines are supplied, neither is checked or converted. The
    // <> signs stay, and no errors or raw-data flags are set.
    booking.FillRawData(fOwn, fOther, Currency::FromCents(100), EncodeDate(2017, 4, 10),
                        QString("frei <Text>"), btTransfer, nullptr, "RE-1", true,
                        QStringList{"freie zeile <1>"});
    EXPECT_EQ(booking.GetPurposeSEPA(), "frei <Text>");
    EXPECT_EQ(booking.GetPurposeDTA(), QStringList{"freie zeile <1>"});
    EXPECT_TRUE(booking.GetErrors().IsEmpty());
    EXPECT_FALSE(booking.GetRawDataWasSEPA());
    EXPECT_FALSE(booking.GetRawDataWasDTA());

    // The other overload, with lines first and the SEPA text last, behaves the same way.
    booking.FillRawData(fOwn, fOther, Currency::FromCents(100), EncodeDate(2017, 4, 10),
                        QStringList{"zeile"}, btTransfer, nullptr, "RE-1", true,
                        QString("SEPA <Text>"));
    EXPECT_EQ(booking.GetPurposeSEPA(), "SEPA <Text>");
    EXPECT_EQ(booking.GetPurposeDTA(), QStringList{"zeile"});
}

// --- Purpose from lines ---

TEST_F(SmartBookingData, LongLinesAreCutAtBlanksAndJoined)
{
    // The 38-character first line is cut at a blank into two lines. The empty line is dropped, and
    // the SEPA text joins the remaining words with single blanks.
    const TSmartBookingData booking =
        FromLines({"Rechnung 4711 vom 03.04.2017 Lieferung", "", "Danke"});
    EXPECT_EQ(booking.GetPurposeDTA(),
              (QStringList{"RECHNUNG 4711 VOM", "03.04.2017 LIEFERUNG", "DANKE"}));
    EXPECT_EQ(booking.GetPurposeSEPA(), "Rechnung 4711 vom 03.04.2017 Lieferung Danke");
    EXPECT_TRUE(booking.GetErrors().IsEmpty());
    // Deriving the SEPA text from lines marks the raw data as DTA.
    EXPECT_TRUE(booking.GetRawDataWasDTA());
    EXPECT_FALSE(booking.GetRawDataWasSEPA());
}

// A purpose is stored as its DTA lines and read back from them for every file, so what a file
// carries is what the lines give when joined again.
struct TStoredPurposeCase
{
    const char* Name;
    // An imported purpose, or the lines of the editor.
    QStringList Given;
    // Lines the editor path stores: upper case with umlauts kept, cut at the last blank within 27
    // characters, or hard at 27 when a word has no blank.
    QStringList StoredLines;
    // The SEPA text got by refilling from StoredLines. Umlauts are spelled out and lines are
    // joined with a blank, except that a word cut at 27 characters is joined back whole.
    const char* ReadBack;
};

std::ostream& operator<<(std::ostream& pStream, const TStoredPurposeCase& pCase)
{
    return pStream << pCase.Name;
}

const TStoredPurposeCase cStoredPurposeCases[] = {
    {"NumberStaysWhole",
     {"Mitgliedsbeitrag 2025 Nr. 100"},
     {"MITGLIEDSBEITRAG 2025 NR.", "100"},
     "MITGLIEDSBEITRAG 2025 NR. 100"},
    {"UmlautWordStaysWholeAndInCapitals",
     {"Lieferung Nr. 4711 Bürobedarf"},
     {"LIEFERUNG NR. 4711", "BÜROBEDARF"},
     "LIEFERUNG NR. 4711 BUEROBEDARF"},
    {"WordLongerThanALineGoesOnWithoutABlank",
     {"Beitragsrückerstattungsantragsformular 2025"},
     {"BEITRAGSRÜCKERSTATTUNGSANTR", "AGSFORMULAR 2025"},
     "BEITRAGSRUECKERSTATTUNGSANTRAGSFORMULAR 2025"},
    {"EditorLinesEndingAtAWord",
     {"Spende fuer die", "Jugendabteilung"},
     {"SPENDE FUER DIE", "JUGENDABTEILUNG"},
     "SPENDE FUER DIE JUGENDABTEILUNG"},
};

class SmartBookingStoredPurpose : public SmartBookingData,
                                  public ::testing::WithParamInterface<TStoredPurposeCase>
{
};

TEST_P(SmartBookingStoredPurpose, ReadsBackWithWordsWhole)
{
    const TStoredPurposeCase& c = GetParam();
    // Resolving is off, so the lines are taken as given.
    const TSmartBookingData given = FromLines(c.Given, false);
    EXPECT_EQ(given.GetPurposeDTA(), c.StoredLines);
    // One text cuts as the lines do.
    EXPECT_EQ(FromText("1", "10.04.2017", c.Given.join(u' ')).GetPurposeDTA(), c.StoredLines);
    // Refilling from the stored lines models reading them back for a file.
    const TSmartBookingData stored = FromLines(c.StoredLines, false);
    EXPECT_EQ(stored.GetPurposeSEPA(), c.ReadBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartBookingStoredPurpose,
                         ::testing::ValuesIn(cStoredPurposeCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(SmartBookingData, SixteenLinesGiveFourteenDTALines)
{
    QStringList lines;
    for (int i = 1; i <= 16; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    const TSmartBookingData booking = FromLines(lines);
    ASSERT_EQ(booking.GetPurposeDTA().size(), 14);
    EXPECT_EQ(booking.GetPurposeDTA().last(), "ZEILE 14");
    // The SEPA text takes the 15th line; the 16th is lost there too, and that is reported.
    EXPECT_TRUE(booking.GetPurposeSEPA().endsWith("Zeile 14 Zeile 15"));
    EXPECT_EQ(booking.GetErrors(), (TErrors{dePurposeDTAAltered, dePurposeSEPAAltered}));
}

TEST_F(SmartBookingData, FifteenLinesKeepTheLastOneInTheSEPAText)
{
    QStringList lines;
    for (int i = 1; i <= 15; ++i)
        lines << QStringLiteral("Z%1").arg(i);
    const TSmartBookingData booking = FromLines(lines);
    // With 15 lines only DTA loses a line. The SEPA text holds all 15, so only dePurposeDTAAltered
    // is raised.
    EXPECT_EQ(booking.GetPurposeDTA().size(), 14);
    EXPECT_TRUE(booking.GetPurposeSEPA().endsWith("Z14 Z15"));
    EXPECT_EQ(booking.GetErrors(), TErrors{dePurposeDTAAltered});
}

TEST_F(SmartBookingData, LinesResolveVariablesOrKeepThemAsGiven)
{
    const QStringList lines{"Rechnung /+ENDTOENDID+/", "vom /+DATE+/"};
    const TSmartBookingData resolved = FromLines(lines, true);
    // /+ENDTOENDID+/ takes the end-to-end id RE-1, and /+DATE+/ gives 03.04.2017, not the
    // 10.04.2017 execution date.
    EXPECT_EQ(resolved.GetPurposeDTA(), (QStringList{"RECHNUNG RE-1", "VOM 03.04.2017"}));
    EXPECT_EQ(resolved.GetPurposeSEPA(), "Rechnung RE-1 vom 03.04.2017");
    EXPECT_TRUE(resolved.GetErrors().IsEmpty());

    const TSmartBookingData given = FromLines(lines, false);
    // Without resolving, the markers stay as text; in the DTA lines they are only upper-cased.
    EXPECT_EQ(given.GetPurposeDTA(), (QStringList{"RECHNUNG /+ENDTOENDID+/", "VOM /+DATE+/"}));
    EXPECT_EQ(given.GetPurposeSEPA(), "Rechnung /+ENDTOENDID+/ vom /+DATE+/");
}

TEST_F(SmartBookingData, UnknownVariableIsReported)
{
    // Even with resolving on, an unknown marker is left in place and reported with
    // deUnknownVariable.
    const TSmartBookingData booking = FromLines({"Kunde /+KUNDENNR+/"});
    EXPECT_EQ(booking.GetPurposeSEPA(), "Kunde /+KUNDENNR+/");
    EXPECT_EQ(booking.GetErrors(), TErrors{deUnknownVariable});
}

TEST_F(SmartBookingData, LinesLongerThanSEPAAllowsAreCutAndReported)
{
    const QString line = QString("x").repeated(26);
    const QStringList lines{line, line, line, line, line, line};
    const TSmartBookingData booking = FromLines(lines);
    // Six lines of 26 joined with blanks are 161 characters; SEPA keeps 140.
    EXPECT_EQ(booking.GetPurposeSEPA(), QStringList(lines).join(' ').left(140));
    EXPECT_EQ(booking.GetErrors(), TErrors{dePurposeSEPAAltered});

    // Exactly 140 characters fit without a fault.
    const QString fits = QString("y").repeated(140);
    const TSmartBookingData exact = FromLines({fits});
    EXPECT_EQ(exact.GetPurposeSEPA(), fits);
    EXPECT_EQ(exact.GetErrors(), TErrors{});
}

TEST_F(SmartBookingData, NoLinesMeanNoPurpose)
{
    // An empty text gives one empty DTA line, but an empty list gives no lines at all. Both report
    // dePurposeMissing.
    const TSmartBookingData booking = FromLines({});
    EXPECT_TRUE(booking.GetPurposeDTA().isEmpty());
    EXPECT_EQ(booking.GetErrors(), TErrors{dePurposeMissing});
}

TEST_F(SmartBookingData, KindIsOnlySetExplicitly)
{
    TSmartBookingData booking = FromText("1", "10.04.2017", "Miete");
    booking.SetBookingKind(bkTemplate);
    EXPECT_EQ(booking.GetBookingKind(), bkTemplate);
    // This FillRawData overload takes amount and date as texts. Refilling resets the earlier kind
    // to bkBooking.
    booking.FillRawData(fOwn, fOther, "1", "10.04.2017", QString("Miete"), btTransfer, nullptr,
                        "RE-1", true, QStringList());
    EXPECT_EQ(booking.GetBookingKind(), bkBooking);
}
} // namespace
