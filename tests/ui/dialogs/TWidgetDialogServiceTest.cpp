/*
 * Tests TWidgetDialogService as the widget implementation behind TDialog, which each test installs
 * through TDialog::SetService. Message dialogs map dialog types, buttons and defaults onto a
 * QMessageBox. Task dialogs appear in a TQuorTaskDialogForm with common buttons, command links, a
 * check box and links. Further tests cover Escape handling, the help search address, calls from a
 * worker thread, and the silent mode that shows nothing and writes to standard error. The modal
 * tests register a WhenModalShows callback before each blocking call, and that callback answers
 * the dialog; the static helpers for search text, file filters, link markup and icons are tested
 * directly.
 */
#include "ui/dialogs/TWidgetDialogService.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/eventlog/IEventLogService.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/registry/TRegistryStore.h"
#include "core/utils/TDialog.h"
#include "core/utils/TThread.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/dialogs/TInputQuery.h"
#include "ui/dialogs/TQuorTaskDialogForm.h"
#include "ui/product/QuorProduct.h"
#include "ui/progress/TProgressDialog.h"
#include "ui/splash/TSplashScreen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// sendEvent delivers the key press at once and straight to the window, whatever widget has focus;
// no release event follows.
void PressEscape(QWidget* pWindow)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pWindow, &press);
}

// Keeps the system log of silent runs inside the test.
class TNullEventLogService : public IEventLogService
{
public:
    // Every member reports success, and the handle 1 is taken back by the other members without
    // any check.
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16, quint16, quint16, const QString&,
                     const QByteArray&) override
    {
        return true;
    }
    QString LastErrorText() const override { return {}; }
};

// Each test gets a fresh service whose URL-opening callback only records the address in fOpened,
// so tests can see which page would open.
class WidgetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fService = std::make_shared<TWidgetDialogService>(
            [this](const QString& pUrl) { fOpened << pUrl; });
        TDialog::SetService(fService);
    }
    // The callback captures this fixture, so the service is removed again before the fixture goes
    // away.
    void TearDown() override { TDialog::SetService(nullptr); }

    std::shared_ptr<TWidgetDialogService> fService;
    QStringList fOpened;
};

// One message dialog: the default button it must show, and the answer of one click on a button
// (NoButton: Escape).
struct TMessageCase
{
    const char* Name;
    TQuorDialogType Type;
    TQuorDialogButtons Buttons;
    // Default is the result requested from TDialog::Show, and ExpectedDefault is the QMessageBox
    // button that must then carry the default mark.
    TQuorDialogResult Default;
    QMessageBox::StandardButton ExpectedDefault;
    QMessageBox::Icon ExpectedIcon;
    QMessageBox::StandardButton Click;
    TQuorDialogResult Expected;
};

class MessageDialogTest : public WidgetDialogTest,
                          public ::testing::WithParamInterface<TMessageCase>
{
};

// The callback records what the box shows and then clicks or presses Escape. The first argument of
// Show becomes the main text, the second the informative text, and the caption is the same fixed
// title in every case.
TEST_P(MessageDialogTest, AnswersTheClickedButton)
{
    const TMessageCase& row = GetParam();
    QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString text;
    QString informative;
    QString caption;
    WhenModalShows([&](QWidget* pWindow) {
        auto* box = qobject_cast<QMessageBox*>(pWindow);
        ASSERT_NE(box, nullptr);
        // A box without a default button leaves shownDefault at NoButton, which no case expects.
        if (box->defaultButton())
            shownDefault = box->standardButton(box->defaultButton());
        shownIcon = box->icon();
        text = box->text();
        informative = box->informativeText();
        caption = box->windowTitle();
        if (row.Click == QMessageBox::NoButton)
            PressEscape(box);
        else
            box->button(row.Click)->click();
    });
    EXPECT_EQ(TDialog::Show("Confirm Delete Operation", "Are you sure you want to proceed?",
                            row.Type, row.Buttons, row.Default),
              row.Expected);
    EXPECT_EQ(shownDefault, row.ExpectedDefault);
    EXPECT_EQ(shownIcon, row.ExpectedIcon);
    EXPECT_EQ(text, "Confirm Delete Operation");
    EXPECT_EQ(informative, "Are you sure you want to proceed?");
    EXPECT_EQ(caption, "Remitra");
}

