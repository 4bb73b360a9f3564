/*
 * Tests the base form's window placement. On close it is stored in the global options when they
 * exist, and otherwise as a 44-byte binary registry value. A form with the same object name
 * restores it when shown. Further cases cover which border styles and positions store or restore,
 * the main form on a small screen, the no-GUI switch, CanClose at session end, the debug hot key,
 * the program lock and modifier text. TearDown drops the options, deletes the default registry
 * path and resets the process parameters so the next test starts clean.
 */
#include "ui/forms/TQUORForm.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TDebug.h"
#include "core/registry/TRegistry.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/TWindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace
{
// The offscreen screen is 800 x 600; every rectangle here lies within it.
const QRect cStoredRect(40, 30, 500, 400);

// Counts each CanClose call and answers with Answer, so a test can see how often closing asked and
// steer the result.
class TCountingForm : public TQUORForm
{
public:
    using TQUORForm::TQUORForm;
    int CloseQuestions = 0;
    bool Answer = true;

protected:
    bool CanClose() override
    {
        ++CloseQuestions;
        return Answer;
    }
};

class QUORFormTest : public ::testing::Test
{
protected:
    void SetUp() override { TProcessParameters::Set({QStringLiteral("remitra")}); }
    void TearDown() override
    {
        // Options go first, then the registry key, so each test starts without stored placements.
        fOptions.reset();
        TRegistry registry;
        registry.DeleteKey(u'\\' + GetDefaultRegPath());
        TProcessParameters::Reset();
    }

    void CreateOptions()
    {
        // The options file sits in the temporary folder and goes away with the fixture.
        fOptions = std::make_unique<TQuorGlobalOptions>(
            nullptr, sbdNever, true, fFolder.filePath(QStringLiteral("Remitra.config")), 0, true);
    }

    // A run of the program: the options are written at its end and read at the next start.
    void RestartWithOptions()
    {
        // Writing comes first, because the new options read only what reached the file.
        fOptions->WriteOptions();
        fOptions.reset();
        CreateOptions();
    }

    static std::unique_ptr<TCountingForm> NewForm(const QString& pName = QStringLiteral("EditForm"))
    {
        auto form = std::make_unique<TCountingForm>();
        form->setObjectName(pName);
        // A known size of 300 x 200 makes a restored placement easy to tell apart.
        form->resize(300, 200);
        return form;
    }

    QTemporaryDir fFolder;
    std::unique_ptr<TQuorGlobalOptions> fOptions;
};

TEST_F(QUORFormTest, PlacementIsKeptInTheOptionsBetweenRuns)
{
    CreateOptions();
    {
        // The block destroys the first form before the restart, so its placement is stored when it
        // closes.
        auto form = NewForm(QStringLiteral("MainForm"));
        form->show();
        form->setGeometry(cStoredRect);
        form->close();
    }
    RestartWithOptions();
    EXPECT_EQ(fOptions->ReadRect(QStringLiteral("MainFormWindowPlacement.rcNormalPosition"), {}),
              cStoredRect);
    // The record's length is kept as a key of its own beside rcNormalPosition.
    EXPECT_EQ(fOptions->ReadInteger(QStringLiteral("MainFormWindowPlacement.length"), 0), 44);

    auto form = NewForm(QStringLiteral("MainForm"));
    form->show();
    EXPECT_EQ(form->geometry(), cStoredRect);
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(QUORFormTest, AMaximisedWindowReopensMaximisedOverItsNormalPlace)
{
    CreateOptions();
    {
        auto form = NewForm(QStringLiteral("MainForm"));
        form->show();
        form->setGeometry(cStoredRect);
        // Maximising after setGeometry keeps cStoredRect as the normal geometry, which the
        // reopened form must have under its maximised state.
        form->Maximize();
        form->close();
    }
    RestartWithOptions();
    auto form = NewForm(QStringLiteral("MainForm"));
    form->show();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->normalGeometry(), cStoredRect);
}

TEST_F(QUORFormTest, WithoutOptionsTheRegistryHoldsTheFortyFourBytes)
{
    {
        auto form = NewForm(QStringLiteral("MainForm"));
        form->show();
        form->setGeometry(cStoredRect);
        form->close();
    }
    TRegistry registry;
    // Without options, the placement is a binary value named after the object name plus
    // WindowPlacement.
    ASSERT_TRUE(registry.OpenKeyReadOnly(u'\\' + GetDefaultRegPath()));
    const QByteArray bytes = registry.ReadBinaryData(QStringLiteral("MainFormWindowPlacement"));
    ASSERT_EQ(bytes.size(), 44);
    TWindowPlacement placement;
    ASSERT_TRUE(TWindowPlacement::FromBytes(bytes, placement));
    EXPECT_EQ(placement.length, 44u);
    EXPECT_EQ(placement.showCmd, 1u);
    // Left 40 plus width 500 gives 540, the 32-bit little-endian value at byte offset 36.
    EXPECT_EQ(placement.rcNormalPosition, cStoredRect);
    // Right and bottom are exclusive edges, as in the platform's record.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 36), 540);

    auto form = NewForm(QStringLiteral("MainForm"));
    form->show();
    EXPECT_EQ(form->geometry(), cStoredRect);
}

TEST_F(QUORFormTest, AWindowClosedMinimisedReopensNormalAtItsFormerPosition)
{
    CreateOptions();
    {
        auto form = NewForm();
        form->show();
        form->setGeometry(cStoredRect);
        // A window closed minimised still keeps its normal rectangle, and the new form opens
        // normal there.
        form->Minimize();
        form->close();
    }
    auto form = NewForm();
    form->show();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->geometry(), cStoredRect);
}

