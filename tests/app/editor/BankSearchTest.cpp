// The bank search of the editor's bank-code field.
#include "app/editor/TBLZForm.h"

#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace
{
// Each call loads the test bank list from the source tree, so every test builds its form on a
// directory of its own.
std::shared_ptr<const TBankDirectory> Directory()
{
    return TBankDirectory::LoadFromFile(
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv"));
}

// One search per row: Name becomes the test name suffix, Filter is set on the form, ReturnBIC
// picks whether the BIC or the bank code is answered, and Chosen is the expected answer, empty
// when nothing is chosen.
struct TSearchCase
{
    const char* Name;
    QString Filter;
    bool ReturnBIC;
    QString Chosen;
};

class BankSearchTest : public ::testing::TestWithParam<TSearchCase>
{
};

TEST_P(BankSearchTest, TheChosenBankGivesItsBICOrItsCode)
{
    TBLZForm form(Directory());
    // The lambda plays the user: it sets the filter and accepts only if a row matches, so
    // "NothingFound" is rejected and expects an empty answer.
    const QString chosen = form.SearchForBankDialog(GetParam().ReturnBIC, [](TBLZForm& pForm) {
        pForm.SetFilter(GetParam().Filter);
        return pForm.RowCount() > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(GetParam().Chosen, chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, BankSearchTest,
    ::testing::Values(
        TSearchCase{"CodeGivesBIC", QStringLiteral("10010010"), true,
                    QStringLiteral("PBNKDEFFXXX")},
        TSearchCase{"CodeGivesCode", QStringLiteral("10010010"), false, QStringLiteral("10010010")},
        TSearchCase{"NameInAnyCase", QStringLiteral("postbank"), false, QStringLiteral("10010010")},
        TSearchCase{"NothingFound", QStringLiteral("Keine Bank dieses Namens"), true, QString()}),
    [](const auto& pInfo) { return pInfo.param.Name; });

TEST(BankSearch, CancelChoosesNothing)
{
    TBLZForm form(Directory());
    // Rejecting gives an empty answer even though a BIC was asked for.
    EXPECT_TRUE(
        form.SearchForBankDialog(true, [](TBLZForm&) { return int(QDialog::Rejected); }).isEmpty());
}
} // namespace