// The cases pin the icons: dtConfirmation shows Question, dtWarning Warning, dtError Critical,
// dtInformation Information and dtCustom none. Escape on OK/Cancel answers drCancel.
INSTANTIATE_TEST_SUITE_P(Dialog, MessageDialogTest,
                         ::testing::Values(TMessageCase{"YesNoClickYes",
                                                        dtConfirmation,
                                                        {dbYes, dbNo},
                                                        drNo,
                                                        QMessageBox::No,
                                                        QMessageBox::Question,
                                                        QMessageBox::Yes,
                                                        drYes},
                                           TMessageCase{"RetryCancelClickRetry",
                                                        dtWarning,
                                                        {dbRetry, dbCancel},
                                                        drRetry,
                                                        QMessageBox::Retry,
                                                        QMessageBox::Warning,
                                                        QMessageBox::Retry,
                                                        drRetry},
                                           TMessageCase{"AbortIgnore",
                                                        dtError,
                                                        {dbAbort, dbIgnore},
                                                        drAbort,
                                                        QMessageBox::Abort,
                                                        QMessageBox::Critical,
                                                        QMessageBox::Ignore,
                                                        drIgnore},
                                           TMessageCase{"AllButtons",
                                                        dtCustom,
                                                        {dbYesToAll, dbNoToAll, dbClose},
                                                        drYesToAll,
                                                        QMessageBox::YesToAll,
                                                        QMessageBox::NoIcon,
                                                        QMessageBox::NoToAll,
                                                        drNoToAll},
                                           TMessageCase{"OkCancelEscape",
                                                        dtInformation,
                                                        {dbOk, dbCancel},
                                                        drCancel,
                                                        QMessageBox::Cancel,
                                                        QMessageBox::Information,
                                                        QMessageBox::NoButton,
                                                        drCancel}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The custom buttons carry ids 100 and 101 and both have a note, so each becomes a command link
// with the note as its description. DefaultButton 101 marks the second link as default. The ticked
// check box comes back through properties.CheckState after the call.
TEST_F(WidgetDialogTest, TaskDialogWithCommandLinksAnswersTheLinkAndTheCheckBox)
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create("Datenbank beschädigt");
    properties.MessageText = "Die Datenbank kann nicht geöffnet werden.";
    properties.DialogCaption = "Remitra Datenbank";
    properties.IconType = diWarning;
    properties.CommonButtons = {dbCancel};
    properties.CheckBoxMessage = "&Nicht mehr fragen";
    properties.CustomButtons()->Add("&Sicherung einspielen", "Die letzte Sicherung wird geladen",
                                    100);
    properties.CustomButtons()->Add("&Neu anlegen", "Eine leere Datenbank", 101);
    properties.DefaultButton = 101;
    QString caption;
    QString title;
    bool defaultIsNew = false;
    WhenModalShows([&](QWidget* pWindow) {
        auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        title = form->TitleLabel()->text();
        auto* link = qobject_cast<QCommandLinkButton*>(form->ButtonFor(101));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->description(), "Eine leere Datenbank");
        defaultIsNew = link->isDefault();
        form->VerificationCheckBox()->setChecked(true);
        link->click();
    });
    EXPECT_EQ(TDialog::ShowTaskDialog(properties), 101);
    EXPECT_TRUE(properties.CheckState);
    EXPECT_EQ(caption, "Remitra Datenbank");
    EXPECT_EQ(title, "Datenbank beschädigt");
    EXPECT_TRUE(defaultIsNew);
}

