/*
 * Tests the bank list table, which is built from bank-list XML or from a bank directory. Each BANK
 * element becomes a row of eleven string fields. LocateBLZ, LocateBIC and LocatePAN return the
 * first row in list order whose value equals the query, or null. BIC matching folds case even
 * beyond ASCII, while the card number must match exactly and an empty query never matches. EntryOf
 * makes one shared entry per row, and broken XML raises an exception naming the line.
 */
#include "payments/rules/TBankDataTable.h"

#include "core/errors/Exceptions.h"
#include "payments/rules/IBankInfoOnline.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <gtest/gtest.h>

namespace
{
// Two banks sharing a BIC and a card number, a bank without BIC and card number, and elements
// the list does not read (CITY, a nested element of an unknown group).
const char* const cBanks = R"(<BANKS>
<BANK><BLZ>10020500</BLZ><BIC>BFSWDE33BER</BIC><NAME>Bank für Sozialwirtschaft</NAME>
  <CITY>Berlin</CITY><PAN>10050</PAN>
  <HBCI><IP>hbci.example</IP><VER>300</VER><ID>hbci-id</ID></HBCI>
  <PTAN><URL>https://fints.example</URL><VER>300</VER><USR>Kundennummer</USR><ID>(nicht belegt)</ID></PTAN>
  <EXTRA><ID>ignored</ID></EXTRA></BANK>
<BANK><BLZ>10020510</BLZ><BIC>BFSWDE33BER</BIC><NAME>Zweite</NAME><PAN>10050</PAN></BANK>
<BANK><BLZ>80000000</BLZ><BIC/><NAME>Bank ohne BIC</NAME><PAN/><HBCI/><PTAN/></BANK>
</BANKS>)";

class BankDataTable : public ::testing::Test
{
protected:
    // The initializer runs for each test, so every test gets its own table built from cBanks.
    std::shared_ptr<const TBankDataTable> fTable = TBankDataTable::FromXML(cBanks);
};

TEST_F(BankDataTable, EveryBankElementBecomesOneRowWithItsElevenFields)
{
    // Three BANK elements give three rows; the bank with only empty BIC, PAN, HBCI and PTAN
    // elements still gets its row.
    ASSERT_EQ(fTable->Rows().size(), 3);
    const TBankDataRow& row = fTable->Rows().at(0);
    EXPECT_EQ(row.BLZ.toStdString(), "10020500");
    EXPECT_EQ(row.BIC.toStdString(), "BFSWDE33BER");
    EXPECT_EQ(row.NAME.toStdString(), "Bank für Sozialwirtschaft");
    EXPECT_EQ(row.PAN.toStdString(), "10050");
    // The same element names VER and ID land in different fields by their group: under HBCI they
    // fill HBCI_VER and HBCI_ID.
    EXPECT_EQ(row.IP.toStdString(), "hbci.example");
    EXPECT_EQ(row.HBCI_VER.toStdString(), "300");
    EXPECT_EQ(row.HBCI_ID.toStdString(), "hbci-id");
    EXPECT_EQ(row.URL.toStdString(), "https://fints.example");
    EXPECT_EQ(row.PTAN_VER.toStdString(), "300");
    EXPECT_EQ(row.USR.toStdString(), "Kundennummer");
    // PTAN_ID keeps the PTAN group's value although EXTRA, read later, also has an ID, so the
    // nested ID of an unknown group is not taken.
    EXPECT_EQ(row.PTAN_ID.toStdString(), "(nicht belegt)");
    EXPECT_EQ(fTable->Rows().at(2).NAME.toStdString(), "Bank ohne BIC");
}

TEST_F(BankDataTable, SharedValuesFindTheFirstBankOfTheList)
{
    // Both banks carry this BIC and card number 10050, and the lookup gives the one listed first.
    ASSERT_NE(fTable->LocateBIC("BFSWDE33BER"), nullptr);
    EXPECT_EQ(fTable->LocateBIC("BFSWDE33BER")->BLZ.toStdString(), "10020500");
    ASSERT_NE(fTable->LocatePAN("10050"), nullptr);
    EXPECT_EQ(fTable->LocatePAN("10050")->BLZ.toStdString(), "10020500");
}

