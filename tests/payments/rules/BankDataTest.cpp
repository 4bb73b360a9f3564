/*
 * Tests the process-wide bank directory TBankData. Before the bank list is loaded, instances
 * answer through a component that a settable factory supplies. Once WaitForLoadedInstance has a
 * loaded instance, GetInstance returns it, and every instance then answers from a TBankDataTable.
 * Parameterised cases require the same answers on both routes. Further tests cover the
 * switch-over, a table installed while another thread looks up, an empty or broken list, and a
 * missing or failing component, whose reinstall dialog appears once per run. Each test starts and
 * ends with Shutdown, with the factory and the dialog handler set only for its duration.
 */
#include "BankDataTestSupport.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TBankDataTable.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// The small bank directory of the banking layer's tests: two banks sharing a BIC, two sharing a
// card number, a bank without BIC, FinTS addresses.
QString FixtureDirectory()
{
    return QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv");
}

// Owns the directory's process-wide state for one test: a counting component over the fixture
// directory, a counter of reinstall dialogs, and a clean state before and after.
class BankDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shutdown comes first, so a list loaded or a component made by an earlier test is not
        // reused, and the factory below supplies the component for this test.
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(FixtureDirectory());
        // The counting wrapper lets tests see whether a lookup reached the component at all.
        fComponent = std::make_shared<TCountingBankInfo>(CoBlzInfo::Create(directory));
        // The factory returns the one fComponent for every request, so its call count adds up
        // across every instance of the test.
        TBankData::SetBankInfoFactory([this] { return fComponent; });
        // Each reinstall dialog just bumps a counter here, so tests can check how often it would
        // have been shown.
        TBankData::SetReinstallErrorHandler([this] { ++fReinstallDialogs; });
    }

    void TearDown() override
    {
        // The factory and handler are cleared after Shutdown because both capture this, which dies
        // with the fixture.
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
        TBankData::SetReinstallErrorHandler({});
    }

    std::shared_ptr<TCountingBankInfo> fComponent;
    int fReinstallDialogs = 0;
};

enum TRoute
{
    rtComponent, // before the list is loaded
    rtLoaded
};

struct LookupCase
{
    const char* name;
    // Answers are turned into std::string so that a failing EXPECT_EQ prints both values.
    std::function<std::string(IBankData&)> ask;
    const char* expected;
};

// Lets gtest print a parameter by its name rather than the bytes of its std::function.
void PrintTo(const LookupCase& pCase, std::ostream* pOut)
{
    *pOut << pCase.name;
}

std::string PANAnswer(IBankData& pData, const QString& pPAN)
{
    // The outputs start as "x", so the answer shows whether a failed lookup cleared them:
    // "false|||" means all three were set to empty.
    QString blz = "x", bic = "x", name = "x";
    const bool found = pData.GetBankDataForPAN(pPAN, blz, bic, name);
    return (found ? "true|" : "false|") + (blz + u'|' + bic + u'|' + name).toStdString();
}