// A custom button given without a note becomes a plain push button, and the first custom button
// answers 100.
TEST_F(WidgetDialogTest, TaskDialogCustomButtonsWithoutNotesArePushButtons)
{
    QAbstractButton* clicked = nullptr;
    WhenModalShows([&](QWidget* pWindow) {
        auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow);
        clicked = form->ButtonFor(100);
        ASSERT_NE(qobject_cast<QPushButton*>(clicked), nullptr);
        EXPECT_EQ(qobject_cast<QCommandLinkButton*>(clicked), nullptr);
        clicked->click();
    });
    EXPECT_EQ(TDialog::ShowTaskDialog("Text", "Titel", "Fenster", diInformation, {dbClose},
                                      {"&Speichern"}, {}, 8),
              100);
}

// When Cancel is among the buttons, Escape answers mrCancel.
TEST_F(WidgetDialogTest, EscapeAnswersCancelOrNothing)
{
    WhenModalShows([](QWidget* pWindow) { PressEscape(pWindow); });
    EXPECT_EQ(
        TDialog::ShowTaskDialog("Text", "Titel", "", diQuestion, {dbYes, dbCancel}, {}, {}, 6),
        mrCancel);

    // A question without Cancel or Close must be answered: Escape leaves it open.
    WhenModalShows([](QWidget* pWindow) {
        auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow);
        PressEscape(form);
        EXPECT_TRUE(form->isVisible());
        // EscapeResult mrNone means Escape closes nothing; ButtonFor also finds common buttons by
        // their modal result, here mrNo.
        EXPECT_EQ(form->EscapeResult(), mrNone);
        form->ButtonFor(mrNo)->click();
    });
    EXPECT_EQ(TDialog::ShowTaskDialog("Text", "Titel", "", diQuestion, {dbYes, dbNo}, {}, {}, 6),
              mrNo);
}

// A message containing a link is shown as rich text. Activating the link runs OnHyperLinkClicked
// with the target, and the dialog stays open until OK answers mrOk.
TEST_F(WidgetDialogTest, HyperlinksReachTheHandler)
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create("Hinweis");
    properties.MessageText = "Mehr unter <a href=\"https://hilfe.example/sepa\">Hilfe</a> & FAQ";
    QStringList clicked;
    properties.OnHyperLinkClicked = [&](const QString& pLink) { clicked << pLink; };
    WhenModalShows([](QWidget* pWindow) {
        auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow);
        EXPECT_EQ(form->ContentLabel()->textFormat(), Qt::RichText);
        emit form->ContentLabel()->linkActivated("https://hilfe.example/sepa");
        form->ButtonFor(mrOk)->click();
    });
    EXPECT_EQ(TDialog::ShowTaskDialog(properties), mrOk);
    EXPECT_EQ(clicked, QStringList{"https://hilfe.example/sepa"});
}

// For an error, ShowError adds a Help command link with id 100, and clicking it returns drHelp.
// The address handed to the fixture's callback combines the maker's site, the product id and the
// message, with the quoted path replaced by "<var>".
TEST_F(WidgetDialogTest, ErrorHelpSearchesTheKnowledgeBase)
{
    WhenModalShows([](QWidget* pWindow) {
        auto* form = qobject_cast<TQuorTaskDialogForm*>(pWindow);
        EXPECT_EQ(form->windowTitle(), "Export");
        auto* help = qobject_cast<QCommandLinkButton*>(form->ButtonFor(100));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->text(), "&Help");
        EXPECT_EQ(help->description(), "Opens your web browser to search our Knowledge Base");
        help->click();
    });
    EXPECT_EQ(TDialog::ShowError("Export", "Datei \"/home/anna/sepa_1.xml\" fehlt", dtError,
                                 {dbClose}, drClose),
              drHelp);
    ASSERT_EQ(fOpened.size(), 1);
    EXPECT_EQ(fOpened.constFirst(),
              MakerWebSite() + "/knowledgebase/index.php?action=search&article_no=" +
                  QString::number(GetProductId()) + "&searchvalue=Datei <var> fehlt");

    WhenModalShows([](QWidget* pWindow) {
        qobject_cast<TQuorTaskDialogForm*>(pWindow)->ButtonFor(mrClose)->click();
    });
    // With only a message given, the call offers no Help; Close returns drClose and no further
    // address is recorded.
    EXPECT_EQ(TDialog::ShowError("Printer Error: kaputt", dtError, {dbClose}, drClose), drClose);
    EXPECT_EQ(fOpened.size(), 1);
}

