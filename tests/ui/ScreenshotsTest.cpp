// Renders the library's windows to PNG files for a look by eye; scripts/screenshots runs it under
// a virtual display at several scales. Skipped unless REMITRA_SCREENSHOT_DIR names the folder.
#include "core/crash/TBugReport.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/ui/FileDialogRename.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/about/TQuorAboutForm.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/dialogs/TCrashReportDialog.h"
#include "ui/dialogs/TInputQuery.h"
#include "ui/dialogs/TQuorTaskDialogForm.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/input/TCapsLockNotice.h"
#include "ui/input/TCapsLockState.h"
#include "ui/progress/TProgressDialog.h"
#include "ui/progress/TProgressPanel.h"
#include "ui/progress/TQUORProgressForm.h"
#include "ui/splash/TSplashForm.h"
#include "ui/splash/TSplashScreen.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>


namespace
{
// Fixture for the screenshot tests. During each test that is not skipped, TDialog shows its
// dialogs through a widget dialog service, and each window is saved under a name through Save.
class Screenshots : public TScreenshotTest<>
{
protected:
    // The base SetUp runs first and may mark the test as skipped, in which case no dialog service
    // is installed. The service gets a callback that ignores its string argument.
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        if (IsSkipped())
            return;
        TWidgetDialogService::InstallPlatformTranslation();
        TDialog::SetService(std::make_shared<TWidgetDialogService>([](const QString&) {}));
    }
    // The dialog service and the Caps Lock query are cleared before the base TearDown, so no test
    // leaves its service or its keyboard answer to the next test.
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        TCapsLockState::SetKeyboardStateQuery({});
        TScreenshotTest::TearDown();
    }

    // Saves the next modal window, then closes it as Escape (or its only button) would.
    void SaveNextModal(const QString& pName)
    {
        // The tests call this just before a call that opens a modal window and blocks, so the
        // callback has to close that window for the test to go on. A message box is closed with
        // Ok. A task dialog form is closed with its Escape result, or with Ok when that result is
        // mrNone. Any other window is treated as a QDialog and rejected.
        WhenModalShows([this, pName](QWidget* pWindow) {
            Save(pWindow, pName);
            if (auto* box = qobject_cast<QMessageBox*>(pWindow))
                box->done(QMessageBox::Ok);
            else if (auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow))
                form->done(form->EscapeResult() == mrNone ? mrOk : form->EscapeResult());
            else
                static_cast<QDialog*>(pWindow)->reject();
        });
    }
};

// Each SaveNextModal comes right before the dialog it names, because each call handles one window.
// Together the dialogs cover the confirmation, warning, information and error types with different
// buttons and defaults.
TEST_F(Screenshots, MessageDialogs)
{
    SaveNextModal("message-confirmation");
    TDialog::Show("Confirm Delete Operation",
                  "You are trying to delete all content on drive \"/media/usb\"!\n\nAre you sure "
                  "you want to proceed?",
                  dtConfirmation, {dbYes, dbNo}, drNo);
    SaveNextModal("message-print-mark");
    TDialog::Show("12 Buchungen nach dem Druck als ausgeführt markieren?", dtConfirmation,
                  {dbYes, dbNo}, drYes);
    SaveNextModal("message-warning");
    TDialog::Show("Die Sicherung der Datenbank ist fehlgeschlagen. Dies ist nicht kritisch.",
                  dtWarning, {dbOk}, drOk);
    SaveNextModal("message-information");
    TDialog::Show("Es wurden 128 Buchungen in die Datei \"SEPA-Überweisungen.xml\" geschrieben.",
                  dtInformation, {dbOk}, drOk);
    SaveNextModal("message-error-buttons");
    TDialog::Show("Die Datei kann nicht gelesen werden.", "Wiederholen oder abbrechen?", dtError,
                  {dbAbort, dbRetry, dbIgnore}, drRetry);
}

