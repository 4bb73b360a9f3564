// What the smart paste recognises in texts copied from invoices and e-mails, German and English:
// the fields it reads, and whether the text is a whole payment (payee, IBAN, amount) that may
// become a booking. Only labelled text becomes a purpose.
#include "app/editor/TClipboardParser.h"

#include <gtest/gtest.h>

namespace
{
// One row of the table: the text to paste and every field the parse result must hold. A field a
// row leaves alone expects its default: an empty string or list, BookingType -1, Recognised true,
// and parsing with first debits allowed.
struct TParseCase
{
    // Used only as the gtest case name and by PrintTo, so every value must be a name gtest
    // accepts: letters, digits and underscores.
    const char* Name;
    QString Text;
    // True means the text must count as a whole payment. Rows that only check what was read set it
    // to false.
    bool Recognised = true;
    // The expected payee. The trailing underscore keeps it apart from Name, the case name, above.
    QString Name_;
    QString Account;
    QString Bank;
    QString Amount;
    QStringList Purposes;
    // -1 is expected when the text names no booking type. The rows below expect 0, 1, 2 and 3 for
    // the type words ÜW, Lastschrift, Gehalt and VL.
    int BookingType = -1;
    QString DebitType;
    QString EndToEndId;
    QString MandateReference;
    // Passed as the third argument of Parse. The two debit rows show its effect: with it set, FRST
    // yields "Folge" instead of "Erst".
    bool WithoutFirstDebits = false;
};

// gtest calls this overload to print a failing parameter. Printing only the name makes a failure
// message name the row instead of the struct's raw bytes.
void PrintTo(const TParseCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.Name;
}

class ClipboardParserTest : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(ClipboardParserTest, RecognisesThePaymentInTheText)
{
    const TParseCase& row = GetParam();
    // The decimal separator passed is a comma. That is why every expected amount uses a comma
    // whatever the text's notation: "EUR 1,250.00" is expected as "1250,00".
    const TClipboardParser::TResult result =
        TClipboardParser::Parse(row.Text, u',', row.WithoutFirstDebits);
    // Every field is compared, not only Recognised. A row that expects no payment still pins down
    // exactly what was read, and fields it never mentions must stay empty.
    EXPECT_EQ(row.Recognised, result.Recognised);
    EXPECT_EQ(row.Name_, result.Name);
    EXPECT_EQ(row.Account, result.Account);
    EXPECT_EQ(row.Bank, result.Bank);
    EXPECT_EQ(row.Amount, result.Amount);
    EXPECT_EQ(row.Purposes, result.Purposes);
    EXPECT_EQ(row.BookingType, result.BookingType);
    EXPECT_EQ(row.DebitType, result.DebitType);
    EXPECT_EQ(row.EndToEndId, result.EndToEndId);
    EXPECT_EQ(row.MandateReference, result.MandateReference);
}

// The IBAN in groups of four and the lowercase row show that blanks are removed from the account
// but its letter case is kept.
const QString cIBAN = QStringLiteral("DE48100205002345678901");
const QString cBIC = QStringLiteral("BFSWDE33BER");

// Starts each row from a default TParseCase, so no expectation from the row before leaks into the
// next.
TParseCase Case(const char* pName, const QString& pText)
{
    TParseCase result;
    result.Name = pName;
    result.Text = pText;
    return result;
}

QList<TParseCase> Cases()
{
    QList<TParseCase> cases;
    // One variable serves every row. Assigning Case() resets it, and appending copies it, so later
    // changes do not touch rows already in the list.
    TParseCase c;

    // The payee name appears twice, once as a heading and once after "Empfänger". "1.250,00" loses
    // its thousands dot to become "1250,00". The invoice number line gives no purpose; only the
    // "Verwendungszweck" line does.
    c = Case("GermanInvoice", QStringLiteral("Malerbetrieb Krause GmbH\r\nRechnung Nr. 2030-117\r\n"
                                             "Empfänger: Malerbetrieb Krause GmbH\r\nIBAN: "
                                             "DE48100205002345678901\r\nBIC: BFSWDE33BER\r\n"
                                             "Gesamtbetrag 1.250,00 EUR\r\nVerwendungszweck: RE "
                                             "2030-117"));
    c.Name_ = QStringLiteral("Malerbetrieb Krause GmbH");
    c.Account = cIBAN;
    c.Bank = cBIC;
    c.Amount = QStringLiteral("1250,00");
    c.Purposes = {QStringLiteral("RE 2030-117")};
    cases << c;

    c = Case("IBANInGroupsOfFour",
             QStringLiteral("Empfänger: Malerbetrieb Krause GmbH\r\nIBAN: DE48 "
                            "1002 0500 2345 6789 01\r\nBIC: BFSWDE33BER\r\n"
                            "Verwendungszweck: RE 2030-118\r\n12,00 EUR"));
    c.Name_ = QStringLiteral("Malerbetrieb Krause GmbH");
    c.Account = cIBAN;
    c.Bank = cBIC;
    c.Amount = QStringLiteral("12,00");
    c.Purposes = {QStringLiteral("RE 2030-118")};
    cases << c;

    // English notation: the comma groups thousands and the dot marks decimals, so "1,250.00"
    // becomes "1250,00".
    c = Case("EnglishInvoice",
             QStringLiteral("Invoice 4471\r\nBeneficiary: Northwind Traders Ltd\r\n"
                            "IBAN: GB29NWBK60161331926819\r\nBIC: NWBKGB2L\r\n"
                            "Amount due: EUR 1,250.00\r\nReference: INV-4471"));
    c.Account = QStringLiteral("GB29NWBK60161331926819");
    c.Bank = QStringLiteral("NWBKGB2L");
    c.Amount = QStringLiteral("1250,00");
    // No payee under a label the parser knows: the fields are read, no booking is made.
    c.Recognised = false;
    cases << c;

    // Without bank data nothing is read at all.
    c = Case("NameAndAmountWithoutBankData",
             QStringLiteral("Hallo Herr Meier,\r\nanbei die Rechnung über 45,00 EUR.\r\nName: Max "
                            "Meier"));
    c.Recognised = false;
    cases << c;

    // Without a bank code nothing is kept, not even the amount "50 EUR", which stays empty.
    c = Case("AccountWithoutBankCode", QStringLiteral("Konto: 2345678901\r\nBetrag 50 EUR"));
    c.Recognised = false;
    cases << c;

    // The bank code "100 205 00" is expected without its blanks, as "10020500".
    c = Case("AccountNumberAndBankCode",
             QStringLiteral("Kontoinhaber: Gärtnerei Blümchen\r\nKonto-Nr.: 2345678901\r\nBLZ: 100 "
                            "205 00\r\nBetrag: 89,90"));
    c.Name_ = QStringLiteral("Gärtnerei Blümchen");
    c.Account = QStringLiteral("2345678901");
    c.Bank = QStringLiteral("10020500");
    c.Amount = QStringLiteral("89,90");
    // Read, but an account number is no IBAN: no booking.
    c.Recognised = false;
    cases << c;

    // The line labelled "Name der Bank" must not supply the payee, although it comes first. The
    // name comes from "Kontoinhaber".
    c = Case("NameOfTheBankIsNotThePayee",
             QStringLiteral("Name der Bank: Sparkasse Musterstadt\r\nKontoinhaber: Petra "
                            "Schulz\r\nIBAN: DE48100205002345678901\r\nVerwendungszweck: Miete"));
    c.Name_ = QStringLiteral("Petra Schulz");
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Miete")};
    // No amount: read, but no booking.
    c.Recognised = false;
    cases << c;

    // Only the text inside the single quotes is kept. "Firma" before it and the bracketed note
    // after it are dropped.
    c = Case("NameInSingleQuotes",
             QStringLiteral("Begünstigter: Firma 'Holzbau Meier & Sohn KG' (Zweigstelle "
                            "Nord)\r\nIBAN: DE48100205002345678901\r\nVwz: Dachstuhl"));
    c.Name_ = QStringLiteral("Holzbau Meier & Sohn KG");
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Dachstuhl")};
    c.Recognised = false;
    cases << c;

    // Only the first two words, "Gemeinnütziger Förderverein", are expected. The cut falls between
    // words, never inside one.
    c = Case("LongNameIsCut", QStringLiteral("Name: Gemeinnütziger Förderverein der Grundschule am "
                                             "Lindenplatz e.V.\r\nIBAN: "
                                             "DE48100205002345678901\r\nVwz: Spende"));
    c.Name_ = QStringLiteral("Gemeinnütziger Förderverein");
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Spende")};
    c.Recognised = false;
    cases << c;

    // Two amounts compete: "EUR 10,00" has its currency before the number, "12,50 €" after it. The
    // later 12,50 is expected, so an amount followed by its currency wins.
    c = Case(
        "AmountBeforeTheCurrencyWins",
        QStringLiteral("IBAN: DE48100205002345678901\r\nAnzahlung EUR 10,00\r\nRestbetrag 12,50 "
                       "€\r\nVwz: Rest"));
    c.Account = cIBAN;
    c.Amount = QStringLiteral("12,50");
    c.Purposes = {QStringLiteral("Rest")};
    // No payee: read, but no booking.
    c.Recognised = false;
    cases << c;

    c = Case("AmountAfterTheCurrency",
             QStringLiteral("IBAN: DE48100205002345678901\r\nZu zahlen: EUR 99,95\r\nVwz: Abo"));
    c.Account = cIBAN;
    c.Amount = QStringLiteral("99,95");
    c.Purposes = {QStringLiteral("Abo")};
    c.Recognised = false;
    cases << c;

    // A lone dot before two digits is read as the decimal separator: "12.50" gives "12,50".
    c = Case("AmountAfterTheWordInEnglishNotation",
             QStringLiteral("IBAN: DE48100205002345678901\r\nBetrag: 12.50\r\nVwz: Porto"));
    c.Account = cIBAN;
    c.Amount = QStringLiteral("12,50");
    c.Purposes = {QStringLiteral("Porto")};
    c.Recognised = false;
    cases << c;

    // The euro sign directly before the number, with English thousands: "€2,499.00" gives
    // "2499,00".
    c = Case("EuroSignWithEnglishThousands",
             QStringLiteral("Order 5521\r\nIBAN: DE48100205002345678901\r\nTotal: €2,499.00"));
    c.Account = cIBAN;
    c.Amount = QStringLiteral("2499,00");
    c.Recognised = false;
    cases << c;

    c = Case("GermanAmountWithoutThousands",
             QStringLiteral("IBAN: DE48100205002345678901\r\nSumme 1250,00 €\r\nVwz: Kaution"));
    c.Account = cIBAN;
    c.Amount = QStringLiteral("1250,00");
    c.Purposes = {QStringLiteral("Kaution")};
    c.Recognised = false;
    cases << c;

    // One debit text serves two rows that differ only in WithoutFirstDebits.
    const QString debit = QStringLiteral(
        "Lastschrift\r\nKontoinhaber: Hans Berger\r\nIBAN: DE48100205002345678901\r\nBIC: "
        "BFSWDE33BER\r\nMandatsreferenz: MREF-2030-0042\r\nEndToEndId: E2E-778899\r\n"
        "Buchungstyp: Lastschrift\r\nLastschriftart: FRST\r\nBetrag: 30,00 EUR");
    c = Case("DebitWithMandateAndFirstUse", debit);
    c.Name_ = QStringLiteral("Hans Berger");
    c.Account = cIBAN;
    c.Bank = cBIC;
    c.Amount = QStringLiteral("30,00");
    // No purpose label: the lines of the text are no purpose.
    c.BookingType = 1;
    // "Lastschriftart: FRST" is expected as "Erst" while first debits are allowed.
    c.DebitType = QStringLiteral("Erst");
    c.EndToEndId = QStringLiteral("E2E-778899");
    c.MandateReference = QStringLiteral("MREF-2030-0042");
    cases << c;

    // The previous row is reused without Case(). Name, IBAN, amount, mandate and end-to-end id
    // stay expected; only the case name, the flag and DebitType change.
    c.Name = "FirstUseWithoutFirstDebitsIsFolge";
    c.WithoutFirstDebits = true;
    c.DebitType = QStringLiteral("Folge");
    cases << c;

    // Only the text after the label is purpose. "Kunde Meier" and "Danke" on the following lines
    // are not.
    c = Case("LinesAfterThePurposeAreNoPurpose",
             QStringLiteral("Empfänger: Malerbetrieb Krause GmbH\r\nIBAN: "
                            "DE48100205002345678901\r\nBetrag: 77,50 EUR\r\nVerwendungszweck: "
                            "Rechnung 2030-55\r\nKunde Meier\r\nDanke"));
    c.Name_ = QStringLiteral("Malerbetrieb Krause GmbH");
    c.Account = cIBAN;
    c.Amount = QStringLiteral("77,50");
    c.Purposes = {QStringLiteral("Rechnung 2030-55")};
    cases << c;

    // With nothing after the label, the next line becomes the purpose. Only that one line does;
    // the greeting after it does not.
    c = Case("PurposeOnTheLineBelowItsLabel",
             QStringLiteral("Empfänger: Stadtwerke Musterstadt\nIBAN: DE48100205002345678901\n"
                            "Betrag: 80,00 EUR\nVerwendungszweck:\nKunde 4711\nMit freundlichen "
                            "Grüßen"));
    c.Name_ = QStringLiteral("Stadtwerke Musterstadt");
    c.Account = cIBAN;
    c.Amount = QStringLiteral("80,00");
    c.Purposes = {QStringLiteral("Kunde 4711")};
    cases << c;

    // An invoice copied whole from another program: address, greeting and thanks are no purpose.
    c = Case("InvoiceWithoutPurposeLabel",
             QStringLiteral("Rechnung 2030-9\nFirma Müller\nHauptstr. 5\n12345 Berlin\n"
                            "Empfänger: Müller GmbH\nIBAN: DE48100205002345678901\nBetrag: 77,50 "
                            "EUR\nVielen Dank für Ihren Auftrag"));
    c.Name_ = QStringLiteral("Müller GmbH");
    c.Account = cIBAN;
    c.Amount = QStringLiteral("77,50");
    cases << c;

    // This IBAN differs from cIBAN only in its last digit. It is still read as written, but the
    // text is no payment.
    c = Case("IBANWithWrongCheckDigitsIsNoPayment",
             QStringLiteral("Empfänger: Müller GmbH\nIBAN: DE48100205002345678902\nBetrag: 7,50 "
                            "EUR"));
    c.Name_ = QStringLiteral("Müller GmbH");
    c.Account = QStringLiteral("DE48100205002345678902");
    c.Amount = QStringLiteral("7,50");
    c.Recognised = false;
    cases << c;

    // All fields are present, yet an amount of "0,00" still makes the text no payment.
    c = Case("ZeroAmountIsNoPayment", QStringLiteral("Empfänger: Müller GmbH\nIBAN: "
                                                     "DE48100205002345678901\nBetrag: 0,00 EUR"));
    c.Name_ = QStringLiteral("Müller GmbH");
    c.Account = cIBAN;
    c.Amount = QStringLiteral("0,00");
    c.Recognised = false;
    cases << c;

    // Each numbered "Vwz n:" label adds one purpose line, in order. The unlabelled "Hinweis" adds
    // none.
    c = Case("NumberedPurposeLines",
             QStringLiteral("IBAN: DE48100205002345678901\r\nVwz 1: Miete Januar\r\nVwz 2: Wohnung "
                            "3\r\nHinweis"));
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Miete Januar"), QStringLiteral("Wohnung 3")};
    c.Recognised = false;
    cases << c;

    // "Betreff" also serves as a purpose label, and the double quotes around its text are removed.
    c = Case("SubjectInDoubleQuotes",
             QStringLiteral("Betreff: \"Wartung Heizungsanlage\"\r\nKontoinhaber: Stadtwerke "
                            "Musterstadt\r\nIBAN: DE48100205002345678901"));
    c.Name_ = QStringLiteral("Stadtwerke Musterstadt");
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Wartung Heizungsanlage")};
    c.Recognised = false;
    cases << c;

    // "Typ: Gehalt" gives type 2. A purpose that contains the word "Gehalt" is still taken as a
    // purpose.
    c = Case("SalaryType", QStringLiteral("Typ: Gehalt\r\nName: Jana Wolf\r\nIBAN: "
                                          "DE48100205002345678901\r\nVwz: Gehalt Januar"));
    c.Name_ = QStringLiteral("Jana Wolf");
    c.Account = cIBAN;
    c.BookingType = 2;
    c.Purposes = {QStringLiteral("Gehalt Januar")};
    c.Recognised = false;
    cases << c;

    // The type label works without a colon, "Buchungstyp VL", and gives type 3.
    c = Case("CapitalFormingType", QStringLiteral("Buchungstyp VL\r\nName: Jana Wolf\r\nIBAN: "
                                                  "DE48100205002345678901\r\nVwz: VL 2030"));
    c.Name_ = QStringLiteral("Jana Wolf");
    c.Account = cIBAN;
    c.BookingType = 3;
    c.Purposes = {QStringLiteral("VL 2030")};
    c.Recognised = false;
    cases << c;

    // "ÜW" gives type 0, which differs from the default -1 for a text naming no type.
    c = Case("TransferType", QStringLiteral("Typ: ÜW\r\nName: Jana Wolf\r\nIBAN: "
                                            "DE48100205002345678901\r\nVwz: Auslage"));
    c.Name_ = QStringLiteral("Jana Wolf");
    c.Account = cIBAN;
    c.BookingType = 0;
    c.Purposes = {QStringLiteral("Auslage")};
    c.Recognised = false;
    cases << c;

    // The amount comes from running text, "45.90 EUR", and becomes "45,90". The IBAN and BIC keep
    // their lowercase letters.
    c = Case("EnglishMailLowerCaseIBANInGroups",
             QStringLiteral("Hi,\r\nplease transfer 45.90 EUR to\r\nIBAN de48 1002 0500 2345 6789 "
                            "01\r\nBIC bfswde33ber\r\nThanks, Tom"));
    c.Account = QStringLiteral("de48100205002345678901");
    c.Bank = QStringLiteral("bfswde33ber");
    c.Amount = QStringLiteral("45,90");
    c.Recognised = false;
    cases << c;

    // Line feeds alone end lines too. The purpose label may come before the IBAN, and "Mitglied
    // 17" below it is no purpose.
    c = Case("LinuxLineEnds", QStringLiteral("Verwendungszweck: Beitrag\nMitglied 17\nIBAN: "
                                             "DE48100205002345678901"));
    c.Account = cIBAN;
    c.Purposes = {QStringLiteral("Beitrag")};
    c.Recognised = false;
    cases << c;
    return cases;
}

// The case name becomes the test's name; the const char* converts to the std::string gtest
// expects.
INSTANTIATE_TEST_SUITE_P(Texts, ClipboardParserTest, ::testing::ValuesIn(Cases()),
                         [](const auto& pInfo) { return pInfo.param.Name; });

struct TCleanCase
{
    const char* Name;
    QString Candidate;
    QString Line;
};

class PurposeCleaningTest : public ::testing::TestWithParam<TCleanCase>
{
};

// Each case feeds one candidate string to CleanPurpose and compares the result with the expected
// line, exactly.
TEST_P(PurposeCleaningTest, CandidatesFitAPurposeLine)
{
    EXPECT_EQ(GetParam().Line, TClipboardParser::CleanPurpose(GetParam().Candidate));
}

// As the rows show, umlauts become ae, oe and ue, ß becomes ss, and & becomes +. %, * and $ become
// dots, while # < and > are dropped. A letter with a mark outside German, Ş, keeps its base letter
// S.
INSTANTIATE_TEST_SUITE_P(
    Candidates, PurposeCleaningTest,
    ::testing::Values(TCleanCase{"Umlauts", QStringLiteral("Grüße & Dank"),
                                 QStringLiteral("Gruesse + Dank")},
                      TCleanCase{"Signs", QStringLiteral("5% Rabatt *sofort* $"),
                                 QStringLiteral("5. Rabatt .sofort. .")},
                      TCleanCase{"Outside", QStringLiteral("Rechnung #12 <eilt>"),
                                 QStringLiteral("Rechnung 12 eilt")},
                      // Cut into lines by the caller, at blanks, once it has its length.
                      TCleanCase{"Long", QStringLiteral("Straßenbauarbeiten Abschnitt Nord"),
                                 QStringLiteral("Strassenbauarbeiten Abschnitt Nord")},
                      TCleanCase{"UpperCaseWord", QStringLiteral("MÜLLER Straße Şahin"),
                                 QStringLiteral("MUELLER Strasse Sahin")}),
    [](const auto& pInfo) { return pInfo.param.Name; });
} // namespace