// The same callback answers the dialog opened from the main thread and the one requested by the
// worker, and both must answer drNo.
TEST_F(WidgetDialogTest, WorkerThreadGetsTheSameWindowAndAnswer)
{
    const auto clickNo = [](QWidget* pWindow) {
        auto* box = qobject_cast<QMessageBox*>(pWindow);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Löschen?");
        box->button(QMessageBox::No)->click();
    };
    WhenModalShows(clickNo);
    const TQuorDialogResult onMain =
        TDialog::Show("Löschen?", "Alle Buchungen", dtConfirmation, {dbYes, dbNo}, drYes);

    WhenModalShows(clickNo);
    std::atomic<int> onWorker{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        onWorker =
            TDialog::Show("Löschen?", "Alle Buchungen", dtConfirmation, {dbYes, dbNo}, drYes);
        done = true;
    });
    // The worker's Show only finishes once the main thread processes it through CheckSynchronize,
    // so the loop keeps calling it until done is set.
    while (!done)
        TThread::CheckSynchronize(10);
    worker.join();
    EXPECT_EQ(onMain, drNo);
    EXPECT_EQ(onWorker.load(), drNo);
}

TEST_F(WidgetDialogTest, SilentRunCreatesNoWidgetAndWritesToStandardError)
{
    // The /NOGUI parameter followed by InitializeSilentMode switches to silent mode, with the null
    // event log installed before it.
    IEventLogService::Install(std::make_shared<TNullEventLogService>());
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI")});
    InitializeSilentMode();
    // Equal top-level widget counts before and after show that none of the calls below created a
    // window.
    const int before = TopLevelWidgetCount();
    ::testing::internal::CaptureStderr();

    // In silent mode each call returns at once: Show gives its default drNo, the task dialog gives
    // 100, and ShowError gives drClose.
    const TQuorDialogResult shown =
        TDialog::Show("Überschreiben?", "Datei.xml", dtConfirmation, {dbYes, dbNo}, drNo);
    const TModalResult task = TDialog::ShowTaskDialog("Fertig.", "Export", "", diInformation,
                                                      {dbOk}, {"&Öffnen"}, {}, 100);
    const TQuorDialogResult error =
        TDialog::ShowError("Export", "kaputt", dtError, {dbClose}, drClose);
    QString value = "alt";
    const bool asked = TInputQuery::QueryString("Name", "Name:", value);
    TProgressDialog progress(nullptr);
    progress.SetDelay(0);
    progress.Show();
    progress.StepBy(3);
    TSplashScreen::Show();

    const std::string output = ::testing::internal::GetCapturedStderr();
    const int after = TopLevelWidgetCount();
    // Parameters, mode and event log are restored before any check, so later tests run with the
    // normal interface again; the registry store folder written during the run is removed.
    TProcessParameters::Reset();
    InitializeSilentMode();
    TWindowsEventLog::Release();
    IEventLogService::Install(nullptr);
    TTestEnvironment::RemoveTree(TRegistryStore::Folder());

    EXPECT_EQ(after, before);
    EXPECT_EQ(progress.Panel(), nullptr);
    EXPECT_EQ(progress.Max(), 3);
    EXPECT_EQ(TSplashScreen::Form(), nullptr);
    EXPECT_EQ(shown, drNo);
    EXPECT_EQ(task, 100);
    EXPECT_EQ(error, drClose);
    // QueryString answers false and leaves the caller's value alone, and the progress dialog keeps
    // its maximum of 3 without building a panel.
    EXPECT_FALSE(asked);
    EXPECT_EQ(value, "alt");
    // Standard error gets the text and message of Show, only the main text of the task dialog, and
    // only the message of ShowError, one line each.
    EXPECT_EQ(output, "Überschreiben?\nDatei.xml\nFertig.\nkaputt\n");
}

