/*
 * Tests the shell path combo box as it hangs on a shell link, next to a recording control on the
 * same link that shows what the combo passes on. Before each test the fixture builds nested
 * folders in the work folder and sets an empty mount table. It also installs a scripted dialog
 * service, links the combo and fills it. TearDown undoes that wiring in reverse order. The tests
 * cover the fixed desktop/computer/drive entries, the temporary folder chain a chosen path adds,
 * echo suppression, remounts, error messages, path lookup, popup width and pasting.
 */
#include "shell/combo/TQuorShellCombo.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "shellui/TShellControlHelper.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

namespace
{
// Records what the combo tells the other controls of its link.
class TRecordingControl : public IQuorShellControl
{
public:
    void SetShellLink(TQuorShellLink*) override {}
    TQuorShellLink* GetShellLink() override { return nullptr; }
    // Each broadcast path is appended in order, so a test can compare the exact sequence; an empty
    // list means the combo told the link nothing that reached this control.
    void PathChanged(const IItemIdListPtr& pPIDL) override { fPaths.append(pPIDL->Path()); }
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override {}
    void SelectAll() override {}
    void Refresh(TRefreshLevel, const IItemIdListPtr&) override {}
    bool GoUp() override { return false; }

    QStringList fPaths;
};

class ShellComboTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // An empty mount table leaves the root as the only drive below the computer, which the
        // first test depends on.
        UseMountTable("");
        for (const char* folder : {"Archiv/2026/Januar", "Export"})
            ASSERT_TRUE(QDir(Work()).mkpath(QString::fromUtf8(folder)));
        // Installed before the combo is linked and filled, so every message it raises from here on
        // is counted by fDialogs.
        TDialog::SetService(fDialogs);
        // fOther registers before the combo joins the link, so it receives every broadcast the
        // combo makes.
        fLink.RegisterShellControl(&fOther);
        fCombo.SetShellLink(&fLink);
        fCombo.FullRefresh();
    }
    void TearDown() override
    {
        // The combo is unlinked before fOther is unregistered, the reverse of SetUp; the clipboard
        // is cleared so pasted files do not carry into the next test.
        fCombo.SetShellLink(nullptr);
        fLink.UnregisterShellControl(&fOther);
        QApplication::clipboard()->clear();
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }

    // Caption and indent of every entry from the first one of the given indent on.
    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < fCombo.count(); ++i)
            entries.append(QStringLiteral("%1:%2").arg(fCombo.Indent(i)).arg(fCombo.itemText(i)));
        return entries;
    }
    // Returns the first entry whose item has a PIDL for the given special folder, skipping items
    // or PIDLs that are null; -1 if there is none.
    int IndexOfSpecial(TQuorShellFolder pFolder) const
    {
        for (int i = 0; i < fCombo.count(); ++i)
            if (TQuorComboItem* item = fCombo.GetQuorComboItem(i);
                item && item->PIDL() && item->PIDL()->IsSpecialFolder(pFolder))
                return i;
        return -1;
    }
    // The text is set directly and only a Return key press is sent, which is enough for the line
    // edit to treat it as confirmed input.
    void TypeAndEnter(const QString& pText)
    {
        fCombo.lineEdit()->setText(pText);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(fCombo.lineEdit(), &press);
    }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    TQuorShellLink fLink;
    TRecordingControl fOther;
    TQuorShellCombo fCombo;
};

TEST_F(ShellComboTest, ListsTheDesktopItsFoldersAndTheDrivesBelowTheComputer)
{
    // At least three entries: the desktop, the computer and one drive.
    ASSERT_GT(fCombo.count(), 2);
    EXPECT_EQ(fCombo.Indent(0), 0);
    EXPECT_EQ(fCombo.itemText(0), TNodewalk::GetDesktopName());
    const int computer = IndexOfSpecial(SF_DRIVES);
    ASSERT_GT(computer, 0);
    EXPECT_EQ(fCombo.Indent(computer), 1);
    // The drives follow the computer one level deeper: here only the root.
    ASSERT_LT(computer + 1, fCombo.count());
    EXPECT_EQ(fCombo.Indent(computer + 1), 2);
    EXPECT_EQ(fCombo.GetQuorComboItem(computer + 1)->Path(), "/");
    // A fresh list holds only persistent entries; folder chain entries added later are not
    // persistent.
    for (int i = 0; i < fCombo.count(); ++i)
        EXPECT_TRUE(fCombo.GetQuorComboItem(i)->Persistent()) << i;
}

