#include "shell/combo/TQuorShellCombo.h"
#include "system/enum/TQuorSelectionList.h"
#include "tests/shell/tree/ShellTreeFixture.h"
#include "tests/support/ScreenshotTest.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

namespace
{
class TreeScreenshots : public TScreenshotTest<ShellTreeTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        if (IsSkipped())
            return;
        // The machine's own mounts would fill the computer with pseudo file systems.
        UseMountTable("");
        for (const char* name : {"Archiv/2026/Februar", "Lastschriften mit langem Namen"})
            QDir(Work()).mkpath(QString::fromUtf8(name));
        WriteFile(Config() + "/gtk-3.0/bookmarks", "file://" + QFile::encodeName(Home()) +
                                                       "/Dokumente\nfile://" +
                                                       QFile::encodeName(Work()) + "/Export\n");
    }
};

TEST_F(TreeScreenshots, ShellTree)
{
    // The explorer's side pane: quick access, the computer and the network.
    TQuorShellTree tree;
    tree.resize(260, 420);
    tree.FillRoots();
    tree.SetSelectedFolder(Work() + "/Archiv/2026/Januar");
    tree.show();
    tree.scrollToTop();
    Save(&tree, "ShellTree");

    // Rooted at one folder with check boxes, as the import chooses folders.
    TQuorShellLink link;
    link.SetSelectionList(std::make_unique<TQuorSelectionList>());
    TQuorShellTree checked;
    checked.resize(260, 260);
    checked.SetShellLink(&link);
    checked.SetCheckboxes(true);
    checked.SetRootedAtFileSystemFolder(Work());
    checked.FillRoots();
    checked.SetSelectedFolder(Work() + "/Archiv/2026/Januar");
    checked.ToggleCheckBox(Node(checked, "Archiv/2026/Januar"));
    checked.ToggleCheckBox(Node(checked, "Export"));
    Save(&checked, "ShellTreeCheckBoxes");
    checked.SetShellLink(nullptr);
}

TEST_F(TreeScreenshots, ShellCombo)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* combo = new TQuorShellCombo(&panel);
    layout->addWidget(combo);
    layout->addStretch();
    combo->FullRefresh();
    combo->SetSelectedFolder(Work() + "/Archiv/2026/Januar");
    panel.resize(420, 60);
    Save(&panel, "ShellCombo");

    // The open list with the folder chain below the drive.
    combo->showPopup();
    QApplication::processEvents();
    QWidget* popup = combo->view()->window();
    EXPECT_TRUE(popup->grab().save(fFolder + "/ShellComboList.png"));
    combo->hidePopup();
}
} // namespace