TEST_F(BankDataTable, BankCodeAndBICIgnoreCaseTheCardNumberDoesNot)
{
    // A lower-case BIC finds the upper-case one.
    EXPECT_NE(fTable->LocateBIC("bfswde33ber"), nullptr);
    EXPECT_NE(fTable->LocateBLZ("80000000"), nullptr);
    // A seven-digit code, an eight-character BIC and a shortened card number find nothing, so
    // every lookup matches the whole value and never a prefix.
    EXPECT_EQ(fTable->LocateBLZ("8000000"), nullptr);
    EXPECT_EQ(fTable->LocateBIC("BFSWDE33"), nullptr);
    EXPECT_EQ(fTable->LocatePAN("1005"), nullptr);
}

// The first bank wins also where a later one spells the shared value exactly as asked.
TEST(BankDataTableSpelling, TheFirstBankWinsWhateverTheSpellingAsked)
{
    // The first bank spells the BIC in mixed case and the second exactly as upper case.
    const auto table = TBankDataTable::FromXML(
        "<BANKS><BANK><BLZ>10020500</BLZ><BIC>BfswDE33BER</BIC></BANK>"
        "<BANK><BLZ>10020510</BLZ><BIC>BFSWDE33BER</BIC></BANK></BANKS>");
    // Even the exact upper-case spelling returns 10020500. Both spellings fall onto one folded
    // key, and the first row keeps it.
    for (const char* bic : {"BFSWDE33BER", "BfswDE33BER", "bfswde33ber"})
    {
        ASSERT_NE(table->LocateBIC(bic), nullptr) << bic;
        EXPECT_EQ(table->LocateBIC(bic)->BLZ.toStdString(), "10020500") << bic;
    }
}

// Plain ASCII keys are folded by a quicker way than the others; both must meet in one key, so a
// spelling with letters beyond ASCII finds the bank of its ASCII spelling and back.
TEST(BankDataTableSpelling, KeysBeyondASCIIFoldAsTheirASCIISpelling)
{
    // One ASCII BIC and one with a leading 'Ä', to cover both folding ways.
    const auto table = TBankDataTable::FromXML(
        QString::fromUtf8("<BANKS><BANK><BLZ>10020500</BLZ><BIC>KOLNDE33XXX</BIC></BANK>"
                          "<BANK><BLZ>10020510</BLZ><BIC>ÄRZTDE33XXX</BIC></BANK></BANKS>"));
    // U+212A, the Kelvin sign, folds to a plain "k".
    for (const char* bic : {"kolnde33xxx", "\u212AOLNDE33XXX", "\u212Aolnde33xxx"})
    {
        ASSERT_NE(table->LocateBIC(QString::fromUtf8(bic)), nullptr) << bic;
        EXPECT_EQ(table->LocateBIC(QString::fromUtf8(bic))->BLZ.toStdString(), "10020500") << bic;
    }
    // 'Ä' and 'ä' fold to one key, so both spellings reach the second bank.
    for (const char* bic : {"ärztde33xxx", "ÄrztDE33xxx"})
    {
        ASSERT_NE(table->LocateBIC(QString::fromUtf8(bic)), nullptr) << bic;
        EXPECT_EQ(table->LocateBIC(QString::fromUtf8(bic))->BLZ.toStdString(), "10020510") << bic;
    }
    // Folding keeps 'Ä' apart from 'A', so the spelling without the umlaut finds no bank.
    EXPECT_EQ(table->LocateBIC(QStringLiteral("arztde33xxx")), nullptr);
}

TEST_F(BankDataTable, EmptyValueFindsNoBankEvenWhereBanksHaveNone)
{
    // Bank 80000000 has an empty BIC and card number, yet empty queries return null, so an empty
    // value never becomes a key.
    EXPECT_EQ(fTable->LocateBIC(""), nullptr);
    EXPECT_EQ(fTable->LocatePAN(""), nullptr);
    EXPECT_EQ(fTable->LocateBLZ(""), nullptr);
}

