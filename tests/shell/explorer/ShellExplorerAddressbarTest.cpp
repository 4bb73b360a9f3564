/*
 * Checks that a path typed into the explorer pane's address bar that leads nowhere brings an error
 * box only when error messages are switched on, and that the bar stays on the last good folder
 * either way. SetUp makes a real folder to start from and puts a scripted dialog service in place
 * of the real one, so each box the bar asks for is counted instead of shown. TearDown removes that
 * service again. Each parameter row gives the setting and the number of boxes expected.
 */
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "shell/explorer/TQuorShellExplorerAddressbar.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QDir>

namespace
{
// One row of the parameter table: a name for the generated test, the setting handed to the pane,
// and how many error boxes that setting must cause.
struct TMessageCase
{
    const char* Name;
    bool ShowErrorMessages;
    int Boxes;
};

class AddressbarMessages : public ShellTestHome, public testing::WithParamInterface<TMessageCase>
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // The folder that exists, so that the bar has a valid path to stay on when the second path
        // fails.
        ASSERT_TRUE(QDir(Work()).mkpath("Buchhaltung"));
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        // The service is taken away before the base class tears down the work folders.
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

TEST_P(AddressbarMessages, APathThatLeadsNowhereIsReportedOnlyWhenAsked)
{
    TQuorShellExplorerAddressbar pane(nullptr);
    pane.SetShowErrorMessages(GetParam().ShowErrorMessages);
    // The setting lives in the bar, which is the one that meets the typed path.
    EXPECT_EQ(pane.Addressbar()->GetShowErrorMessages(), GetParam().ShowErrorMessages);
    EXPECT_EQ(pane.ShowErrorMessages(), GetParam().ShowErrorMessages);

    // A good path first: the failing one must leave the bar here, as the last check shows.
    pane.Addressbar()->SetPath(Work() + "/Buchhaltung");
    const QString missing = Work() + "/gibt-es-nicht";
    pane.Addressbar()->SetPath(missing);
    ASSERT_EQ(fDialogs->CallCount(), GetParam().Boxes);
    if (GetParam().Boxes > 0)
    {
        EXPECT_EQ(fDialogs->Calls().first().Kind, "ShowError");
        // The box names the path that was typed: its text ends in ": " followed by the missing
        // path, and the whole text is printed on failure.
        EXPECT_TRUE(fDialogs->Calls().first().Text.endsWith(": " + missing))
            << fDialogs->Calls().first().Text.toStdString();
    }
    EXPECT_EQ(pane.Addressbar()->Path(), Work() + "/Buchhaltung");
}

INSTANTIATE_TEST_SUITE_P(Settings, AddressbarMessages,
                         testing::Values(TMessageCase{"Off", false, 0},
                                         TMessageCase{"On", true, 1}),
                         [](const testing::TestParamInfo<TMessageCase>& pInfo) {
                             // The row's Name becomes the test's suffix, so the cases read as
                             // Settings/AddressbarMessages.APathThatLeadsNowhere…/Off and …/On.
                             return std::string(pInfo.param.Name);
                         });
} // namespace
