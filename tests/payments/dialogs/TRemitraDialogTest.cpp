/*
 * Tests TRemitraDialog's messages and questions with the real dialogs replaced.
 * TRecordingDialogService records plain messages, TScriptedDialogService answers the task dialogs,
 * and TOpenedUrls catches every file or https URL that would go to the desktop. RemitraDialogTest
 * checks the messages and the Apply...Answer functions directly. RemitraQuestionTest drives the
 * questions through the scripted service and keeps a real options file in the test's HOME, so a
 * remembered answer can be read back after the options are built again.
 */
#include "payments/dialogs/TRemitraDialog.h"

#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/support/TestEnvironment.h"
#include "ui/forms/THelp.h"

#include <QFile>

#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

// Takes the web addresses and files the dialogs would hand to the desktop.
class TOpenedUrls : public QObject
{
    Q_OBJECT

public:
    // While this object lives, QDesktopServices hands each file and https URL to Open instead of
    // the desktop.
    TOpenedUrls()
    {
        for (const QString& scheme : Schemes())
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TOpenedUrls() override
    {
        for (const QString& scheme : Schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Q_INVOKABLE lets setUrlHandler call the method by its name "Open". The moc include at the
    // end of the file provides that meta-object.
    Q_INVOKABLE void Open(const QUrl& pUrl) { Urls.append(pUrl); }

    QList<QUrl> Urls;

private:
    static QStringList Schemes() { return {QStringLiteral("file"), QStringLiteral("https")}; }
};

namespace
{
class TRecordingDialogService : public IQuorDialogService
{
public:
    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        // Only the first 30 characters of the lower text are kept, which is enough to tell
        // messages apart.
        Calls.append(pUpperText + u'|' + pLowerText.left(30));
        Types.append(pDlgType);
        Buttons.append(pButtons);
        // drNone means no answer was scripted, so the dialog's own default button is returned.
        return Answer == drNone ? pDefaultButton : Answer;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Calls.append(QStringLiteral("error|") + pMessage);
        Types.append(pDlgType);
        Buttons.append(pButtons);
        // Errors always return the default button; Answer is ignored here.
        return pDefaultButton;
    }

    QStringList Calls;
    QList<TQuorDialogType> Types;
    QList<TQuorDialogButtons> Buttons;
    TQuorDialogResult Answer = drNone;
};

class RemitraDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDialogs = std::make_shared<TRecordingDialogService>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override { TDialog::SetService(nullptr); }

    std::shared_ptr<TRecordingDialogService> fDialogs;
    // Held as a member, so URLs are caught for the whole test and the handlers are unset when the
    // fixture is destroyed.
    TOpenedUrls fOpened;
};

TEST_F(RemitraDialogTest, MessagesGoThroughTheDialogServiceWithTheirButtons)
{
    TRemitraDialog::ShowError(QStringLiteral("Die Datenbank ist beschädigt."));
    TRemitraDialog::ShowDDBACOutdatedWarning();
    fDialogs->Answer = drNo;
    EXPECT_EQ(TRemitraDialog::SuggestAutocorrectAfterEnablingSEPADebits(), drNo);

    ASSERT_EQ(fDialogs->Calls.size(), 3);
    EXPECT_EQ(fDialogs->Calls.at(0), QStringLiteral("error|Die Datenbank ist beschädigt."));
    // The error offers only OK.
    EXPECT_EQ(fDialogs->Buttons.at(0), TQuorDialogButtons{dbOk});
    // The lower text shows up cut to its first 30 characters by the recording service.
    EXPECT_EQ(fDialogs->Calls.at(1),
              QStringLiteral("\"Homebanking Kontakte\"-Komponente nicht aktuell|Die installierte "
                             "Version der v"));
    EXPECT_EQ(fDialogs->Types.at(1), dtWarning);
    EXPECT_EQ(fDialogs->Types.at(2), dtConfirmation);
    // The autocorrect question is a confirmation with Yes and No, and it returns the scripted
    // drNo.
    EXPECT_EQ(fDialogs->Buttons.at(2), (TQuorDialogButtons{dbYes, dbNo}));
}

TEST_F(RemitraDialogTest, HelpThatCannotOpenFallsBackToTheOnlineManual)
{
    const QString saved = THelp::HelpFile();
    // A help file that does not exist, so opening help has to fall back to the online manual.
    THelp::SetHelpFile(QStringLiteral("/nonexistent/help/index.html"));
    TRemitraDialog::ApplyDDBACReinstallAnswer(TRemitraDialog::cClose);
    EXPECT_TRUE(fOpened.Urls.isEmpty());
    TRemitraDialog::ApplyDDBACReinstallAnswer(TRemitraDialog::cOpenHelp);
    // Restored before the ASSERTs, which would end the test early and leave the wrong help file
    // set.
    THelp::SetHelpFile(saved);
    ASSERT_EQ(fOpened.Urls.size(), 1);
    EXPECT_EQ(fOpened.Urls.at(0).toString(), TRemitraDialog::OnlineTroubleshootingUrl());
    EXPECT_TRUE(fOpened.Urls.at(0).path().endsWith(
        QStringLiteral("/remitra/online_manual/DE/homebanking_kontakte_fehlerbeh.html")));
}

TEST_F(RemitraDialogTest, OpenFileHandsTheFileToItsProgram)
{
    const QString path = QStringLiteral("/tmp/SEPA Dateien/Überweisung 1.xml");
    TRemitraDialog::ApplyOpenCreatedFileAnswer(TRemitraDialog::cOpenFile, path);
    // An answer of 2 adds no URL here, so only the cOpenFile call opens something.
    TRemitraDialog::ApplyOpenCreatedFileAnswer(2, path);
    ASSERT_EQ(fOpened.Urls.size(), 1);
    EXPECT_EQ(fOpened.Urls.at(0), QUrl::fromLocalFile(path));
}

// The two command-link questions, answered by a scripted service, with the options store of the
// test's HOME for the remembered answer.
class RemitraQuestionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateOptions();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        fOptions.reset();
        // The file is deleted so a remembered answer cannot reach the next test.
        QFile::remove(OptionsFile());
    }
    static QString OptionsFile() { return TTestEnvironment::Home() + "/Fragen.config"; }
    void CreateOptions()
    {
        // The options live in a file in the test's HOME, so building them again reads what
        // WriteOptions saved.
        fOptions = std::make_unique<TQUORCommonGlobalOptions>(nullptr, sbdNever, true,
                                                              OptionsFile(), 0, true);
    }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    std::unique_ptr<TQUORCommonGlobalOptions> fOptions;
    TOpenedUrls fOpened;
};