// First a task dialog with a help link, two command buttons with notes (ids 100 and 101, default
// 100) and a check box. Then come simpler forms through the convenience calls, each saved under
// its own name.
TEST_F(Screenshots, TaskDialogs)
{
    TTaskDialogProperties links = TTaskDialogProperties::Create("Die Datenbank ist beschädigt");
    links.MessageText = "Remitra konnte die Datenbank nicht öffnen. Wählen Sie, wie es weitergehen "
                        "soll. Mehr dazu in der <a href=\"help:605\">Hilfe</a>.";
    links.DialogCaption = "Remitra";
    links.IconType = diWarning;
    links.CommonButtons = {dbCancel};
    links.OnHyperLinkClicked = [](const QString&) {};
    links.CustomButtons()->Add("&Sicherung wiederherstellen",
                               "Die letzte automatische Sicherung wird eingespielt.", 100);
    links.CustomButtons()->Add("&Neue Datenbank anlegen",
                               "Eine leere Datenbank wird im Datenordner angelegt.", 101);
    links.DefaultButton = 100;
    links.CheckBoxMessage = "&Do not show again";
    SaveNextModal("task-commandlinks");
    TDialog::ShowTaskDialog(links);

    SaveNextModal("task-buttons");
    TDialog::ShowTaskDialog("Sollen die ausgewählten Buchungen als Vorlage gespeichert werden?",
                            "Vorlagen speichern", "Remitra", diQuestion, {dbCancel},
                            {"&Speichern", "&Nicht speichern"}, {}, 100);

    SaveNextModal("task-do-not-ask-again");
    TDialog::ShowDoNotAskAgainDialog(
        "Die Datei \"SEPA-Lastschriften (Erst).xml\" ist bereits vorhanden. Soll sie überschrieben "
        "werden?",
        "Datei überschreiben", diQuestion, {dbYes, dbNo}, drNo, "Screenshot.OverwriteFile");

    SaveNextModal("task-error");
    TDialog::ShowError(
        "Export",
        "Die Datei \"/home/anna/Dokumente/SEPA/Überweisungen_März.xml\" konnte nicht "
        "geschrieben werden: Zugriff verweigert.",
        dtError, {dbClose}, drClose);

    SaveNextModal("task-uac");
    TDialog::ShowUACElevationError();
}

// The crash dialog is built directly rather than run modally. It is saved, expanded through its
// ShowButton, saved again and then rejected. ConfigureCrashReport runs before anything is built.
// Only the out-of-memory message box goes through SaveNextModal.
TEST_F(Screenshots, CrashReport)
{
    TExceptionLogUtils::ConfigureCrashReport();
    TBugReport report;
    report.ExceptionClass = "EAccessViolation";
    report.ExceptionMessage = "Zugriffsverletzung bei Adresse 0x0000000000000010.";
    report.CallStack = "TMainForm::ActionSEPAFileExecute\nTExportSEPAManager::Execute";
    TCrashReportDialog dialog(report);
    Save(&dialog, "crash-report");
    // The button is found by its object name, so the test depends on the dialog keeping the name
    // ShowButton.
    dialog.findChild<QPushButton*>("ShowButton")->click();
    Save(&dialog, "crash-report-details");
    dialog.reject();

    SaveNextModal("crash-out-of-memory");
    TCrashReportDialog::ShowMessageBox("Remitra",
                                       "The application ran out of memory. Please restart Remitra.",
                                       TExceptionLogUtils::mbAbortRetryIgnore);
}

// Three custom buttons and no common ones, with 102 as the default.
TEST_F(Screenshots, DuplicateMandates)
{
    SaveNextModal("task-duplicate-mandates");
    TDialog::ShowTaskDialog("Sie haben mehrere Mandate mit der gleichen Mandatsreferenz. Dies kann "
                            "zur doppelten Ausführung von Buchungen führen.",
                            "Mandatsverwaltung", "Remitra", diWarning, {},
                            {"Mandatsverwaltung öffnen", "Mandatsbereinigung starten", "&Cancel"},
                            {}, 102);
}

// Each query shows the starting values passed to it, and the closing callback rejects each dialog
// after its picture is taken.
TEST_F(Screenshots, InputQueries)
{
    QString text = "Monatsmiete";
    SaveNextModal("input-string");
    TInputQuery::QueryString("Vorlage speichern", "Name der Vorlage:", text);
    QString user = "anna";
    QString password = "geheim";
    SaveNextModal("input-user-password");
    TInputQuery::UserAndPwd("Anmeldung", "Benutzername:", "Kennwort:", u'*', user, password);
    QString a = "smtp.example.de";
    QString b = "anna";
    QString c = "geheim";
    SaveNextModal("input-three-strings");
    TInputQuery::Query3Strings("E-Mail-Versand", "Server:", "Benutzer:", "Kennwort:", u'*', a, b,
                               c);
    int copies = 2;
    SaveNextModal("input-integer");
    TInputQuery::QueryInteger("Drucken", "Anzahl der Exemplare:", copies, 1, 99, 1);
    QDateTime when(QDate(2026, 12, 14), QTime(9, 30));
    SaveNextModal("input-date-time");
    TInputQuery::DatePicker("Ausführungstermin", "Die Buchungen werden ausgeführt am:", when, {},
                            {}, TInputQuery::dtkDate, false);
    QString chosen;
    SaveNextModal("input-combo");
    TInputQuery::ComboBox("Buchungsart", "Bitte wählen Sie die Buchungsart:",
                          {"Überweisung", "Lastschrift", "Gehalt", "Vermögenswirksame Leistung"},
                          chosen, nullptr, true, true);
}

