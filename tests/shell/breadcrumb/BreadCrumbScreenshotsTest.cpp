/*
 * Saves screenshots of the breadcrumb bar in each of its four painting styles, and of the shell
 * bar with its history and search panes, its open drop-down and its search text. Before each test
 * the fixture builds a small folder tree under the work folder, and Deep returns its deepest
 * folder. Each test follows the same order: build the widgets, show them, pump events with Settle,
 * call UpdateMetrics so items have bounds, set item states directly, then grab the widget into a
 * PNG under fFolder.
 */
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbPopupMenu.h"
#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/breadcrumb/TQuorShellSearchEdit.h"
#include "shellui/TQuorSystemImageList.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
class BreadCrumbScreenshots : public TScreenshotTest<ShellTestHome>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        // When the base fixture reports the test as skipped, the folders are not created.
        if (IsSkipped())
            return;
        QDir(Work()).mkpath("Buchhaltung/Lastschriften 2026/Januar");
        QDir(Work()).mkpath("Buchhaltung/Lastschriften 2026/Februar");
        QDir(Work()).mkpath("Buchhaltung/Belege");
    }
    // Three levels below the work folder, so every bar has a root button plus several crumbs.
    QString Deep() const { return Work() + "/Buchhaltung/Lastschriften 2026/Januar"; }
    // This does not wait on a condition. Five passes of processEvents let queued layout and paint
    // events run after a show or a state change.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

TEST_F(BreadCrumbScreenshots, Painters)
{
    const std::pair<TBreadCrumbStyle, const char*> styles[] = {{bsClassic, "Classic"},
                                                               {bsWindowsThemed, "Themed"},
                                                               {bsBreadCrumbThemed, "AddressBar"},
                                                               {bsSkinned, "Skinned"}};
    for (const auto& [style, name] : styles)
    {
        QWidget panel;
        auto* form = new QFormLayout(&panel);
        // Each call adds one shell bar in the current style, showing Deep at the given width, and
        // returns it so its item states can be set after layout.
        auto addRow = [&](const QString& pLabel, int pWidth) {
            auto* bar = new TQuorShellBreadCrumbBar(&panel);
            bar->SetStyle(style);
            bar->SetPath(Deep());
            bar->setFixedWidth(pWidth);
            form->addRow(pLabel, bar);
            return bar;
        };
        addRow("Normal:", 520);
        // The shell bar is kept for the hot row because only its caption's display state is
        // changed, and that triggers no navigation.
        TQuorShellBreadCrumbBar* hot = addRow("Mauszeiger darüber:", 520);
        // A plain row: a pressed caption of the shell bar would go to that folder.
        auto* pressed = new TBreadCrumbControl(&panel);
        pressed->SetStyle(style);
        pressed->SetImages(TQuorSystemImageList::GetInstance(si_small));
        pressed->SetPath(Deep());
        pressed->setFixedWidth(520);
        form->addRow("Gedrückt:", pressed);
        TQuorShellBreadCrumbBar* open = addRow("Liste geöffnet:", 520);
        TQuorShellBreadCrumbBar* focused = addRow("Tastatur:", 520);
        TQuorShellBreadCrumbBar* folded = addRow("Gekürzt:", 300);
        TQuorShellBreadCrumbBar* edit = addRow("Bearbeiten:", 520);
        panel.show();
        Settle();
        // Metrics are updated only after the panel is shown and settled, so each item's bounds and
        // the overflow count exist before states are set and before OverflowCount is read.
        for (TBreadCrumbControl* bar :
             {(TBreadCrumbControl*)hot, (TBreadCrumbControl*)pressed, (TBreadCrumbControl*)open,
              (TBreadCrumbControl*)focused, (TBreadCrumbControl*)folded, (TBreadCrumbControl*)edit})
            bar->UpdateMetrics();
        // Count - 2 picks the crumb just before the last one, the parent of the shown folder.
        const int crumb = hot->Items().Count() - 2;
        // Counted separately because the plain control's item list need not match the shell bar's.
        const int pressedCrumb = pressed->Items().Count() - 2;
        hot->Items()[crumb]->SetCaptionState(zsHot);
        // Down states are drawn without the click behind them.
        open->OnItemClick = [](TCustomBreadCrumbControl*, TBreadCrumbItem*, bool, bool,
                               bool& pHandled) { pHandled = true; };
        // The plain control draws a pressed caption without navigating anywhere.
        pressed->Items()[pressedCrumb]->SetCaptionState(zsDown);
        // The arrow button is set down on the bar whose click handler was just swallowed, so only
        // the open-list look is drawn.
        open->Items()[crumb]->SetButtonState(zsDown);
        focused->Items()[crumb]->SetFocused(true);
        EXPECT_GT(folded->OverflowCount(), 0);
        // The edit row switches to its editor before the panel is resized.
        edit->BeginEdit();
        // Resizes the panel to fit all rows, including the edit row's editor, before the grab.
        panel.adjustSize();
        // Repaints the rows whose states were set directly, so the grab shows them.
        for (QWidget* bar : {(QWidget*)hot, (QWidget*)pressed, (QWidget*)open, (QWidget*)focused})
            bar->update();
        QApplication::processEvents();
        // The style name becomes part of the file name, for example BreadCrumbClassic.png.
        EXPECT_TRUE(panel.grab().save(fFolder + "/BreadCrumb" + name + ".png"));
    }
}

TEST_F(BreadCrumbScreenshots, ShellBarWithPanesAndDropDown)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new TQuorShellBreadCrumbBar(&window);
    layout->addWidget(bar);
    layout->addStretch();
    // Two paths in a row give the history pane a back entry to draw as enabled.
    bar->SetPath(Work() + "/Buchhaltung");
    bar->SetPath(Deep());
    bar->SetVisiblePanes(bpHistory | bpSearchEdit);
    window.resize(760, 260);
    window.show();
    Settle();
    bar->UpdateMetrics();
    EXPECT_TRUE(bar->grab().save(fFolder + "/ShellBreadCrumbBar.png"));
    // Pressing the arrow of the crumb before the last one opens the drop-down, which must be
    // visible once events have settled.
    bar->Items()[bar->Items().Count() - 2]->SetButtonState(zsDown);
    Settle();
    TQuorShellBreadCrumbPopupMenu* menu = bar->PopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->grab().save(fFolder + "/ShellBreadCrumbDropDown.png"));
    // The menu is closed before typing so the last grab shows only the bar and its search text.
    menu->Close();
    bar->SearchEdit()->setText("Miete");
    Settle();
    EXPECT_TRUE(bar->grab().save(fFolder + "/ShellBreadCrumbBarSearch.png"));
}
} // namespace
