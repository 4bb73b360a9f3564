/*
 * Checks how TBankInfoOnline writes its ten fields as text and when its PTan user and ID fields
 * count as required. ToString puts each field on a labelled line, joined by CR LF with none after
 * the last, in an order that differs from the constructor's. The parameterized suite puts one
 * value first into the user field and then into the ID field, and expects each flag to follow only
 * its own field.
 */
#include "payments/rules/TBankInfoOnline.h"

#include <gtest/gtest.h>

namespace
{
TEST(BankInfoOnline, ToStringListsTheTenFieldsInItsOwnOrder)
{
    // BIC is the second argument and the name the third, yet the text lists NAME before BIC.
    const TBankInfoOnline info("37050198", "COLSDE33XXX", "Sparkasse KölnBonn", "hbci.example",
                               "300", "hbci-id", "https://fints.example", "300", "user", "id");
    EXPECT_EQ(info.ToString().toStdString(), "BLZ: 37050198\r\n"
                                             "NAME: Sparkasse KölnBonn\r\n"
                                             "BIC: COLSDE33XXX\r\n"
                                             "HBCI_IP: hbci.example\r\n"
                                             "HBCI_VER: 300\r\n"
                                             "HBCI_ID: hbci-id\r\n"
                                             "PTAN_URL: https://fints.example\r\n"
                                             "PTAN_VER: 300\r\n"
                                             "PTAN_USR: user\r\n"
                                             "PTAN_ID: id");
}

TEST(BankInfoOnline, EmptyEntryStandsForAnUnknownBank)
{
    const TBankInfoOnline info;
    EXPECT_EQ(info.ToString().toStdString(),
              "BLZ: \r\nNAME: \r\nBIC: \r\nHBCI_IP: \r\nHBCI_VER: \r\nHBCI_ID: \r\nPTAN_URL: "
              "\r\nPTAN_VER: \r\nPTAN_USR: \r\nPTAN_ID: ");
    // An empty field is not required.
    EXPECT_FALSE(info.PTan_Usr_Required());
    EXPECT_FALSE(info.PTan_ID_Required());
}

struct RequiredCase
{
    const char* name;
    const char* value;
    bool required;
};

class PTanFieldRequired : public ::testing::TestWithParam<RequiredCase>
{
};

TEST_P(PTanFieldRequired, OnlyWhenSetAndNotMarkedAsUnused)
{
    const QString value = QString::fromUtf8(GetParam().value);
    // The user field is the ninth argument, the ID field the tenth.
    const TBankInfoOnline userField("", "", "", "", "", "", "", "", value, "");
    const TBankInfoOnline idField("", "", "", "", "", "", "", "", "", value);
    EXPECT_EQ(userField.PTan_Usr_Required(), GetParam().required);
    EXPECT_EQ(idField.PTan_ID_Required(), GetParam().required);
    EXPECT_FALSE(userField.PTan_ID_Required());
    EXPECT_FALSE(idField.PTan_Usr_Required());
}

// Only the exact lowercase marker counts as unused: the same words with a capital N are taken as a
// label and make the field required.
INSTANTIATE_TEST_SUITE_P(Values, PTanFieldRequired,
                         ::testing::Values(RequiredCase{"Empty", "", false},
                                           RequiredCase{"NotAssigned", "(nicht belegt)", false},
                                           RequiredCase{"Label", "Kundennummer", true},
                                           RequiredCase{"NotAssignedInOtherCase", "(Nicht belegt)",
                                                        true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