TEST_F(QUORFormTest, DialogsKeepNothingAndCentredWindowsStoreButNeverRestore)
{
    CreateOptions();
    {
        auto dialog = NewForm(QStringLiteral("AskForm"));
        // A dialog-style form stores nothing, so the read falls back to its default -1.
        dialog->SetBorderStyle(bsDialog);
        dialog->show();
        dialog->close();
    }
    EXPECT_EQ(fOptions->ReadInteger(QStringLiteral("AskFormWindowPlacement.length"), -1), -1);
    {
        auto centred = NewForm(QStringLiteral("CentredForm"));
        // A centred form still stores a placement of length 44, but RestoreWindowPlacement turns
        // it down.
        centred->SetPosition(poScreenCenter);
        centred->show();
        centred->setGeometry(cStoredRect);
        centred->close();
    }
    EXPECT_EQ(fOptions->ReadInteger(QStringLiteral("CentredFormWindowPlacement.length"), -1), 44);
    auto centred = NewForm(QStringLiteral("CentredForm"));
    centred->SetPosition(poScreenCenter);
    EXPECT_FALSE(centred->RestoreWindowPlacement());
}

TEST_F(QUORFormTest, AFormWithAParentStaysItsOwnWindowInEveryBorderStyle)
{
    QWidget owner;
    TQUORForm form(&owner);
    // Even with a parent, each style keeps the form its own window: the two tool styles become
    // Qt::Tool and the rest Qt::Dialog.
    for (const TFormBorderStyle style :
         {bsToolWindow, bsSizeable, bsSizeToolWin, bsDialog, bsNone, bsSingle})
    {
        form.SetBorderStyle(style);
        EXPECT_TRUE(form.isWindow()) << int(style);
        EXPECT_EQ(form.windowType(),
                  style == bsToolWindow || style == bsSizeToolWin ? Qt::Tool : Qt::Dialog)
            << int(style);
    }
}

TEST_F(QUORFormTest, APlacementOutsideTheScreensIsIgnored)
{
    CreateOptions();
    // A rectangle at x 2000 lies right of the 800-pixel offscreen screen, so restoring it is
    // refused.
    fOptions->WriteInteger(QStringLiteral("EditFormWindowPlacement.length"), 44);
    fOptions->WriteRect(QStringLiteral("EditFormWindowPlacement.rcNormalPosition"),
                        QRect(2000, 100, 300, 200));
    auto form = NewForm();
    EXPECT_FALSE(form->RestoreWindowPlacement());
}

TEST_F(QUORFormTest, TheMainWindowOpensMaximisedOnASmallScreenWhenNothingIsStored)
{
    auto form = NewForm(QStringLiteral("MainForm"));
    // Nothing is stored, and the offscreen screen counts as small, so the main form opens
    // maximised.
    form->SetMainForm();
    form->show();
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(QUORFormTest, WithNoGuiNoWindowBecomesVisible)
{
    // Replaces the parameters from SetUp for this test only; TearDown resets them.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI")});
    auto form = NewForm();
    form->show();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(QUORFormTest, TheSessionEndAsksOnlyOnce)
{
    auto form = NewForm();
    form->show();
    // The second query reuses the first answer, and EndSession(true) closes without asking again,
    // so CanClose runs once.
    EXPECT_TRUE(form->QueryEndSession());
    EXPECT_TRUE(form->QueryEndSession());
    form->EndSession(true);
    EXPECT_EQ(form->CloseQuestions, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(QUORFormTest, ARefusedSessionEndAsksAgainAtTheNextClose)
{
    auto form = NewForm();
    form->Answer = false;
    form->show();
    EXPECT_FALSE(form->QueryEndSession());
    // After a refused session end, close asks again: one call for the query and one for the close
    // make 2.
    form->EndSession(false);
    form->Answer = true;
    form->close();
    EXPECT_EQ(form->CloseQuestions, 2);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(QUORFormTest, DebugModeHotKeyTwiceLeavesTheCaption)
{
    // Debug mode is global, so it is forced off for a known start and put back at the end.
    const bool wasActive = TDebug::Active();
    TDebug::SetActive(false);
    auto form = NewForm();
    form->setWindowTitle(QStringLiteral("Remitra"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_D,
                  Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl+Alt+Shift+D toggles debug mode: the first press adds the marker to the caption, and the
    // second removes it.
    EXPECT_TRUE(form->IsShortCut(&key));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Remitra - DEBUG MODE"));
    EXPECT_TRUE(TDebug::Active());
    EXPECT_TRUE(form->IsShortCut(&key));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Remitra"));
    EXPECT_FALSE(TDebug::Active());
    TDebug::SetActive(wasActive);
}

TEST_F(QUORFormTest, TheFirstWindowHoldsTheProgramLock)
{
    auto form = NewForm();
    // Creating a form is enough to take the lock; it need not be shown.
    EXPECT_TRUE(TQUORForm::InstanceLockHeld());
    EXPECT_TRUE(TQUORForm::InstanceLockFileName().endsWith(QStringLiteral("/Remitra.lock")));
}

TEST(FormUtilsTest, ShiftStateIsWrittenAltShiftCtrl)
{
    EXPECT_EQ(ShiftStateToText(Qt::NoModifier), QString());
    // Names come in the order Alt, Shift, Ctrl, each ended by a semicolon, whatever order the
    // flags are combined in.
    EXPECT_EQ(ShiftStateToText(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier),
              QStringLiteral("Alt;Shift;Ctrl;"));
    EXPECT_EQ(ShiftStateToText(Qt::ControlModifier), QStringLiteral("Ctrl;"));
}
} // namespace
