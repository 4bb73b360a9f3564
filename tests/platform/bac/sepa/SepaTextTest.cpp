/*
 * Runs TSepaText::Clean over a table of inputs, one gtest case per row. For each row it checks the
 * exact result, that IsSepaText accepts it, and that cleaning the result again changes nothing.
 */
#include "platform/bac/sepa/TSepaText.h"

#include <gtest/gtest.h>

namespace
{
struct TTextCase
{
    std::string fName;
    QString fInput;
    TSepaText::TKind fKind;
    // Rows with 0 expect no cut at all, as the 40-character "Clean" row shows.
    int fMaxLength;
    QString fExpected;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const TTextCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaTextTest : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(SepaTextTest, CleansToTheSepaCharacterSet)
{
    const TTextCase& param = GetParam();
    const QString cleaned = TSepaText::Clean(param.fInput, param.fKind, param.fMaxLength);
    EXPECT_EQ(param.fExpected, cleaned);
    EXPECT_TRUE(TSepaText::IsSepaText(cleaned));
    // Cleaning is stable, so a document read back writes the same text.
    EXPECT_EQ(cleaned, TSepaText::Clean(cleaned, param.fKind, param.fMaxLength));
}

// Each row's fName becomes the test name, so names must stay unique and use only letters, digits
// and underscores. The rows pin down details: each tab or line break turns into one blank, so a
// carriage return plus newline gives two. A dropped sign at the start also loses the blank after
// it, while a trailing blank stays. The cut comes after spelling out, so Ölmühle becomes OElmuehle
// and is cut to OElmue. tkCode removes blanks and upper-cases, and tkNoBlank only removes blanks.
INSTANTIATE_TEST_SUITE_P(
    Texts, SepaTextTest,
    ::testing::Values(
        TTextCase{"Clean", "Rechnung 4711/2030 (Rest) 1.234,56 +?:'-", TSepaText::tkText, 0,
                  "Rechnung 4711/2030 (Rest) 1.234,56 +?:'-"},
        TTextCase{"Umlauts", u"Müller & Söhne Straße Ärger Öl Übel"_qs, TSepaText::tkText, 0,
                  "Mueller + Soehne Strasse AErger OEl UEbel"},
        TTextCase{"Accents", u"Café Noël Ångström"_qs, TSepaText::tkText, 0, "Cafe Noel Angstroem"},
        TTextCase{"WhiteSpace", "a\tb\nc\r\nd", TSepaText::tkText, 0, "a b c  d"},
        TTextCase{"SignsSpelt", u"5 € <netto> \"brutto\" #1 [x] § 3 ;_"_qs, TSepaText::tkText,
                  0, "5 EUR (netto) 'brutto' Nr.1 (x) Par. 3 ,-"},
        TTextCase{"Dropped", u"100% ^2 ©"_qs, TSepaText::tkText, 0, "100 2 "},
        TTextCase{"DroppedAtStart", u"^ 5"_qs, TSepaText::tkText, 0, "5"},
        TTextCase{"Nordic", u"Ærøskøbing Øresund Þórshöfn"_qs, TSepaText::tkText, 0,
                  "AEroskobing Oresund THorshoefn"},
        TTextCase{"Polish", u"Łódź Wałbrzych"_qs, TSepaText::tkText, 0, "Lodz Walbrzych"},
        TTextCase{"Ligatures", u"Œuvre cœur Æsir"_qs, TSepaText::tkText, 0, "OEuvre coeur AEsir"},
        TTextCase{"DashesAndQuotes", u"Müller – ‚Söhne‘ — Bau"_qs, TSepaText::tkText, 0,
                  "Mueller - 'Soehne' - Bau"},
        TTextCase{"CutAfterSpelling", u"Ölmühle"_qs, TSepaText::tkText, 6, "OElmue"},
        TTextCase{"CutClean", "ABCDEFGHIJ", TSepaText::tkText, 5, "ABCDE"},
        TTextCase{"IbanWithBlanks", "de89 3704 0044 0532 0130 00", TSepaText::tkCode, 34,
                  "DE89370400440532013000"},
        TTextCase{"MandateWithoutBlanks", "MANDAT 2030/1", TSepaText::tkNoBlank, 35,
                  "MANDAT2030/1"},
        TTextCase{"Empty", "", TSepaText::tkText, 70, ""}),
    [](const ::testing::TestParamInfo<TTextCase>& pInfo) { return pInfo.param.fName; });
} // namespace