const LookupCase cLookups[] = {
    {"BankByCode",
     [](IBankData& d) { return d.GetInfomationForBLZ("37040044")->ToString().toStdString(); },
     "BLZ: 37040044\r\nNAME: Commerzbank\r\nBIC: COBADEFFXXX\r\nHBCI_IP: hbci.commerzbank.de\r\n"
     "HBCI_VER: 300\r\nHBCI_ID: \r\nPTAN_URL: \r\nPTAN_VER: \r\nPTAN_USR: \r\nPTAN_ID: "},
    {"UnknownBankCodeGivesEmptyName",
     [](IBankData& d) {
         // An unknown code still gives an info object, with empty BLZ and name, hence "|".
         const auto info = d.GetInfomationForBLZ("99999999");
         return (info->BLZ() + u'|' + info->Name()).toStdString();
     },
     "|"},
    {"BankByBIC",
     [](IBankData& d) { return d.GetInfomationForBIC("COLSDE33XXX")->BLZ().toStdString(); },
     "37050198"},
    {"EightCharacterBICOfAHeadOffice",
     [](IBankData& d) { return d.GetInfomationForBIC("COBADEFF")->BLZ().toStdString(); },
     "37040044"},
    {"SharedBICGivesTheFirstBank",
     [](IBankData& d) { return d.GetInfomationForBIC("BFSWDE33BER")->BLZ().toStdString(); },
     "10020500"},
    {"EmptyBICFindsNoBankWithoutBIC",
     [](IBankData& d) { return d.GetInfomationForBIC("")->Name().toStdString(); }, ""},
    {"BICThatWouldChangeTheQuery",
     [](IBankData& d) {
         // Quotes and a '|' in the BIC must be matched as literal characters, so no bank is found
         // and the name is empty, not that of bank 37040044.
         return d.GetInfomationForBIC(R"(X"] | //BANK[BLZ="37040044)")->Name().toStdString();
     },
     ""},
    {"FindBICForIBANInGroupsOfFour",
     [](IBankData& d) { return d.FindBIC("DE89 3704 0044 0532 0130 00").toStdString(); },
     "COBADEFFXXX"},
    {"FindBICForBankCode", [](IBankData& d) { return d.FindBIC("37050198").toStdString(); },
     "COLSDE33XXX"},
    {"FindBICForLowerCaseIBAN",
     [](IBankData& d) { return d.FindBIC("de89370400440532013000").toStdString(); }, "COBADEFFXXX"},
    {"FindBICForAustrianIBAN",
     [](IBankData& d) { return d.FindBIC("AT61 1904 3002 3457 3201").toStdString(); }, ""},
    {"FindBICForBankWithoutBIC", [](IBankData& d) { return d.FindBIC("80000000").toStdString(); },
     ""},
    {"FindBICForUnknownBankCode",
     [](IBankData& d) { return d.FindBIC("DE02999999990000000000").toStdString(); }, ""},
    {"CardNumber", [](IBankData& d) { return PANAnswer(d, "24370"); },
     "true|37040044|COBADEFFXXX|Commerzbank"},
    {"SharedCardNumberGivesTheFirstBank", [](IBankData& d) { return PANAnswer(d, "20100"); },
     "true|60000000|MARKDEF1600|Bundesbank & <Filiale>"},
    {"UnknownCardNumberClearsTheOutputs", [](IBankData& d) { return PANAnswer(d, "99999"); },
     "false|||"},
    {"EmptyCardNumberFindsNoBankWithoutCardNumber", [](IBankData& d) { return PANAnswer(d, ""); },
     "false|||"},
    {"IBANFromShortAccountNumber",
     [](IBankData& d) {
         // The nine-digit account number is padded with a leading zero to ten digits, 0532013000,
         // behind the bank code and the check digits 89.
         return d.GenerateIBAN("DE", "37040044", "532013000", "", "").toStdString();
     },
     "DE89370400440532013000"},
    {"NoIBANForAnotherCountry",
     [](IBankData& d) { return d.GenerateIBAN("AT", "19043", "234573201", "", "").toStdString(); },
     ""},
    {"ValidIBAN",
     [](IBankData& d) { return d.IsIBANValid("DE89370400440532013000") ? "valid" : "invalid"; },
     "valid"},
    {"WrongCheckDigits",
     [](IBankData& d) { return d.IsIBANValid("DE88370400440532013000") ? "valid" : "invalid"; },
     "invalid"},
    {"EmptyIBAN", [](IBankData& d) { return d.IsIBANValid("") ? "valid" : "invalid"; }, "invalid"},
};

class BankDataLookup : public BankDataTest,
                       public ::testing::WithParamInterface<std::tuple<TRoute, LookupCase>>
{
protected:
    // Before loading a plain instance answers through the component; after it GetInstance gives
    // the instance that answers from the list.
    std::shared_ptr<IBankData> Directory()
    {
        // A fresh TBankData takes the component route while no list is loaded.
        if (std::get<0>(GetParam()) == rtComponent)
            return std::make_shared<TBankData>();
        return WaitForLoadedInstance();
    }
};

