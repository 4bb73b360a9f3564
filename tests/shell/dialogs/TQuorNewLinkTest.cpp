/*
 * Tests TQuorNewLink::Create and the dialog that wraps it. A local target becomes a symlink, and
 * an address becomes a desktop entry file. The link is named after the target unless a name is
 * given. A missing target, a taken name or an empty target throws ENodewalkError and leaves the
 * links folder untouched. The dialog proposes a name from the typed target. On accept it either
 * reports the refusal and stays unaccepted, or records the created path.
 */
#include "shell/dialogs/TQuorNewLink.h"
#include "shell/dialogs/TQuorNewLinkDialog.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "system/shell/ENodewalkError.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace
{
// Fixture with a target file Ablage/Kontoauszug.pdf and an empty Links folder where links are
// made. Messages go to the scripted service.
class NewLinkTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        TDialog::SetService(fDialogs);
        WriteFile(Work() + "/Ablage/Kontoauszug.pdf", "%PDF");
        QDir(Work()).mkpath("Links");
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }
    QString Links() const { return Work() + "/Links"; }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

struct TLinkCase
{
    const char* fName;
    // Relative to the work folder unless it is an address.
    QString fTarget;
    // Empty when the name is to come from the target.
    QString fLinkName;
    // The file made below the links folder; empty when the link is refused.
    QString fMade;
};

class NewLinkCases : public NewLinkTest, public ::testing::WithParamInterface<TLinkCase>
{
};

TEST_P(NewLinkCases, MakesTheLinkOrRefusesWithoutTouchingWhatIsThere)
{
    // An existing entry in the links folder. The TakenName case collides with it, and every
    // refusal checks that it is left as it was.
    WriteFile(Links() + "/Belegt", "bleibt");
    const TLinkCase& c = GetParam();
    // An address is recognised by ://. Addresses and the empty target are passed unchanged; every
    // other target is made absolute below the work folder.
    const bool address = c.fTarget.contains("://");
    const QString target = address || c.fTarget.isEmpty() ? c.fTarget : Work() + "/" + c.fTarget;
    if (c.fMade.isEmpty())
    {
        EXPECT_THROW(TQuorNewLink::Create(Links(), target, c.fLinkName), ENodewalkError);
        EXPECT_EQ(Read(Links() + "/Belegt"), "bleibt");
        // System entries are listed too, so the refusal must leave nothing at all beside Belegt.
        EXPECT_EQ(QDir(Links()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Belegt"});
        return;
    }
    const QString made = TQuorNewLink::Create(Links(), target, c.fLinkName);
    EXPECT_EQ(made, Links() + "/" + c.fMade);
    if (address)
    {
        const QByteArray entry = Read(made);
        // An address yields a file that starts with these two header lines and holds a URL line
        // for the exact target.
        EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Link\n")) << entry.constData();
        EXPECT_TRUE(entry.contains("URL=" + target.toUtf8() + "\n")) << entry.constData();
    }
    else
        EXPECT_EQ(QFileInfo(made).symLinkTarget(), target);
}

INSTANTIATE_TEST_SUITE_P(
    , NewLinkCases,
    ::testing::Values(
        TLinkCase{"FileByItsOwnName", "Ablage/Kontoauszug.pdf", "", "Kontoauszug.pdf"},
        TLinkCase{"FolderUnderAGivenName", "Ablage", "Belege", "Belege"},
        TLinkCase{"AddressAsDesktopEntry", "https://bank.example/login", "",
                  "bank.example.desktop"},
        TLinkCase{"AddressUnderAGivenName", "https://bank.example/login", "Bank", "Bank.desktop"},
        TLinkCase{"MissingTarget", "Ablage/fehlt.pdf", "", ""},
        TLinkCase{"TakenName", "Ablage", "Belegt", ""}, TLinkCase{"EmptyTarget", "", "Leer", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Typing a target fills the name field with its file name. Accepting a missing target shows one
// message naming it, keeps the result Rejected and records no path. After the target is fixed,
// accept makes the link under the typed name.
TEST_F(NewLinkTest, TheDialogProposesTheNameAndKeepsOpenWithTheReasonOfARefusal)
{
    TQuorNewLinkDialog dialog(Links());
    dialog.TargetEdit()->setText(Work() + "/Ablage/fehlt.pdf");
    EXPECT_EQ(dialog.NameEdit()->text(), "fehlt.pdf");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains("fehlt.pdf"));
    EXPECT_TRUE(dialog.CreatedPath().isEmpty());

    dialog.TargetEdit()->setText(Work() + "/Ablage/Kontoauszug.pdf");
    dialog.NameEdit()->setText("Auszug");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CreatedPath(), Links() + "/Auszug");
    EXPECT_EQ(QFileInfo(dialog.CreatedPath()).symLinkTarget(), Work() + "/Ablage/Kontoauszug.pdf");
}

class NewLinkScreenshots : public TScreenshotTest<NewLinkTest>
{
};

TEST_F(NewLinkScreenshots, NewLinkDialog)
{
    TQuorNewLinkDialog dialog(Links());
    dialog.TargetEdit()->setText(Work() + "/Ablage/Kontoauszug.pdf");
    // The target is filled in first, so the shot shows the proposed name.
    Save(&dialog, "NewLinkDialog");
}
} // namespace
