// The own account a SEPA file is made for, checked against the real bank directory behind the
// banking bridge, as the program has it.
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "tests/files/import/TransactionImportTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The ordering account must have the BIC of its IBAN's bank before a message is made; a bank
// that does not list the account's version ends the export with a message the user can act on.
struct TOwnAccountCase
{
    const char* name;
    const char* bic;
    TSEPAStandard version;
    bool supported;
    const char* message; // empty when the file is started
};

class SEPAOwnAccountTest : public TTransactionImportTest,
                           public ::testing::WithParamInterface<TOwnAccountCase>
{
};

TEST_P(SEPAOwnAccountTest, IsCheckedBeforeTheMessageIsMade)
{
    const TOwnAccountCase& c = GetParam();
    fOwnAccount->SetBIC(QString::fromUtf8(c.bic));
    fOwnAccount->SetPAINVersion(c.version);
    fOwnAccount->SetSupportedPAINVersions(c.supported ? TSEPAStandards::All()
                                                      : TSEPAStandards{ss001X02, ss001X03});
    TDatasetIDList invalid;
    TSEPAStreamFile file(fOwnAccount, 1);
    file.SetInvalidIDList(&invalid);
    try
    {
        file.Start();
        EXPECT_STREQ("", c.message);
    }
    catch (const ESEPAPredictableException& e)
    {
        EXPECT_TRUE(*c.message && e.Message().startsWith(QString::fromUtf8(c.message)))
            << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, SEPAOwnAccountTest,
    ::testing::Values(TOwnAccountCase{"BICOfTheBank", "COBADEFFXXX", ss00100103, true, ""},
                      TOwnAccountCase{"BICOfAnotherBank", "BYLADEM1001", ss00100103, true,
                                      "Das Auftraggeber-Konto hat keine gültige Bankleitzahl/BIC"},
                      TOwnAccountCase{"NoBICWhereTheVersionNeedsOne", "", ss001X03, true,
                                      "Das Auftraggeber-Konto hat keine gültige Bankleitzahl/BIC"},
                      // Payments within Germany need no BIC from the versions of 2016 on.
                      TOwnAccountCase{"NoBICWhereTheVersionNeedsNone", "", ss00100103, true, ""},
                      TOwnAccountCase{"VersionTheBankDoesNotList", "COBADEFFXXX", ss00100303, false,
                                      "Die Bank des Auftraggeber-Kontos unterstützt das Format "
                                      "pain.001.003.03 nicht."}),
    [](const ::testing::TestParamInfo<TOwnAccountCase>& pInfo) { return pInfo.param.name; });
} // namespace