TEST_F(ShellComboTest, TypingAPathShowsItsFolderChainAndTellsTheLink)
{
    TypeAndEnter(Work() + "/Archiv/2026");
    const int root = fCombo.IndexOfPath("/");
    ASSERT_GE(root, 0);
    // With Work() as "/tmp/w" the parts are tmp, w, Archiv, 2026, so four chain entries follow the
    // root and the current index is root + 4.
    const QStringList parts = (Work() + "/Archiv/2026").split(u'/', Qt::SkipEmptyParts);
    ASSERT_EQ(fCombo.currentIndex(), root + parts.size());
    for (int i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ(fCombo.itemText(root + 1 + i), parts[i]);
        // Each part sits one indent deeper than the one before it, starting one level below the
        // root.
        EXPECT_EQ(fCombo.Indent(root + 1 + i), fCombo.Indent(root) + 1 + i);
        EXPECT_FALSE(fCombo.GetQuorComboItem(root + 1 + i)->Persistent());
    }
    EXPECT_EQ(fCombo.SelectedFolder(), Work() + "/Archiv/2026");
    // Exactly one broadcast: the confirmed path, once.
    EXPECT_EQ(fOther.fPaths, QStringList{Work() + "/Archiv/2026"});

    // Another folder replaces the chain rather than adding to it.
    const int before = fCombo.count();
    fCombo.SetSelectedFolder(Work() + "/Export");
    // With Work() as "/tmp/w" the chain tmp, w, Archiv, 2026 becomes tmp, w, Export, so the count
    // drops by one.
    EXPECT_EQ(fCombo.count(), before - 1);
    EXPECT_EQ(fCombo.currentText(), "Export");
    EXPECT_EQ(fOther.fPaths.last(), Work() + "/Export");
}

TEST_F(ShellComboTest, TheLinkMovesTheComboWithoutAnEcho)
{
    // The change comes in from the link with fOther as sender; nothing comes back to fOther, so
    // the combo follows without broadcasting again.
    fLink.PathChanged(&fOther, TQuorItemIdList::Parse(Work() + "/Archiv/2026/Januar"));
    EXPECT_EQ(fCombo.SelectedFolder(), Work() + "/Archiv/2026/Januar");
    EXPECT_TRUE(fOther.fPaths.isEmpty());
}

TEST_F(ShellComboTest, AMountedDriveRefreshesTheListAndKeepsTheFolder)
{
    fCombo.SetSelectedFolder(Work() + "/Archiv");
    ASSERT_TRUE(QDir(Work()).mkdir("stick"));
    // One mount table line declaring the new folder as a mounted vfat device.
    UseMountTable(QFile::encodeName("/dev/sdb1 " + Work() + "/stick vfat rw 0 0\n"));
    // Forgets the broadcast from SetSelectedFolder above, so only what the remount sends is
    // checked.
    fOther.fPaths.clear();
    // Called directly so the test does not wait for the notifier to notice the changed table.
    fCombo.ChangeNotifier()->CheckMounts();
    EXPECT_GE(fCombo.IndexOfPath(Work() + "/stick"), 0);
    EXPECT_EQ(fCombo.SelectedFolder(), Work() + "/Archiv");
    EXPECT_TRUE(fOther.fPaths.isEmpty()) << "a refresh moved the other controls";
}

TEST_F(ShellComboTest, AnUnknownPathIsReportedOnlyWithErrorMessages)
{
    // A missing folder raises no dialog while error messages are off.
    fCombo.SetSelectedFolder(Work() + "/fehlt");
    EXPECT_EQ(fDialogs->CallCount(), 0);
    fCombo.SetShowErrorMessages(true);
    fCombo.SetSelectedFolder(Work() + "/fehlt");
    ASSERT_EQ(fDialogs->CallCount(), 1);
    // The message ends with the path that was asked for, after a colon.
    EXPECT_TRUE(fDialogs->Calls().first().Text.endsWith(": " + Work() + "/fehlt"));
}

TEST_F(ShellComboTest, IndexOfPathIgnoresCaseAndTrailingSlashes)
{
    fCombo.SetSelectedFolder(Work() + "/Export");
    const int index = fCombo.currentIndex();
    // Differing letter case and a trailing slash still find the entry of the selected folder.
    EXPECT_EQ(fCombo.IndexOfPath(Work() + "/export/"), index);
    // The desktop is found by its display name at index 0.
    EXPECT_EQ(fCombo.IndexOfPath(TNodewalk::GetDesktopName()), 0);
    EXPECT_EQ(fCombo.IndexOfPath(Work() + "/fehlt"), -1);
}

TEST_F(ShellComboTest, ANarrowComboOpensAWideListAndNotesTheCancel)
{
    // A width of 120 is narrower than the minimum drop-down width checked below.
    fCombo.resize(120, fCombo.sizeHint().height());
    fCombo.show();
    fCombo.showPopup();
    // While the popup is open it counts as cancelled; only choosing an item clears that.
    EXPECT_TRUE(fCombo.Cancelled());
    EXPECT_GE(fCombo.view()->minimumWidth(), TQuorCustomEditComboBox::MinimumDropDownWidth);
    fCombo.hidePopup();
    EXPECT_TRUE(fCombo.IsClosingUp());
    // Choosing the computer entry clears the cancelled state.
    fCombo.SetItemIndex(IndexOfSpecial(SF_DRIVES));
    EXPECT_FALSE(fCombo.Cancelled());
}

TEST_F(ShellComboTest, PastingCopiedFilesTakesTheFirstName)
{
    // Two paths go onto the clipboard as file data, the form a file copy puts there.
    QApplication::clipboard()->setMimeData(
        TShellControlHelper::GetDataObjectForMultiFiles({Work() + "/Export", Work() + "/Archiv"}));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(fCombo.lineEdit(), &paste);
    // Ctrl+V in the line edit takes only the first of the copied paths.
    EXPECT_EQ(fCombo.currentText(), Work() + "/Export");
}
} // namespace