TEST_F(RemitraQuestionTest, BankingComponentErrorOffersHelpWithTwoButtonsAndNoDefault)
{
    const QString saved = THelp::HelpFile();
    THelp::SetHelpFile(QStringLiteral("/nonexistent/help/index.html"));
    // Scripted answers are used one per dialog, in order, so the third dialog below finds none
    // left.
    fDialogs->Answer(TRemitraDialog::cClose);
    TRemitraDialog::ShowDDBACReinstallErrorMessage();
    EXPECT_TRUE(fOpened.Urls.isEmpty());
    fDialogs->Answer(TRemitraDialog::cOpenHelp);
    TRemitraDialog::ShowDDBACReinstallErrorMessage();
    // Nobody to ask: the missing default button closes the message without opening anything.
    TRemitraDialog::ShowDDBACReinstallErrorMessage();
    THelp::SetHelpFile(saved);

    ASSERT_EQ(fDialogs->CallCount(), 3);
    const TScriptedDialogService::TCall call = fDialogs->Calls().constFirst();
    EXPECT_EQ(call.Kind, QStringLiteral("ShowTaskDialog"));
    EXPECT_EQ(call.Title,
              QStringLiteral("Fehler in der externen \"Homebanking Kontakte\"-Komponente"));
    EXPECT_TRUE(call.Text.startsWith(QStringLiteral("Bitte öffnen Sie in der Hilfe (Reiter")));
    EXPECT_EQ(call.Icon, diWarning);
    // No standard buttons, only the two custom ones, and no default button.
    EXPECT_TRUE(call.Buttons.IsEmpty());
    EXPECT_EQ(call.DefaultButton, mrNone);
    EXPECT_EQ(call.CustomButtons,
              (QStringList{QStringLiteral("Schließen"), QStringLiteral("Hilfe öffnen")}));
    // Only the help answer opened something, and it opened the online URL because the help file is
    // missing.
    ASSERT_EQ(fOpened.Urls.size(), 1);
    EXPECT_EQ(fOpened.Urls.at(0).toString(), TRemitraDialog::OnlineTroubleshootingUrl());
}

TEST_F(RemitraQuestionTest, OpenCreatedFileOpensTheFileOrNothing)
{
    const QString path = QStringLiteral("/tmp/SEPA Dateien/Überweisung 1.xml");
    // Cancel opens neither the file nor its folder.
    fDialogs->Answer(mrCancel);
    TRemitraDialog::ShowOpenCreatedFileDialog(path);
    EXPECT_TRUE(fOpened.Urls.isEmpty());
    fDialogs->Answer(TRemitraDialog::cOpenFile);
    TRemitraDialog::ShowOpenCreatedFileDialog(path);

    ASSERT_EQ(fDialogs->CallCount(), 2);
    const TScriptedDialogService::TCall call = fDialogs->Calls().constFirst();
    EXPECT_EQ(call.Caption, QStringLiteral("Remitra"));
    EXPECT_EQ(call.Title, QStringLiteral("Datei-Export"));
    EXPECT_EQ(call.Icon, diQuestion);
    EXPECT_EQ(call.Buttons, TQuorDialogButtons{dbCancel});
    EXPECT_EQ(call.CustomButtons,
              (QStringList{QStringLiteral("Datei öffnen"), QStringLiteral("Ordner öffnen")}));
    // The question offers the do-not-show-again box.
    EXPECT_EQ(call.CheckBoxMessage, TDialog::DoNotShowAgainText());
    ASSERT_EQ(fOpened.Urls.size(), 1);
    EXPECT_EQ(fOpened.Urls.at(0), QUrl::fromLocalFile(path));
}

TEST_F(RemitraQuestionTest, SilencedOpenFolderAnswerOpensTheFolderAfterARestartWithoutAsking)
{
    const QString path = QStringLiteral("/tmp/SEPA Dateien/Überweisung 1.xml");
    // The true ticks the do-not-show-again box, so cOpenFolder is remembered.
    fDialogs->Answer(TRemitraDialog::cOpenFolder, true);
    TRemitraDialog::ShowOpenCreatedFileDialog(path);
    // The options are written and then rebuilt from the file, as after a restart.
    fOptions->WriteOptions();
    fOptions.reset();
    CreateOptions();
    TRemitraDialog::ShowOpenCreatedFileDialog(path);

    // The second call did not ask, yet it acted on the remembered answer.
    EXPECT_EQ(fDialogs->CallCount(), 1);
    ASSERT_EQ(fOpened.Urls.size(), 2);
    // The folder opened is the file's parent directory.
    EXPECT_EQ(fOpened.Urls.at(1), QUrl::fromLocalFile(QStringLiteral("/tmp/SEPA Dateien")));
}
} // namespace

#include "TRemitraDialogTest.moc"