// The Caps Lock notice at a password field, as the screen shows it: the balloon is a window of
// its own.
TEST_F(Screenshots, PasswordCapsLockNotice)
{
    QString user = "anna";
    QString password;
    // Caps Lock stays on until the picture is taken: the dialog may be activated only after the
    // typing, and the field asks the keyboard again when it gets the focus.
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(true); });
    // The callback waits for the dialog to become active, because focus and typing need it, and
    // then types into the field named Value2. QTest's keys carry no native key code, so the field
    // relies on the keyboard query set above. The saved area spans both the dialog and the
    // balloon.
    WhenModalShows([this](QWidget* pWindow) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
        auto* field = pWindow->findChild<QLineEdit*>(QStringLiteral("Value2"));
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("GEHEIM"));
        TBalloonHint* balloon = TCapsLockNotice::BalloonOf(*field);
        ASSERT_TRUE(balloon && balloon->isVisible());
        SaveScreenArea(*pWindow, *balloon, fFolder, QStringLiteral("input-password-capslock"));
        static_cast<QDialog*>(pWindow)->reject();
    });
    TInputQuery::UserAndPwd("Anmeldung", "Benutzername:", "Kennwort:", u'*', user, password);
}

// The about form and the progress form are shown before they are saved. The splash is read back
// through Form after Show, and Hide(0) removes it. The progress form is saved part-way, at 347 of
// 1280, with the panel's refresh rate set to 0 before the step.
TEST_F(Screenshots, AboutSplashAndProgress)
{
    TQuorAboutForm about;
    about.SetEMail("hilfe@remitra.example");
    about.SetProductHomeLink("remitra.example", "https://remitra.example");
    about.SetShowBitness(true);
    about.show();
    Save(&about, "about");

    TSplashScreen::Show();
    ASSERT_NE(TSplashScreen::Form(), nullptr);
    TSplashScreen::SetStatusMessage("wird geladen...");
    Save(TSplashScreen::Form(), "splash");
    TSplashScreen::Hide(0);

    TProgressDialog progress(nullptr, "Buchungen übertragen", "", "", 0);
    progress.SetMax(1280);
    progress.Panel()->SetRefreshRate(0);
    progress.Show();
    progress.StepBy(347);
    ASSERT_NE(progress.Form(), nullptr);
    progress.Form()->show();
    Save(progress.Form(), "progress");
    progress.Close();
}
// The save dialog of a PDF file with its German filter, and the message when a file in it is
// renamed to a name that is taken.
TEST_F(Screenshots, PdfSaveDialogAndRefusedRename)
{
    // Two empty files in the personal folder give the dialog something to list and give the rename
    // a name that is already taken.
    const QString folder = GetSpecialFolderPath(SF_PERSONAL);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"Mandate.pdf", "Liste.pdf"})
    {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The callback waits 200 ms before the first picture so the dialog can fill its list.
    WhenModalShows([this, folder](QWidget* pWindow) {
        QTest::qWait(200);
        Save(pWindow, "pdf-save");
        // The message comes while the name is being committed.
        auto* poll = new QTimer(pWindow);
        // The timer is a child of the dialog, so it is deleted with the dialog. Every 5 ms it
        // looks for a visible modal message box. When it finds one, it stops, saves the box once
        // and closes it with Ok, which lets the rename that raised it finish.
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            Save(box, "pdf-save-rename-refused");
            box->done(QMessageBox::Ok);
        });
        poll->start();
        // RenameInFileDialog returns only after the name has been typed and committed, which is
        // why the message must be caught by the timer. The dialog is rejected afterwards.
        EXPECT_TRUE(RenameInFileDialog(pWindow, folder, "Mandate.pdf", "Liste.pdf"));
        static_cast<QDialog*>(pWindow)->reject();
    });
    // This call blocks until the callback rejects the dialog. The filter list holds only the PDF
    // filter, which is also the default.
    TDialog::PromptForFileNames({ffPdf}, ffPdf, "Als PDF-Datei speichern", {ofOverwritePrompt},
                                true);
    // The two files are removed once the dialog has closed.
    for (const char* name : {"Mandate.pdf", "Liste.pdf"})
        QFile::remove(folder + u'/' + QString::fromLatin1(name));
}
} // namespace