TEST(BankDataTableXML, BrokenXMLRaisesWithThePlace)
{
    try
    {
        // BLZ is never closed before </BANK>, so parsing fails. FAIL is reached only if FromXML
        // returns.
        TBankDataTable::FromXML("<BANKS><BANK><BLZ>1</BANK></BANKS>");
        FAIL() << "no exception";
    }
    catch (const EQuorException& e)
    {
        EXPECT_TRUE(e.Message().contains("line 1")) << e.Message().toStdString();
    }
}

TEST(BankDataTableXML, ListWithoutBanksIsEmpty)
{
    // A list with no BANK element is valid and gives an empty table rather than an exception.
    EXPECT_TRUE(TBankDataTable::FromXML("<BANKS></BANKS>")->Rows().isEmpty());
}
} // namespace

TEST_F(BankDataTable, ARowsEntryCarriesItsValuesAndIsMadeOnce)
{
    const TBankDataRow* row = fTable->LocateBLZ("10020500");
    ASSERT_NE(row, nullptr);
    // EntryOf turns a row into the IBankInfoOnline view with the row's values.
    const std::shared_ptr<IBankInfoOnline> entry = fTable->EntryOf(*row);
    EXPECT_EQ(entry->BLZ().toStdString(), "10020500");
    EXPECT_EQ(entry->BIC().toStdString(), "BFSWDE33BER");
    EXPECT_EQ(entry->Name().toStdString(), "Bank für Sozialwirtschaft");
    EXPECT_EQ(entry->HBCI_IP().toStdString(), "hbci.example");
    EXPECT_EQ(entry->PTAN_Usr().toStdString(), "Kundennummer");
    // The same row reached by a lower-case BIC gives the very same entry object, so entries are
    // made once per row and shared.
    EXPECT_EQ(fTable->EntryOf(*fTable->LocateBIC("bfswde33ber")), entry);
    // The second bank's row gets its own entry, with its own name.
    EXPECT_EQ(fTable->EntryOf(*fTable->LocateBLZ("10020510"))->Name().toStdString(), "Zweite");
}

// The list made from the directory's records is the one its XML gives, field by field.
TEST(BankDataTableDirectory, RowsAreThoseOfTheDirectorysXML)
{
    const auto directory = TBankDirectory::LoadFromFile(
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv"));
    const auto fromXML =
        TBankDataTable::FromXML(CoBlzInfo::Create(directory)->QueryBanksXML(QStringLiteral("/*")));
    const auto fromDirectory = TBankDataTable::FromDirectory(*directory);
    // Joining the eleven fields with '|' makes a mismatch print the whole row in one message.
    const auto fields = [](const TBankDataRow& pRow) {
        return QStringList{pRow.BLZ,      pRow.BIC, pRow.NAME,     pRow.IP,  pRow.HBCI_VER,
                           pRow.HBCI_ID, pRow.URL, pRow.PTAN_VER, pRow.USR, pRow.PTAN_ID,
                           pRow.PAN}
            .join(u'|')
            .toStdString();
    };
    ASSERT_GT(fromXML->Rows().size(), 3);
    ASSERT_EQ(fromXML->Rows().size(), fromDirectory->Rows().size());
    // Rows are compared by index, so both ways must also keep the directory's order.
    for (qsizetype i = 0; i < fromXML->Rows().size(); ++i)
        EXPECT_EQ(fields(fromXML->Rows().at(i)), fields(fromDirectory->Rows().at(i)));
    const TBankDataRow* byBIC = fromDirectory->LocateBIC(QStringLiteral("cobadeffxxx"));
    ASSERT_TRUE(byBIC);
    // Lookups by BIC and by the found row's BLZ return the same pointer into the table's rows.
    EXPECT_EQ(byBIC, fromDirectory->LocateBLZ(byBIC->BLZ));
}
