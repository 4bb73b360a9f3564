// A rename the file system refuses because the name is taken, in each control that renames in
// place: the user reads why in German, with the name typed, and corrects it in a new editor.
#include "shell/list/TQuorShellList.h"
#include "shell/tree/TQuorShellTree.h"
#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorSystemShellView.h"
#include "tests/shell/view/FolderControlTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A control over the work folder with "Alt" selected; keys go to View, the editor opens in it.
struct TRenamingControl
{
    // Owns the control for the test's duration; View is the item view inside it that takes keys
    // and hosts the editor.
    std::unique_ptr<QWidget> Owner;
    QAbstractItemView* View = nullptr;
};

struct TRenameCase
{
    const char* Name;
    // Builds a control over the given work folder with "Alt" selected.
    TRenamingControl (*Open)(const QString& pWork);
};

// A tree rooted at the work folder with its roots filled, so the "Alt" node exists before it is
// selected.
TRenamingControl Tree(const QString& pWork)
{
    auto tree = std::make_unique<TQuorShellTree>();
    tree->SetRootedAtFileSystemFolder(pWork);
    tree->FillRoots();
    tree->show();
    tree->SetSelectedFolder(pWork + "/Alt");
    QAbstractItemView* view = tree.get();
    return {std::move(tree), view};
}

// The list's current view takes the keys, not the list widget itself.
TRenamingControl List(const QString& pWork)
{
    auto list = std::make_unique<TQuorShellList>();
    list->SetPath(pWork);
    list->show();
    list->SetSelectedFiles({"Alt"});
    QAbstractItemView* view = list->CurrentView();
    return {std::move(list), view};
}

// The details style gives a folder view with an item view; the selection goes through the index of
// the full path.
TRenamingControl FolderView(const QString& pWork)
{
    auto shellView = std::make_unique<TQuorSystemShellView>();
    shellView->SetViewStyle(vmDetails);
    shellView->SetPath(pWork);
    shellView->show();
    TQuorFolderView* folderView = shellView->GetFolderView();
    // Without a folder view the null View makes the test fail at its first assertion.
    if (!folderView)
        return {std::move(shellView), nullptr};
    shellView->SelectItem(shellView->IndexOf(pWork + "/Alt"), false);
    QAbstractItemView* view = folderView->ItemView();
    return {std::move(shellView), view};
}

// Like the real message window, a message runs the event loop while it is shown.
class TModalDialogs : public TScriptedDialogService
{
public:
    using TScriptedDialogService::ShowError;
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        // Pending events are processed before the message is recorded, so the refused editor can
        // close while the message is up, as with a real window.
        QCoreApplication::processEvents();
        return TScriptedDialogService::ShowError(pMessage, pDlgType, pButtons, pDefaultButton);
    }
};

// Parametrised over the three controls; each case builds its control the same way.
class RefusedRename : public FolderControlTest, public ::testing::WithParamInterface<TRenameCase>
{
protected:
    void SetUp() override
    {
        FolderControlTest::SetUp();
        // The modal service is created per test and installed before any control exists, so the
        // refusal message lands in it.
        fDialogs = std::make_shared<TModalDialogs>();
        TDialog::SetService(fDialogs);
        // "Besetzt" exists beforehand, so renaming "Alt" to it is refused.
        for (const char* folder : {"Alt", "Besetzt"})
            ASSERT_TRUE(QDir(Work()).mkpath(QString::fromLatin1(folder)));
    }
    // The open editor; a closed one is hidden until it is deleted.
    static QLineEdit* EditorOf(QAbstractItemView* pView)
    {
        // Only a visible line edit in the viewport counts, since a closed editor stays a hidden
        // child until it is deleted.
        for (QLineEdit* line : pView->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Press and release are sent directly to the widget, not through the focus, so the test does
    // not depend on which window is active.
    static void Press(QWidget* pWidget, int pKey)
    {
        QKeyEvent press(QEvent::KeyPress, pKey, Qt::NoModifier);
        QApplication::sendEvent(pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, pKey, Qt::NoModifier);
        QApplication::sendEvent(pWidget, &release);
    }
};

TEST_P(RefusedRename, SaysInGermanWhichNameIsTakenAndReopensWithTheNameTyped)
{
    TRenamingControl control = GetParam().Open(Work());
    ASSERT_NE(control.View, nullptr);
    ASSERT_EQ(control.View->currentIndex().data().toString(), "Alt");
    // F2 opens the in-place editor on the current item.
    Press(control.View, Qt::Key_F2);
    QLineEdit* editor = EditorOf(control.View);
    ASSERT_NE(editor, nullptr) << "F2 opened no editor on Alt";
    editor->setText("Besetzt");
    Press(editor, Qt::Key_Return);
    // The new editor opens once the refused one has closed.
    const QPointer<QLineEdit> refused = editor;
    // Waits for both: the old editor deleted or hidden, and a visible new one open.
    RunEventsUntil([&] { return (!refused || refused->isHidden()) && EditorOf(control.View); });

    // The refusal leaves both folders as they were.
    EXPECT_TRUE(QDir(Work() + "/Alt").exists());
    EXPECT_TRUE(QDir(Work() + "/Besetzt").exists());
    // Exactly one message for the one refusal.
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().constFirst().Text,
              "„Alt“ kann nicht in „Besetzt“ umbenannt werden: In diesem Ordner gibt es bereits "
              "eine Datei oder einen Ordner mit dem Namen „Besetzt“.");
    // The reopened editor holds the name the user typed, not the old name, so it can be corrected.
    QLineEdit* again = EditorOf(control.View);
    ASSERT_NE(again, nullptr) << "the editor did not open again";
    EXPECT_EQ(again->text(), "Besetzt");
    EXPECT_EQ(control.View->currentIndex().data().toString(), "Alt")
        << "the object keeps its name until the rename succeeds";

    // The corrected name goes through.
    again->setText("Neu");
    Press(again, Qt::Key_Return);
    // The successful rename happens asynchronously, so the test waits for the folder to appear.
    RunEventsUntil([&] { return QDir(Work() + "/Neu").exists(); });
    EXPECT_FALSE(QDir(Work() + "/Alt").exists());
    // The count stays at one: the successful rename raises no message.
    EXPECT_EQ(fDialogs->CallCount(), 1);
    // After success no visible editor remains in the view.
    EXPECT_EQ(EditorOf(control.View), nullptr);
}

// Each case takes its Name as test name suffix, e.g. RefusedRename.SaysInGerman….Tree.
INSTANTIATE_TEST_SUITE_P(Controls, RefusedRename,
                         ::testing::Values(TRenameCase{"Tree", &Tree},
                                           TRenameCase{"List", &List},
                                           TRenameCase{"FolderView", &FolderView}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