TEST_P(BankDataLookup, SameAnswerBeforeAndAfterLoading)
{
    const std::shared_ptr<IBankData> directory = Directory();
    ASSERT_TRUE(directory);
    const LookupCase& lookup = std::get<1>(GetParam());
    EXPECT_EQ(lookup.ask(*directory), lookup.expected);
    // No lookup in the table, failed ones included, may show the reinstall dialog while the
    // component works.
    EXPECT_EQ(fReinstallDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, BankDataLookup,
    ::testing::Combine(::testing::Values(rtComponent, rtLoaded), ::testing::ValuesIn(cLookups)),
    [](const auto& pInfo) {
        // Names become, for example, Component_BankByCode and Loaded_BankByCode.
        return std::string(std::get<0>(pInfo.param) == rtComponent ? "Component_" : "Loaded_") +
               std::get<1>(pInfo.param).name;
    });

TEST_F(BankDataTest, EightCharacterBICMatchesBranchesOnlyBeforeLoading)
{
    // The component finds any bank whose BIC starts with the eight characters; the list only
    // the head office, whose BIC ends in "XXX".
    EXPECT_EQ(TBankData().GetInfomationForBIC("BFSWDE33")->BLZ().toStdString(), "10020500");
    const auto loaded = WaitForLoadedInstance();
    ASSERT_TRUE(loaded);
    // After loading, the eight characters find only a BIC ending in "XXX", and the only BIC
    // starting BFSWDE33 ends in BER, so the BLZ is empty.
    EXPECT_EQ(loaded->GetInfomationForBIC("BFSWDE33")->BLZ().toStdString(), "");
    // The loaded list also folds the case of a full eleven-character BIC.
    EXPECT_EQ(loaded->GetInfomationForBIC("colsde33xxx")->BLZ().toStdString(), "37050198");
}

TEST_F(BankDataTest, ForeignIBANGetsNoBICWithoutAskingTheComponent)
{
    TBankData directory;
    const int before = fComponent->Calls();
    EXPECT_EQ(directory.FindBIC("AT611904300234573201").toStdString(), "");
    // An unchanged count shows a non-German IBAN gets its empty answer before any component call.
    EXPECT_EQ(fComponent->Calls(), before);
}

TEST_F(BankDataTest, LookupsGoToTheComponentUntilTheNextGetInstanceAfterLoading)
{
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    int calls = fComponent->Calls();
    EXPECT_EQ(first->FindBIC("37040044").toStdString(), "COBADEFFXXX");
    // Before loading, the instance from GetInstance still answers through the component.
    EXPECT_GT(fComponent->Calls(), calls);

    const std::shared_ptr<IBankData> loaded = WaitForLoadedInstance();
    ASSERT_TRUE(loaded);
    // Loading makes a new instance, and GetInstance returns it from then on.
    EXPECT_NE(loaded, first);
    EXPECT_EQ(TBankData::GetInstance(), loaded);

    calls = fComponent->Calls();
    EXPECT_EQ(loaded->FindBIC("37040044").toStdString(), "COBADEFFXXX");
    EXPECT_EQ(loaded->GetInfomationForBLZ("37050198")->Name().toStdString(), "Sparkasse KölnBonn");
    EXPECT_EQ(loaded->GetInfomationForBIC("COLSDE33XXX")->BLZ().toStdString(), "37050198");
    QString blz, bic, name;
    EXPECT_TRUE(loaded->GetBankDataForPAN("37050", blz, bic, name));
    // The four lookups on the loaded instance never reach the component.
    EXPECT_EQ(fComponent->Calls(), calls);
    // The loaded flag holds for every instance, the first one included.
    EXPECT_EQ(first->GetInfomationForBLZ("37040044")->Name().toStdString(), "Commerzbank");
    EXPECT_EQ(fComponent->Calls(), calls);
}

// A thread keeps the list and the entries it looked up in; a list installed later is the one it
// answers from at its next lookup, as every other thread does.
TEST_F(BankDataTest, AThreadThatLookedUpBeforeAnswersFromAListInstalledLater)
{
    const std::shared_ptr<IBankData> loaded = WaitForLoadedInstance();
    ASSERT_TRUE(loaded);
    std::mutex lock;
    std::condition_variable changed;
    // 0 at start, 1 once the worker has looked up, 2 once the new table is installed; every change
    // happens under lock.
    int step = 0;
    std::string before;
    std::string after;
    std::thread worker([&] {
        before = TBankData::GetInstance()->GetInfomationForBLZ("37050198")->Name().toStdString();
        std::unique_lock held(lock);
        step = 1;
        changed.notify_all();
        // wait releases the lock while blocked, and the predicate guards against spurious wakeups.
        changed.wait(held, [&] { return step == 2; });
        // The lock is released before the second lookup, so the lookup never runs while holding
        // it.
        held.unlock();
        after = TBankData::GetInstance()->GetInfomationForBLZ("37050198")->Name().toStdString();
    });
    {
        std::unique_lock held(lock);
        // Waiting for step 1 makes sure before is written before the main thread reads it.
        changed.wait(held, [&] { return step == 1; });
    }
    EXPECT_EQ(before, "Sparkasse KölnBonn");
    EXPECT_EQ(loaded->GetInfomationForBLZ("37050198")->Name().toStdString(), before);
    // The new table holds only bank 37050198 under a new name.
    TBankData::InstallTable(TBankDataTable::FromXML(
        "<BANKS><BANK><BLZ>37050198</BLZ><BIC>COLSDE33XXX</BIC><NAME>Neuer Name</NAME></BANK>"
        "</BANKS>"));
    {
        const std::lock_guard held(lock);
        // step is set under the lock so the worker's predicate sees it, and notify_all follows
        // after the lock is released.
        step = 2;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(after, "Neuer Name");
    EXPECT_EQ(loaded->GetInfomationForBLZ("37050198")->Name().toStdString(), "Neuer Name");
    // The new table lacks 37040044, so the loaded instance answers empty rather than asking the
    // component.
    EXPECT_EQ(loaded->FindBIC("37040044").toStdString(), "");
}

TEST_F(BankDataTest, ListWithoutBanksIsNeverLoaded)
{
    TLogRecorder* recorder = nullptr;
    const auto handler = std::make_shared<TLogRecorder>();
    recorder = handler.get();
    TMessageManager::Enregister(handler);
    // The component now gives an empty whole list, so loading has nothing to parse.
    fComponent->SetWholeList(QString());

    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    // WaitFor keeps polling until the background load has logged its warning.
    EXPECT_TRUE(WaitFor([&] {
        return recorder->Contains(
            "No XML bank data present. Remitra might be very slow or will not work at all.");
    }));
    // GetInstance is asked twice and keeps returning the first instance, so no loaded instance
    // replaces it.
    EXPECT_EQ(TBankData::GetInstance(), first);
    EXPECT_EQ(TBankData::GetInstance(), first);
    // That instance still answers through the component.
    EXPECT_EQ(first->GetInfomationForBLZ("37040044")->Name().toStdString(), "Commerzbank");
    TMessageManager::Deregister(handler);
}

TEST_F(BankDataTest, BrokenListKeepsAskingTheComponent)
{
    const auto handler = std::make_shared<TLogRecorder>();
    TMessageManager::Enregister(handler);
    // An unclosed BLZ makes the list's XML fail to parse, so loading fails.
    fComponent->SetWholeList("<BAC><BANKS><BANK><BLZ>1</BANKS></BAC>");

    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    EXPECT_TRUE(WaitFor([&] { return handler->Contains("loading the bank list failed"); }));
    EXPECT_EQ(TBankData::GetInstance(), first);
    // After the failed load, the first instance still gets its BIC from the component.
    EXPECT_EQ(first->FindBIC("37050198").toStdString(), "COLSDE33XXX");
    TMessageManager::Deregister(handler);
}

TEST_F(BankDataTest, MissingComponentShowsTheReinstallDialogOnceAndIsNotTriedAgain)
{
    int attempts = 0;
    // Every attempt to make the component throws, and attempts counts how often the factory is
    // tried.
    TBankData::SetBankInfoFactory([&attempts]() -> std::shared_ptr<IBACBankInfo> {
        ++attempts;
        throw EOleSysError("class not registered", qint32(0x80040154));
    });
    const std::shared_ptr<IBankData> directory = TBankData::GetInstance();
    ASSERT_TRUE(directory);
    // The failed attempt within GetInstance shows the dialog once.
    EXPECT_EQ(fReinstallDialogs, 1);

    QString blz, bic, name;
    // Every lookup without a component answers empty or false rather than throwing.
    EXPECT_EQ(directory->GetInfomationForBLZ("37040044")->Name().toStdString(), "");
    EXPECT_EQ(directory->GetInfomationForBIC("COBADEFFXXX")->Name().toStdString(), "");
    EXPECT_EQ(directory->FindBIC("37040044").toStdString(), "");
    EXPECT_FALSE(directory->GetBankDataForPAN("24370", blz, bic, name));
    EXPECT_EQ(directory->GenerateIBAN("DE", "37040044", "532013000", "", "").toStdString(), "");
    // An import checks one IBAN per row.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(directory->IsIBANValid("DE89370400440532013000"));
    // GetInstance still returns the same instance and does not try to load again.
    EXPECT_EQ(TBankData::GetInstance(), directory);

    EXPECT_EQ(fReinstallDialogs, 1) << "the reinstall message is shown once per run";
    EXPECT_EQ(attempts, 1) << "a component that could not be made is not tried again";

    // Shutdown begins a new run, so the next instance tries the factory again and the dialog may
    // show once more.
    TBankData::Shutdown();
    EXPECT_FALSE(TBankData().IsIBANValid("DE89370400440532013000"));
    EXPECT_EQ(attempts, 2) << "a new run tries again";
    EXPECT_EQ(fReinstallDialogs, 2);
}

// A component whose every call fails, as a broken installation does.
class TFailingBankInfo : public IBACBankInfo
{
public:
    QString GetBankInfoXML(const QString&) override { throw Fail(); }
    QString QueryBanksXML(const QString&) override { throw Fail(); }
    QString GetXPathText(const QString&, const QString&) override { throw Fail(); }
    QString CreateIBAN(const QString&, const QString&, const QString&, const QString&,
                       const QString&) override
    {
        throw Fail();
    }
    QString GetBIC(const QString&) override { throw Fail(); }
    bool IsValidIBAN(const QString&) override { throw Fail(); }

private:
    // Builds the exception that every method throws.
    static EOleException Fail() { return EOleException("component failure", qint32(0x80004005)); }
};

TEST_F(BankDataTest, ComponentFailuresBecomeEmptyAnswersAndOnlyIBANWorkShowsTheDialog)
{
    TBankData::SetBankInfoFactory([] { return std::make_shared<TFailingBankInfo>(); });
    TBankData directory;
    QString blz, bic, name;
    EXPECT_EQ(directory.GetInfomationForBLZ("37040044")->Name().toStdString(), "");
    EXPECT_EQ(directory.GetInfomationForBIC("COBADEFFXXX")->Name().toStdString(), "");
    EXPECT_EQ(directory.FindBIC("37040044").toStdString(), "");
    EXPECT_FALSE(directory.GetBankDataForPAN("24370", blz, bic, name));
    // Lookups that fail in the component show no dialog.
    EXPECT_EQ(fReinstallDialogs, 0);

    EXPECT_EQ(directory.GenerateIBAN("DE", "37040044", "532013000", "", "").toStdString(), "");
    // A failing IBAN call shows the dialog, and later IBAN failures in the same run do not show it
    // again.
    EXPECT_EQ(fReinstallDialogs, 1);
    EXPECT_FALSE(directory.IsIBANValid("DE89370400440532013000"));
    EXPECT_FALSE(directory.IsIBANValid("DE89370400440532013000"));
    EXPECT_EQ(fReinstallDialogs, 1) << "once per run";
}

TEST_F(BankDataTest, WholeListIsTheComponentsListWithoutItsEnclosingElement)
{
    // The component wraps its list in a BAC element, as the broken list in an earlier test is;
    // GetXMLBankInformation returns it with that element removed.
    const QString xml = TBankData().GetXMLBankInformation();
    EXPECT_TRUE(xml.startsWith("<BANKS><BANK><BLZ>10010010</BLZ>")) << xml.left(60).toStdString();
    EXPECT_TRUE(xml.endsWith("</BANK></BANKS>"));
}
} // namespace