// Line breaks become blanks and quoted paths or identifiers become "<var>".
struct TSearchTextCase
{
    const char* Name;
    const char* Message;
    const char* Expected;
};

class SearchTextTest : public ::testing::TestWithParam<TSearchTextCase>
{
};

TEST_P(SearchTextTest, IsPathNeutral)
{
    EXPECT_EQ(TWidgetDialogService::PathNeutralSearchText(GetParam().Message), GetParam().Expected);
}

// Quoted text containing neither a backslash nor an underscore stays as it is, and an unquoted
// path is kept. Each \r\n, \r or \n becomes one blank, and a run of breaks and spaces collapses to
// a single blank. Every quoted path or identifier turns into "<var>".
INSTANTIATE_TEST_SUITE_P(
    Dialog, SearchTextTest,
    ::testing::Values(TSearchTextCase{"WindowsPath", "Datei \"C:\\Daten\\a.txt\" fehlt",
                                      "Datei <var> fehlt"},
                      TSearchTextCase{"Identifier", "Feld \"Buchung_Id\" leer", "Feld <var> leer"},
                      TSearchTextCase{"PlainQuote", "Wert \"abc\" falsch", "Wert \"abc\" falsch"},
                      TSearchTextCase{"UnquotedPath", "Pfad C:\\x fehlt", "Pfad C:\\x fehlt"},
                      TSearchTextCase{"LineBreaks", "Zeile 1\r\nZeile 2\rZeile 3\nZeile 4",
                                      "Zeile 1 Zeile 2 Zeile 3 Zeile 4"},
                      TSearchTextCase{"BlankLine", "Fehler:\r\n\r\n  Details", "Fehler: Details"},
                      TSearchTextCase{"TwoPaths", "\"a\\b\" nach \"c_d\"", "<var> nach <var>"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Filters are "|"-separated pairs of description and pattern. Semicolons become blanks in both,
// and a description without a pattern in parentheses gets one appended, so "CSV" becomes "CSV
// (*.csv)". An empty filter string gives an empty list.
TEST(DialogFilters, BecomeQtNameFilters)
{
    EXPECT_EQ(
        TWidgetDialogService::QtNameFilters("Excel-Dateien (*.xlsx;*.xls)|*.xlsx;*.xls|CSV|*.csv"),
        (QStringList{"Excel-Dateien (*.xlsx *.xls)", "CSV (*.csv)"}));
    EXPECT_TRUE(TWidgetDialogService::QtNameFilters("").isEmpty());
    // Every file, also one without a dot; a typed name gets no ".*" appended.
    EXPECT_EQ(TWidgetDialogService::QtNameFilters("All Files (*.*)|*.*"),
              QStringList{"All Files (*)"});
}

// Everything except the a tags is escaped, including the & inside the href, and a line break
// becomes <br>.
TEST(DialogLinkText, KeepsOnlyLinksAsMarkup)
{
    EXPECT_EQ(TQuorTaskDialogForm::LinkText("A <b> & <a href=\"x?a=1&b=2\">hier</a>\nB"),
              "A &lt;b&gt; &amp; <a href=\"x?a=1&amp;b=2\">hier</a><br>B");
}

TEST(DialogIcons, EveryKindButBlankAndUserHasAnIcon)
{
    // The loop walks the enum through its integer values from diBlank to diShieldWarning, and the
    // icon value is printed with any failure.
    for (int icon = diBlank; icon <= diShieldWarning; ++icon)
    {
        const bool none = icon == diBlank || icon == diUser;
        EXPECT_EQ(TQuorTaskDialogForm::IconFor(TQuorDialogIcon(icon)).isNull(), none) << icon;
    }
}
} // namespace
