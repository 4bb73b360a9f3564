/*
 * Builds the main window's booking, search, import, database and help actions, places them in the
 * menu bar, tool bar, grid context menu and an optional ribbon, and keeps their enabled states
 * current. Every action is parented to the form and found again by its object name, so those names
 * tie BuildActions, AddToMenus, UpdateActions, BuildContextMenu and BuildRibbon together. Each
 * trigger runs through Guarded, which shows a thrown exception and then re-runs UpdateActions; a
 * timer and a bookings listener re-run it too. Bulk changes go through BulkChange, which marks the
 * object busy and disables the grid until the bookings are read again. The On... hooks, when set,
 * take the place of dialogs and the browser.
 */
#include "app/actions/TMainFormActions.h"

#include "app/actions/TImportWizardLauncher.h"
#include "app/actions/TMainFormImportHost.h"
#include "app/dialogs/TAutocorrectionPreview.h"
#include "app/dialogs/TChangePurposeDlg.h"
#include "app/dialogs/TDiscountForm.h"
#include "app/dialogs/TFindReplaceDialog.h"
#include "app/editor/TBookingEditor.h"
#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "app/startup/TProgramApplication.h"
#include "core/log/TDebug.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TDialog.h"
#include "files/import/IImportHost.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportAccountSwitch.h"
#include "files/import/TRecentImports.h"
#include "files/ui/ErrorTexts.h"
#include "files/ui/TErrorListForm.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/TBookingSearch.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TOpenBookingChanges.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "payments/storage/TTransactionGuard.h"
#include "system/pool/TDelayedProcedure.h"
#include "ui/dialogs/TInputQuery.h"
#include "ui/forms/THelp.h"
#include "ui/product/QuorProduct.h"
#include "ui/progress/TProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace
{
// Delay handed to TDelayedProcedure::Create for every piece of work scheduled by Delayed.
constexpr int cDelay = 300;
// Timer period in milliseconds for UpdateActions: at 250 it runs up to four times a second,
// whether or not anything changed.
constexpr int cUpdateInterval = 250;
// Suffix that EnableDebug adds to or chops from the window title; its length is what gets chopped.
const char* const cDebugSuffix = " - DEBUG MODE";

// Dereferences the options singleton without a null check, so it must exist before any action
// runs.
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

// Fetched on each use rather than kept, so code running after a backup or restore gets the
// connection that replaced the old one.
QSqlDatabase Connection()
{
    return TDatamod::GetInstance().Connection();
}

// Today's date by the record clock, used as the start value and the bound for the date questions
// instead of the system date.
QDate Today()
{
    return DateTimeToQDate(TRecordClock::Today());
}

// The menu of the menu bar with that title, made when it is missing.
QMenu* MenuTitled(QMenuBar& pBar, const QString& pTitle)
{
    // Titles are compared with their '&' mnemonics, so "&Datei" matches only a menu titled exactly
    // that; the first match wins, and a new menu goes to the end of the bar.
    for (QAction* action : pBar.actions())
        if (action->menu() && action->menu()->title() == pTitle)
            return action->menu();
    return pBar.addMenu(pTitle);
}

// The first action of the menu, so that entries can go in front of what is there.
QAction* FirstOf(QMenu& pMenu)
{
    // A null result makes the later insertAction and insertSeparator calls append, so entries
    // still land in an empty menu.
    return pMenu.actions().isEmpty() ? nullptr : pMenu.actions().first();
}

QString WithoutEllipsis(QString pText)
{
    // Every occurrence is removed, not just a trailing one: "Speichern unter..." becomes
    // "Speichern unter", and "a...b" becomes "ab".
    pText.remove(QStringLiteral("..."));
    return pText;
}
// One group of a ribbon page: an action with an icon gets a large button, the others are
// stacked three high beside it, as a ribbon lays them out, so a page fits the window's width.
QWidget* RibbonGroup(const QList<QAction*>& pActions, QWidget* pParent)
{
    // Height of one column of small buttons; a large button spans all of these rows.
    constexpr int cRows = 3;
    auto* group = new QWidget(pParent);
    // Groups keep their own width; the room left stays at the page's end.
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    // column and row point at the next free cell for a small button.
    int column = 0;
    int row = 0;
    // Trace for [A with icon, b, c, d, e, F with icon]: A fills rows 0 to 2 of column 0; b, c and
    // d fill column 1; e starts column 2; F closes that half-filled column and spans column 3.
    for (QAction* action : pActions)
    {
        auto* button = new QToolButton(group);
        button->setAutoRaise(true);
        // The default action gives the button its text, icon, enabled state and trigger.
        button->setDefaultAction(action);
        // A button follows its action's text and state, but not whether it is shown.
        button->setVisible(action->isVisible());
        // The button is the connection's context, so the lambda is dropped when the button is
        // destroyed and never touches a deleted widget.
        QObject::connect(action, &QAction::visibleChanged, button,
                         [button, action] { button->setVisible(action->isVisible()); });
        if (!action->icon().isNull())
        {
            // A column that already holds one or two small buttons is closed first, so a large
            // button never shares it.
            if (row > 0)
                ++column;
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            // Expanding vertically lets the large button take the full height of the three rows.
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            layout->addWidget(button, 0, column++, cRows, 1);
            row = 0;
            continue;
        }
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Small buttons widen horizontally so the buttons of one column line up.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(button, row, column);
        if (++row == cRows)
        {
            row = 0;
            ++column;
        }
    }
    return group;
}
} // namespace

TMainFormActions::TMainFormActions(TMainForm& pForm, TDatamodBookings& pDatamod,
                                   TAssetsUI& pAssets)
    : QObject(&pForm), fForm(pForm), fDatamod(pDatamod), fAssets(pAssets)
{
    setObjectName(QStringLiteral("MainFormActions"));
    // Asking the print system takes long; the printers are looked up once per window.
    fHasPrinter = !QPrinterInfo::availablePrinterNames().isEmpty();
    // AddToMenus looks actions up by name, so it must follow BuildActions; it also creates
    // fRecentMenu and the tool bar snapshot that ApplyRibbonLayout below relies on.
    BuildActions();
    AddToMenus();
    BuildContextMenu();
    // Publishes this window, its bookings and this object as the import host; the destructor
    // resets it again.
    TImportHost::Install(std::make_shared<TMainFormImportHost>(fForm, fDatamod, *this));
    // Any change to the bookings, of any kind and on any row, re-evaluates enabling at once; the
    // handle is kept so the destructor can remove the listener.
    fBookingListener = fDatamod.BetterADODataSetBuchungen().AddListener(
        [this](TRecordSet::TChangeKind, int) { UpdateActions(); });
    // Enabling follows the grid's selection and the bookings without a signal for every case,
    // as an idle update would.
    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(cUpdateInterval);
    connect(fUpdateTimer, &QTimer::timeout, this, &TMainFormActions::UpdateActions);
    // Started once and never stopped here; as a child of this object the timer ends with it.
    fUpdateTimer->start();
    // Builds the ribbon only when the options ask for it; either way the recent-import menus are
    // filled here for the first time when a database is connected.
    ApplyRibbonLayout(Options().UseRibbonMenu());
    // Sending in the DTA format is offered only to those who ask for it in the settings.
    if (QAction* dta = Action(QStringLiteral("AHBCI")); dta && !Options().ShowHBCIDTAButton())
    {
        // AHBCI is not made by BuildActions and may be missing; UpdateActions never touches it, so
        // the state set here lasts.
        dta->setEnabled(false);
        dta->setVisible(false);
    }
    // The hint of the action under the mouse goes into the status bar.
    fForm.installEventFilter(this);
    // Sets the enabled states now rather than at the first timer tick.
    UpdateActions();
}

bool TMainFormActions::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only status tips sent to the form itself are taken, and only while it has a status bar;
    // anything else goes on to the default handling.
    if (pWatched == &fForm && pEvent->type() == QEvent::StatusTip)
        if (auto* bar = fForm.findChild<QStatusBar*>())
        {
            const QString tip = static_cast<QStatusTipEvent*>(pEvent)->tip();
            // An empty tip clears the message instead of showing a blank one.
            if (tip.isEmpty())
                bar->clearMessage();
            else
                bar->showMessage(tip);
            // Returning true consumes the tip, so the form does not handle it a second time.
            return true;
        }
    return QObject::eventFilter(pWatched, pEvent);
}

// Undoes both registrations of the constructor, the bookings listener and the import host, so
// neither calls into this object after it has gone.
TMainFormActions::~TMainFormActions()
{
    fDatamod.BetterADODataSetBuchungen().RemoveListener(fBookingListener);
    TImportHost::Reset();
}

QAction* TMainFormActions::MakeAction(const char* pName, const QString& pText,
                                      const QKeySequence& pShortcut, const QString& pHint,
                                      std::function<void()> pHandler)
{
    // The form owns the action; adding it to the form below makes its window-wide shortcut work
    // even when no menu or tool bar shows it.
    auto* action = new QAction(pText, &fForm);
    action->setObjectName(QString::fromLatin1(pName));
    action->setShortcut(pShortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // With an empty hint, tool tip and status tip are left alone, so the status bar gets no text
    // for that action.
    if (!pHint.isEmpty())
    {
        action->setToolTip(pHint);
        action->setStatusTip(pHint);
    }
    // The handler is moved into the lambda and run through Guarded, so an exception becomes a
    // message instead of escaping the signal; with this as context the connection ends when this
    // object is destroyed.
    connect(action, &QAction::triggered, this,
            [this, handler = std::move(pHandler)] { Guarded(handler); });
    fForm.addAction(action);
    return action;
}

// Null when the form has no action of that name.
QAction* TMainFormActions::Action(const QString& pObjectName) const
{
    return fForm.FindAction(pObjectName);
}

void TMainFormActions::Guarded(const std::function<void()>& pHandler)
{
    // Only std::exception is caught here; any other exception passes on to the caller.
    try
    {
        pHandler();
    }
    catch (const std::exception& e)
    {
        // When the application takes the error as a database error, nothing more is done here, not
        // even UpdateActions.
        if (TProgramApplication::TakeDatabaseError(e))
            return;
        // The grid is enabled again before the error is shown, since the failing handler may have
        // disabled it.
        fForm.EnableGrid(true);
        TDialog::ShowError(e, QString());
    }
    // Runs after every handler that did not end in a taken database error, so enabling reflects
    // what the handler changed.
    UpdateActions();
}

void TMainFormActions::Delayed(std::function<void()> pWork)
{
    // The work runs once on the user-interface thread, even when other actions ran meanwhile,
    // but never after the window has gone.
    QPointer<TMainFormActions> self(this);
    // The QPointer is copied into the work, so the check below sees whether this object still
    // exists once the delay has passed.
    TDelayedProcedure::Create(
        [self, work = std::move(pWork)] {
            if (self)
                self->Guarded(work);
        },
        cDelay);
}

void TMainFormActions::BuildActions()
{
    // QIcon::fromTheme gives a null icon when the theme lacks the name, and RibbonGroup then lays
    // that action out as a small text button.
    const auto icon = [](const char* pTheme) { return QIcon::fromTheme(QString::fromLatin1(pTheme)); };
    QAction* action = nullptr;

    // The selected open bookings.
    MakeAction("ActionChangeExecutionDates", QStringLiteral("Ausführungstermin &ändern"), {},
               QStringLiteral("Ändert den Ausführungstermin der ausgewählten Buchungen"),
               [this] { ChangeExecutionDates(); })
        ->setIcon(icon("x-office-calendar"));
    // Without an icon, this action and the next are stacked as small text buttons in the ribbon.
    MakeAction("ActionChangeSepaExecutionDates", QStringLiteral("M.-Ausstellungsdatum änd&ern"), {},
               QStringLiteral("Ändert das Ausstellungsdatum der Mandate der ausgewählten "
                              "Lastschriften"),
               [this] { ChangeSepaExecutionDates(); });
    MakeAction("ActionChangeSepaType", QStringLiteral("Mandatsa&rt ändern"), {},
               QStringLiteral("Ändert die Art der Mandate der ausgewählten Lastschriften"),
               [this] { ChangeSepaType(); });
    MakeAction("AChangePurpose", QStringLiteral("Ver&wendungszweck ändern"), {},
               QStringLiteral("Ändert den Verwendungszweck der ausgewählten Buchungen"),
               [this] { ChangePurpose(); })
        ->setIcon(icon("format-text-direction-ltr"));
    // Ctrl+K opens the discount dialog for the current booking's amount.
    MakeAction("ASkonto", QStringLiteral("S&konto"), QKeySequence(Qt::CTRL | Qt::Key_K),
               QStringLiteral("Berechnet Skonto für den Betrag der Buchung"), [this] { Skonto(); })
        ->setIcon(icon("accessories-calculator"));
    MakeAction("ActionMarkAsDone", QStringLiteral("Als \"ausgeführt\" markieren"), {},
               QStringLiteral("Verschiebt die Buchung als ausgeführt in die Historie"),
               [this] { MarkAsDone(); })
        ->setIcon(icon("object-select"));
    // Bound to Shift+Delete; the handler asks for confirmation only when there are bookings.
    MakeAction("BuchungenLoeschAlle", QStringLiteral("Alle Buchungen &löschen"),
               QKeySequence(Qt::SHIFT | Qt::Key_Delete),
               QStringLiteral("Löscht alle offenen Buchungen des Kontos"),
               [this] { DeleteAllOpenBookingsAsked(); })
        ->setIcon(fAssets.ActionManagerImagesLarge().Icon(TAssetsUI::aiDelete));
    // The three arrays are indexed alike by where, and Navigate reads 0 as first, 1 as prior, 2 as
    // next and anything else as last, so their orders must match.
    const char* const navigation[] = {"BuchungenFirst", "BuchungenBack", "BuchungenNext",
                                      "BuchungenLast"};
    const QStringList captions{QStringLiteral("Erste"), QStringLiteral("Vorherige"),
                               QStringLiteral("Nächste"), QStringLiteral("Letzte")};
    const char* const navigationIcons[] = {"go-first", "go-previous", "go-next", "go-last"};
    // where is captured by value, so each of the four actions keeps its own index.
    for (int where = 0; where < 4; ++where)
        MakeAction(navigation[where], captions[where], {}, {}, [this, where] { Navigate(where); })
            ->setIcon(icon(navigationIcons[where]));

    // Search, replace and correction.
    MakeAction("ABuchungSuchen", QStringLiteral("Suchen"), QKeySequence(Qt::CTRL | Qt::Key_F),
               QStringLiteral("Sucht in Namen und Verwendungszwecken der offenen Buchungen"),
               [this] { Delayed([this] { ShowFindDialog(); }); })
        ->setIcon(icon("edit-find"));
    // Like search, the replace dialog opens through Delayed, so the trigger returns at once and
    // the work then runs through Guarded a second time.
    MakeAction("ActionReplace", QStringLiteral("E&rsetzen"), QKeySequence(Qt::CTRL | Qt::Key_R),
               QStringLiteral("Ersetzt Text in Namen und Verwendungszwecken der offenen Buchungen"),
               [this] { Delayed([this] { ShowReplaceDialog(); }); })
        ->setIcon(icon("edit-find-replace"));
    // The handler asks first, and may skip the question when a Yes was remembered.
    MakeAction("ActionAutocorrectAllOpenBookings", QStringLiteral("Alle automatisch korrigieren"),
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S),
               QStringLiteral("Korrigiert alle offenen Buchungen, soweit möglich"),
               [this] { AutocorrectAllOpenBookingsAsked(); })
        ->setIcon(icon("tools-check-spelling"));

    // Imports.
    MakeAction("ImportAction", QStringLiteral("Daten imp&ortieren"),
               QKeySequence(Qt::CTRL | Qt::Key_O),
               QStringLiteral("Importiert Buchungen aus Excel-, CSV- oder Textdateien"),
               [this] { ShowImportWizardForFileType(ftFile); })
        ->setIcon(icon("document-open"));
    // Each typed import opens the wizard at its source page with the latest settings stored for
    // that file type; the four handlers differ only in that type.
    MakeAction("ActionImportDB", QStringLiteral("Datenbank importieren"),
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O),
               QStringLiteral("Importiert Buchungen aus einer Datenbank"),
               [this] { ShowImportWizardForFileType(ftDBConnection); })
        ->setIcon(icon("network-server-database"));
    MakeAction("AImportDTA", QStringLiteral("&DTA-Datei importieren"),
               QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("Importiert eine DTA-Datei"),
               [this] { ShowImportWizardForFileType(ftDTA); })
        ->setIcon(icon("text-x-generic"));
    MakeAction("ActionImportXML", QStringLiteral("SEPA-Datei &importieren"),
               QKeySequence(Qt::CTRL | Qt::Key_I), QStringLiteral("Importiert eine SEPA-XML-Datei"),
               [this] { ShowImportWizardForFileType(ftSEPA); })
        ->setIcon(icon("text-xml"));
    // Unlike the typed imports, this one starts at the wizard's first page with the latest
    // settings of any type.
    MakeAction("ActionImportWizard", QStringLiteral("I&mport Assistent"),
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
               QStringLiteral("Öffnet den Import-Assistenten mit dem zuletzt verwendeten Import"),
               [this] { ShowImportWizard(); })
        ->setIcon(icon("document-import"));

    // The database and the program.
    MakeAction("BackupAccessDB", QStringLiteral("Datenbank sichern"), {},
               QStringLiteral("Erstellt eine Sicherheitskopie der Datenbank"),
               [this] { BackupAccessDB(); })
        ->setIcon(icon("document-save-as"));
    // Passing true makes the restore ask for confirmation first while a database is connected.
    MakeAction("RestoreAccessDB", QStringLiteral("Datenbank wiederherstellen"), {},
               QStringLiteral("Stellt die Datenbank aus einer Sicherheitskopie wieder her"),
               [this] { RestoreAccessDB(true); })
        ->setIcon(icon("document-revert"));
    MakeAction("ACalc", QStringLiteral("&Taschenrechner"), {},
               QStringLiteral("Startet den Taschenrechner"), [this] {
                   // Starts the calculator as a detached process; UpdateActions disables this
                   // action when no calculator was found.
                   QProcess::startDetached(CalculatorProgram(), {});
               })->setIcon(icon("accessories-calculator"));
    MakeAction("FilePrintSetup1", QStringLiteral("Druckereinrichtung"), {},
               QStringLiteral("Richtet den Drucker ein"), [this] {
                   QPrinter printer;
                   QPrintDialog dialog(&printer, &fForm);
                   dialog.exec();
               })->setIcon(icon("document-print"));
    // Hidden and without text, this action is in no menu or tool bar here; its shortcut is
    // Shift+Ctrl+Alt+D.
    action = MakeAction("ActionEnableDebug", QString(),
                        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_D), {},
                        [this] { EnableDebug(); });
    action->setVisible(false);

    // Help and links.
    MakeAction("HelpInhalt", QStringLiteral("&Hilfe anzeigen"), {},
               QStringLiteral("Zeigt die Hilfe zum aktuellen Eingabefeld"),
               [this] { Delayed([this] { ShowContextHelp(); }); })
        ->setIcon(icon("help-contents"));
    // Index, news and FAQ open fixed help topics, each through Delayed.
    MakeAction("HelpIndex", QStringLiteral("Index"), {}, {},
               [this] { Delayed([this] { ShowHelpTopic(1); }); })
        ->setIcon(icon("help-contents"));
    MakeAction("WhatsNew", QStringLiteral("Was ist &neu?"), {}, {},
               [this] { Delayed([this] { ShowHelpTopic(2); }); })
        ->setIcon(icon("help-about"));
    MakeAction("ActionFAQ", QStringLiteral("Häufige &Fragen"), {}, {},
               [this] { Delayed([this] { ShowHelpTopic(110); }); })
        ->setIcon(icon("help-faq"));
    MakeAction("ActionManual", QStringLiteral("&PDF Handbuch"), {},
               QStringLiteral("Öffnet das Handbuch im Browser"), [this] {
                   // The manual and the support page open in the browser, or go to OnOpen when
                   // that hook is set.
                   OpenInBrowser(MakerWebSite() +
                                 QStringLiteral("/remitra/online_manual/DE/Remitra.pdf"));
               })->setIcon(icon("x-office-document"));
    MakeAction("ActionExtendSupport", QStringLiteral("&Support verlängern"), {},
               QStringLiteral("Öffnet die Seite zur Verlängerung des Supports"), [this] {
                   OpenInBrowser(MakerWebSite() + QStringLiteral("/customers/prices.php?language=DE&"
                                                              "article_group_id=5"));
               })->setIcon(icon("internet-web-browser"));
}

void TMainFormActions::AddToMenus()
{
    auto* bar = fForm.findChild<QMenuBar*>();
    // Without a menu bar nothing is added: fRecentMenu stays null and the tool bar snapshot stays
    // empty, and later code checks for both.
    if (!bar)
        return;
    // MenuTitled makes any missing menu, appended at the end of the bar.
    QMenu* file = MenuTitled(*bar, QStringLiteral("&Datei"));
    QMenu* edit = MenuTitled(*bar, QStringLiteral("&Bearbeiten"));
    QMenu* tools = MenuTitled(*bar, QStringLiteral("E&xtras"));
    QMenu* help = MenuTitled(*bar, QStringLiteral("&Hilfe"));

    // The imports and the database go in front of printing and the end of the program.
    QAction* beforePrint = fForm.FindAction(QStringLiteral("APrint"));
    auto* imports = new QMenu(QStringLiteral("&Importieren"), file);
    imports->setObjectName(QStringLiteral("ImportMenu"));
    for (const char* name :
         {"ImportAction", "ActionImportDB", "AImportDTA", "ActionImportXML", "ActionImportWizard"})
        imports->addAction(Action(QString::fromLatin1(name)));
    // Made empty here and filled by UpdateRecentlyUsedMenuEntries; the ribbon's application menu
    // shows this same menu.
    fRecentMenu = new QMenu(QStringLiteral("Kürzlich importierte Dateien"), file);
    fRecentMenu->setObjectName(QStringLiteral("RecentImportsMenu"));
    QAction* quit = fForm.FindAction(QStringLiteral("AQuit"));
    // A null beforePrint or quit, when the form lacks APrint or AQuit, makes these inserts append
    // at the end of the menu.
    file->insertMenu(beforePrint, imports);
    file->insertMenu(beforePrint, fRecentMenu);
    file->insertSeparator(beforePrint);
    file->insertAction(quit, Action(QStringLiteral("BackupAccessDB")));
    file->insertAction(quit, Action(QStringLiteral("RestoreAccessDB")));
    file->insertSeparator(quit);

    // The editor's own actions on its booking sit with the other booking actions.
    edit->addAction(Action(QStringLiteral("DuplicateBuchungAction")));
    edit->addAction(Action(QStringLiteral("ActionSmartPaste")));
    edit->addSeparator();
    edit->addAction(Action(QStringLiteral("ABuchungSuchen")));
    edit->addAction(Action(QStringLiteral("ActionReplace")));
    edit->addSeparator();
    for (const char* name : {"ActionChangeExecutionDates", "ActionChangeSepaExecutionDates",
                             "ActionChangeSepaType", "AChangePurpose", "ASkonto"})
        edit->addAction(Action(QString::fromLatin1(name)));
    edit->addSeparator();
    for (const char* name :
         {"ActionMarkAsDone", "ActionAutocorrectAllOpenBookings", "BuchungenLoeschAlle"})
        edit->addAction(Action(QString::fromLatin1(name)));
    edit->addSeparator();
    QMenu* go = edit->addMenu(QStringLiteral("&Gehe zu"));
    for (const char* name : {"BuchungenFirst", "BuchungenBack", "BuchungenNext", "BuchungenLast"})
        go->addAction(Action(QString::fromLatin1(name)));

    // ActionAddTemplate and ABLZ go in front of AReadCard; BuildActions makes none of these three.
    QAction* afterTemplates = fForm.FindAction(QStringLiteral("AReadCard"));
    tools->insertAction(afterTemplates, Action(QStringLiteral("ActionAddTemplate")));
    tools->insertAction(afterTemplates, Action(QStringLiteral("ABLZ")));
    tools->addSeparator();
    tools->addAction(Action(QStringLiteral("ACalc")));
    tools->addAction(Action(QStringLiteral("FilePrintSetup1")));

    // first is taken once, so every insert goes in front of the original entries and the new ones
    // keep the order written here: four help entries, a separator, manual and support, and another
    // separator.
    QAction* first = FirstOf(*help);
    for (const char* name : {"HelpInhalt", "HelpIndex", "WhatsNew", "ActionFAQ"})
        help->insertAction(first, Action(QString::fromLatin1(name)));
    help->insertSeparator(first);
    help->insertAction(first, Action(QStringLiteral("ActionManual")));
    help->insertAction(first, Action(QStringLiteral("ActionExtendSupport")));
    help->insertSeparator(first);

    // The snapshot is taken after the search button is added, so it holds every tool bar action,
    // widget actions included, in order; ApplyRibbonLayout takes them off and puts them back from
    // it.
    if (auto* toolBar = fForm.findChild<QToolBar*>())
    {
        toolBar->addSeparator();
        toolBar->addAction(Action(QStringLiteral("ABuchungSuchen")));
        fClassicToolBarActions = toolBar->actions();
    }
}

void TMainFormActions::BuildContextMenu()
{
    TXDBGrid& grid = fForm.Grid();
    // With CustomContextMenu the grid only emits the request; the menu is built anew each time
    // below.
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this, [this, &grid](const QPoint& pAt) {
        QMenu menu(&grid);
        // Names the form lacks are skipped, so the menu shows whatever subset exists, with the
        // separators still in place.
        const auto add = [&](const char* pName) {
            if (QAction* action = Action(QString::fromLatin1(pName)))
                menu.addAction(action);
        };
        // Enabling is brought up to date before the menu shows, rather than waiting up to one
        // timer period.
        UpdateActions();
        add("ActionMarkAsDone");
        menu.addSeparator();
        add("ANewBooking");
        menu.addSeparator();
        add("ActionChangeExecutionDates");
        menu.addSeparator();
        add("SelectAllTransactions");
        add("ADeleteBooking");
        menu.addSeparator();
        add("ACheckAndSave");
        menu.addSeparator();
        add("ABuchungSuchen");
        // The position arrives in viewport coordinates, so it is mapped from the viewport; exec
        // blocks until the menu closes, and the menu on the stack goes with the lambda.
        menu.exec(grid.viewport()->mapToGlobal(pAt));
    });
}

// True while a bulk change runs here or while the form reports an export.
bool TMainFormActions::Exporting() const
{
    return fBusy || fForm.Exporting();
}

void TMainFormActions::SetExporting(bool pExporting)
{
    // Changing the flag re-evaluates enabling at once, so the actions are disabled for the whole
    // bulk change and enabled again after it.
    fBusy = pExporting;
    UpdateActions();
}

bool TMainFormActions::NotBusy() const
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // True only when nothing is exported or changed in bulk and the bookings are open with at
    // least one row.
    return !Exporting() && bookings.Active() && !bookings.IsEmpty();
}

void TMainFormActions::UpdateActions()
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    const bool notBusy = NotBusy();
    // Selection-based actions need both NotBusy and at least one selected grid row.
    const bool selected = notBusy && !fForm.Grid().SelectedRows().isEmpty();
    bool sepaDebits = false;
    // The mandate actions also need the booking type box on index 1 and a current account whose
    // debit type is above 1; a std::exception while reading the account leaves them disabled.
    if (selected && fForm.BookingTypeBox().currentIndex() == 1)
    {
        try
        {
            const auto account = TCurrentAccount::GetInstance();
            sepaDebits = account && static_cast<qint8>(account->GetDebitType()) > 1;
        }
        catch (const std::exception&)
        {
            // Without a current account there are no mandates to change.
        }
    }
    // recNo counts from 1 and count is the row total, both 0 while the bookings are closed. With 5
    // rows and RecNo 4, recNo is 5: First and Back are enabled, Next and Last are not.
    const int recNo = bookings.Active() ? bookings.RecNo() + 1 : 0;
    const int count = bookings.Active() ? bookings.RecordCount() : 0;
    // Missing actions are skipped, so the list may name actions the form lacks.
    const auto enable = [this](const char* pName, bool pEnabled) {
        if (QAction* action = Action(QString::fromLatin1(pName)))
            action->setEnabled(pEnabled);
    };
    enable("ActionChangeExecutionDates", selected);
    enable("ActionChangeSepaExecutionDates", sepaDebits);
    enable("ActionChangeSepaType", sepaDebits);
    enable("AChangePurpose", selected);
    // Marking as done needs only a row count, not a selection or an idle state.
    enable("ActionMarkAsDone", count > 0);
    // Deleting all stays enabled with no bookings; only an export or a bulk change disables it.
    enable("BuchungenLoeschAlle", !Exporting());
    enable("BuchungenFirst", recNo > 1);
    enable("BuchungenBack", !Exporting() && recNo > 1);
    enable("BuchungenNext", count > 0 && recNo < count);
    enable("BuchungenLast", count > 0 && recNo < count);
    enable("ABuchungSuchen", notBusy);
    enable("ActionReplace", notBusy);
    enable("ActionAutocorrectAllOpenBookings", notBusy);
    // Without an installed wizard runner all five import actions are disabled.
    const bool wizard = TImportWizardLauncher::Installed();
    for (const char* name :
         {"ImportAction", "ActionImportDB", "AImportDTA", "ActionImportXML", "ActionImportWizard"})
        enable(name, wizard);
    // CalculatorProgram searches only once per process, so this check is cheap after the first
    // call.
    enable("ACalc", !CalculatorProgram().isEmpty());
    // fHasPrinter is read once in the constructor; printers added later do not enable the action.
    enable("FilePrintSetup1", fHasPrinter);
}

QList<qint64> TMainFormActions::SelectedIds() const
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // Grid row numbers are used as row numbers of the bookings dataset, so the IDs come from the
    // rows the grid shows selected; no selection gives an empty list.
    const int idField = bookings.FieldIndex(QStringLiteral("ID"));
    QList<qint64> ids;
    for (int row : fForm.Grid().SelectedRows())
        ids << bookings.RowValue(row, idField).toLongLong();
    return ids;
}

void TMainFormActions::BulkChange(const std::function<void()>& pChange)
{
    // Busy first, so UpdateActions disables the actions, then the grid is unbound for the change.
    SetExporting(true);
    fForm.EnableGrid(false);
    // Runs exactly once on each way out: it reads the bookings again, re-enables the grid,
    // refreshes the total, focuses the grid and clears the busy flag last.
    const auto restore = [this] {
        fDatamod.DoBuchungsRequery();
        fForm.EnableGrid(true);
        fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
        fForm.Grid().setFocus();
        SetExporting(false);
    };
    try
    {
        pChange();
    }
    catch (const EMultiUserDatabaseException& e)
    {
        restore();
        // A multi-user conflict is shown here and goes no further, so Guarded never sees it.
        TRemitraDialog::ShowError(e.Message());
        return;
    }
    catch (...)
    {
        // Any other exception is passed on after restoring, so Guarded shows it.
        restore();
        throw;
    }
    restore();
}

bool TMainFormActions::AskDate(const QString& pCaption, const QString& pPrompt, QDate& pDate)
{
    // The OnAskDate hook, when set, answers instead of the date picker.
    if (OnAskDate)
        return OnAskDate(pCaption, pPrompt, pDate);
    // pDate is both the start value and the result; it changes only when the picker is confirmed.
    QDateTime value(pDate.startOfDay());
    if (!TInputQuery::DatePicker(pCaption, pPrompt, value, {}, {}, TInputQuery::dtkDate, false))
        return false;
    pDate = value.date();
    return true;
}

void TMainFormActions::ChangeExecutionDates()
{
    for (;;)
    {
        // Each round starts again from today.
        QDate date = Today();
        if (!AskDate(QStringLiteral("Ausführungsdatum"),
                     QStringLiteral("Wählen Sie einen neuen Ausführungstermin"), date))
            return;
        // A date that IsExecutionDateAllowed rejects against today shows an error and asks again.
        if (!TOpenBookingChanges::IsExecutionDateAllowed(date, Today()))
        {
            TRemitraDialog::ShowError(
                QStringLiteral("Ein vergangenes Datum für Buchungen ist unzulässig"));
            continue;
        }
        // The IDs are read after the question but before BulkChange unbinds the grid.
        const QList<qint64> ids = SelectedIds();
        int changed = 0;
        BulkChange([&] { changed = TOpenBookingChanges(Connection()).ChangeExecutionDate(ids, date); });
        // The question repeats while bookings are selected but none changed, also when BulkChange
        // swallowed a multi-user conflict and changed stayed 0: with 3 selected and 0 changed, the
        // date is asked again. It ends once something changed or nothing was selected.
        if (changed > 0 || ids.isEmpty())
            return;
    }
}

void TMainFormActions::ChangeSepaExecutionDates()
{
    // Unlike the execution date, the entered date is kept for the next round and reset to today
    // only after a rejected date.
    QDate date = Today();
    for (;;)
    {
        if (!AskDate(QStringLiteral("SEPA-Mandat Datum"),
                     QStringLiteral("Wählen Sie einen neuen SEPA-Mandat Termin"), date))
            return;
        if (TOpenBookingChanges::IsMandateDateAllowed(date, Today()))
            break;
        TRemitraDialog::ShowError(
            QStringLiteral("Ein zukünftiges Datum für SEPA Mandate ist unzulässig"));
        date = Today();
    }
    // The selection is read before the grid is unbound for the change.
    const QList<int> rows = fForm.Grid().SelectedRows();
    BulkChange([&] {
        QList<qint64> ids;
        // Each selected debit with a known mandate is stored again with the new date and its old
        // multi flag, and its booking ID is collected.
        ForEachSelectedMandate(rows, [&](const TMandateRow& pRow) {
            pRow.Mandates.InsertOrUpdateMandate(pRow.IBAN, pRow.Reference, QDateToDateTime(date),
                                                pRow.Mandate->GetIsMulti(), false, false);
            ids << pRow.ID;
        });
        // Runs after all mandates are stored, for just the collected IDs; selected rows without a
        // known mandate are not changed.
        TOpenBookingChanges(Connection()).ChangeMandateDate(ids, date);
    });
}

void TMainFormActions::ForEachSelectedMandate(const QList<int>& pRows,
                                              const std::function<void(const TMandateRow&)>& pChange)
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // The mandate manager for the current account's creditor; the current account is dereferenced
    // without a check, so one must exist.
    TMandateManager* mandates =
        TMandateManager::GetInstance(TCurrentAccount::GetInstance()->GetCreditorID());
    // The field index is looked up by name on every call.
    const auto value = [&](int pRow, const char* pName) {
        return bookings.RowValue(pRow, bookings.FieldIndex(QString::fromLatin1(pName)));
    };
    // Only debits whose reference names a stored mandate of the creditor are changed.
    for (int row : pRows)
    {
        // Only rows whose Lastschrift field reads 1 are treated as debits.
        if (value(row, "Lastschrift").toLongLong() != 1)
            continue;
        const QString reference = value(row, "SEPAMandateReference").toString();
        // An empty reference skips the lookup.
        const auto mandate = reference.isEmpty() ? nullptr : mandates->GetMandateByRef(reference);
        if (!mandate)
            continue;
        // The mandate date is parsed from the first ten characters of the stored text as an ISO
        // date; text that is not one gives an invalid QDate.
        pChange({*mandates, mandate, reference, value(row, "EmpfaengerKtoNr").toString(),
                 QDate::fromString(value(row, "SEPAMandateDate").toString().left(10), Qt::ISODate),
                 value(row, "ID").toLongLong()});
    }
}

void TMainFormActions::ChangeSepaType()
{
    // The index of the chosen item drives the switch below: 0 Einzel, 1 Erst, 2 Folge.
    const QStringList items{QStringLiteral("Einzel"), QStringLiteral("Erst"),
                            QStringLiteral("Folge")};
    // OnAskChoice, when set, answers instead of the combo box.
    int choice = TInputQuery::cNotConfirmed;
    if (OnAskChoice)
        choice = OnAskChoice(QStringLiteral("SEPA-Mandat Art"),
                             QStringLiteral("Wählen Sie eine neue SEPA-Mandat Art"), items);
    else
    {
        QString selected = items.first();
        choice = TInputQuery::ComboBox(QStringLiteral("SEPA-Mandat Art"),
                                       QStringLiteral("Wählen Sie eine neue SEPA-Mandat Art"),
                                       items, selected, nullptr, true, true);
    }
    // Any answer outside the three indices, cNotConfirmed among them, ends here.
    if (choice < 0 || choice >= items.size())
        return;
    const QList<int> rows = fForm.Grid().SelectedRows();
    BulkChange([&] {
        // Read once for the whole change, inside BulkChange.
        const bool sepa3 = TCurrentAccount::GetInstance()->GetPAINVersion() == ss00100103;
        const QVariant today = Today();
        // The value 0 means the mandate has not been used for a debit yet.
        const QVariant never = 0.0;
        ForEachSelectedMandate(rows, [&](const TMandateRow& pRow) {
            TMandateManager& mandates = pRow.Mandates;
            const QString& reference = pRow.Reference;
            // A mandate not yet marked multi is first stored again with its own date and the multi
            // flag set, so the field changes below apply to a multi mandate.
            if (!pRow.Mandate->GetIsMulti())
                mandates.InsertOrUpdateMandate(pRow.IBAN, reference,
                                               QDateToDateTime(pRow.MandateDate), true, false,
                                               true);
            switch (choice)
            {
            // Einzel: multi is cleared again and the first-use date set to 0.
            case 0:
                mandates.ModifyMandate(reference, QStringLiteral("multi"), false, true);
                mandates.ModifyMandate(reference, QStringLiteral("frst_date"), never, false);
                break;
            // Erst: with PAIN version ss00100103 the first-use date becomes today; otherwise a
            // first-use date that is set, neither zero nor in year 1899, is reset to 0.
            case 1:
                if (sepa3)
                    mandates.ModifyMandate(reference, QStringLiteral("frst_date"), today, false);
                else if (DateTimeToQDate(pRow.Mandate->GetFirstDate()).year() != 1899 &&
                         pRow.Mandate->GetFirstDate() != 0)
                    mandates.ModifyMandate(reference, QStringLiteral("frst_date"), never, false);
                break;
            // Folge, the only index left after the range check, sets the first-use date to today.
            default:
                mandates.ModifyMandate(reference, QStringLiteral("frst_date"), today, false);
                break;
            }
        });
    });
}

namespace
{
// Whether the current account writes SEPA files, whose purposes take the SEPA set's characters.
bool CurrentAccountIsSEPA()
{
    // A std::exception while getting the account, or no account, counts as not SEPA.
    try
    {
        const auto account = TCurrentAccount::GetInstance();
        return account && account->GetConvertToIBAN();
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

void TMainFormActions::ChangePurpose()
{
    TChangePurposeDlg dialog(&fForm, CurrentAccountIsSEPA());
    // OnShowPurposeDialog, when set, runs the dialog instead of exec and returns its result code.
    const int answer = OnShowPurposeDialog ? OnShowPurposeDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    // Selection and lines are read before BulkChange unbinds the grid; the lines go to every
    // selected booking, laid out for the configured number of purpose lines.
    const QList<qint64> ids = SelectedIds();
    const QStringList lines = dialog.PurposesList();
    BulkChange([&] {
        TOpenBookingChanges(Connection()).ChangePurposes(ids, lines, Options().AnzVwz());
    });
}

void TMainFormActions::Skonto()
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // RecNo below 0 means there is no current booking; the dialog then starts at a zero amount.
    const bool hasRow = bookings.Active() && bookings.RecNo() >= 0;
    const Currency given = hasRow ? bookings.AsCurrency(QStringLiteral("Betrag")) : Currency();
    TDiscountForm dialog(&fForm, CurrentAccountIsSEPA());
    dialog.SetBetrag(given);
    dialog.SetSkonto(Options().Skonto());
    dialog.SetSmallDiscount(Options().SmallDiscount());
    dialog.SetCurrentCurrency(QStringLiteral("EUR"));
    // OnShowDiscountDialog, when set, runs the dialog instead of exec.
    const int answer = OnShowDiscountDialog ? OnShowDiscountDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    // The discount settings are kept even when there is no booking to change.
    Options().SetSkonto(dialog.Skonto());
    Options().SetSmallDiscount(dialog.SmallDiscount());
    if (!hasRow)
        return;
    try
    {
        fDatamod.DoEdit();
        // One payment for several discounted invoices: a changed gross amount is added.
        const Currency amount = dialog.Betrag() == given ? dialog.BetragNachAbzug()
                                                         : given + dialog.BetragNachAbzug();
        // Trace: a gross of 100 left as given with 98 after discount stores 98; a gross changed to
        // 50 with 49 after discount stores 100 + 49 = 149.
        bookings.SetCurrency(QStringLiteral("Betrag"), amount);
        // Purpose fields Vwz1 to VwzN, with N from the options held to 1..14.
        const int lines = qBound(1, Options().AnzVwz(), 14);
        QStringList purpose;
        for (int line = 1; line <= lines; ++line)
            purpose << bookings.AsString(QStringLiteral("Vwz%1").arg(line));
        // Trailing empty lines are dropped so the discount text follows the last written line.
        while (!purpose.isEmpty() && purpose.last().isEmpty())
            purpose.removeLast();
        const QString joined = ConcatWithSeparator(purpose.join(QStringLiteral("\r\n")),
                                                   dialog.DiscountPurpose(), QStringLiteral("\r\n"));
        // Split back over the same N fields: extra lines are lost and missing ones are written
        // empty. With N 3 and only Vwz1 set, the discount text goes to Vwz2 and Vwz3 is cleared.
        const QStringList split = joined.split(QStringLiteral("\r\n"));
        for (int line = 1; line <= lines; ++line)
            bookings.SetValue(QStringLiteral("Vwz%1").arg(line), split.value(line - 1));
        fDatamod.DoPost();
    }
    catch (const EMultiUserDatabaseException&)
    {
        // The data module has told the user and read the bookings again.
    }
    // The total is refreshed on every path that reaches here, also after a multi-user conflict.
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
}

void TMainFormActions::MarkAsDone()
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // Needs open bookings with a current row.
    if (!bookings.Active() || bookings.RecNo() < 0)
        return;
    // The booking as it is read, without the rules' corrections: what is faulty stays open.
    const auto booking = TTemporaryDataSetAdaptor::GetBookingFromDataset(bookings, true);
    // A fault in the booking or in its other account blocks the marking.
    const auto other = booking->GetOtherAccount();
    if (booking->GetHasErrors() || (other && other->GetHasErrors()))
    {
        TRemitraDialog::ShowError(QStringLiteral("Ungültige Buchungen können nicht als "
                                                 "\"ausgeführt\" markiert werden."));
        return;
    }
    try
    {
        // Marks the current row by its ID with the system's current time, not the record clock's.
        TOpenBookingChanges(Connection())
            .MarkAsDone(bookings.AsInteger(QStringLiteral("ID")), QDateTime::currentDateTime());
    }
    catch (const EMultiUserDatabaseException&)
    {
        // The data module has told the user.
    }
    // Read again even after a conflict, so grid and total show the state after the attempt.
    fDatamod.DoBuchungsRequery();
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
}

void TMainFormActions::DeleteAllOpenBookingsAsked()
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // The question is asked only when there are bookings; closed or empty bookings go straight to
    // the delete.
    if (bookings.Active() && !bookings.IsEmpty() &&
        TDialog::Show(QStringLiteral("Wollen Sie wirklich alle offenen Buchungen löschen?"),
                      dtConfirmation, {dbYes, dbNo}, drNo) != drYes)
        return;
    DeleteAllOpenBookings();
}

void TMainFormActions::DeleteAllOpenBookings()
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // An unsaved edit or insert of the current row is discarded before the delete.
    if (bookings.State() == TRecordSet::dsEdit || bookings.State() == TRecordSet::dsInsert)
        bookings.Cancel();
    // Deletes the open bookings of the account set in Options().KontoAktuell() in the database,
    // then reads the bookings again.
    TOpenBookingChanges(Connection()).DeleteAllOpen(Options().KontoAktuell());
    fDatamod.DoBuchungsRequery();
    // Import errors are deleted too, but only if the error list was ever made.
    if (fErrorDialog)
        fErrorDialog->DeleteAllImportErrors();
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
}

void TMainFormActions::Navigate(int pWhere)
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // Nothing to move to while the bookings are closed or empty.
    if (!bookings.Active() || bookings.IsEmpty())
        return;
    switch (pWhere)
    {
    case 0:
        bookings.First();
        break;
    case 1:
        bookings.Prior();
        break;
    case 2:
        bookings.Next();
        break;
    default:
        bookings.Last();
        break;
    }
    // The grid selects the row the dataset moved to, keeping both in step.
    fForm.Grid().selectRow(bookings.RecNo());
}

// --- search and replace ---

TFindReplaceDialog* TMainFormActions::FindDialog() const
{
    // Null until ShowFindDialog first runs; the dialog is reused after that.
    return fFindDialog;
}

TFindReplaceDialog* TMainFormActions::ReplaceDialog() const
{
    // Null until ShowReplaceDialog first runs; the dialog is reused after that.
    return fReplaceDialog;
}

void TMainFormActions::ShowFindDialog()
{
    // Made once and owned by the form; its FindNext signal is connected only then, so showing it
    // again adds no duplicate connections.
    if (!fFindDialog)
    {
        fFindDialog = new TFindReplaceDialog(false, &fForm);
        connect(fFindDialog, &TFindReplaceDialog::FindNext, this, [this] {
            Guarded([this] { FindNextBooking(fFindDialog->FindText(), fFindDialog->WholeWord()); });
        });
    }
    // Each showing clears the text and the field position, so a new search starts at the first
    // field of its row.
    fSearchField = -1;
    fFindDialog->SetFindText(QString());
    fFindDialog->show();
    fFindDialog->raise();
    fFindDialog->FindEdit()->setFocus();
}

void TMainFormActions::ShowReplaceDialog()
{
    if (!fReplaceDialog)
    {
        // Made once like the find dialog, with each of its three signals run through Guarded.
        fReplaceDialog = new TFindReplaceDialog(true, &fForm);
        connect(fReplaceDialog, &TFindReplaceDialog::FindNext, this, [this] {
            Guarded([this] {
                FindNextBooking(fReplaceDialog->FindText(), fReplaceDialog->WholeWord());
            });
        });
        connect(fReplaceDialog, &TFindReplaceDialog::Replace, this, [this] {
            Guarded([this] {
                ReplaceCurrent(fReplaceDialog->FindText(), fReplaceDialog->ReplaceText(),
                               fReplaceDialog->WholeWord());
            });
        });
        connect(fReplaceDialog, &TFindReplaceDialog::ReplaceAll, this, [this] {
            Guarded([this] {
                ReplaceInAllBookings(fReplaceDialog->FindText(), fReplaceDialog->ReplaceText(),
                                     fReplaceDialog->WholeWord());
            });
        });
    }
    // fSearchField is shared with the find dialog, so opening either dialog restarts the position
    // for both.
    fSearchField = -1;
    fReplaceDialog->SetFindText(QString());
    fReplaceDialog->show();
    fReplaceDialog->raise();
    fReplaceDialog->FindEdit()->setFocus();
}

bool TMainFormActions::FindNextBooking(const QString& pText, bool pWholeWord)
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    if (!bookings.Active() || bookings.IsEmpty())
        return false;
    // With no current row (RecNo -1) the search starts at row 0.
    const int start = qMax(0, bookings.RecNo());
    // A new row starts from its first field; the same row goes on after the last match.
    const int after = start == fSearchRow ? fSearchField : -1;
    // Trace: a match in field 2 of row 7 sets fSearchRow 7 and fSearchField 2; the next call from
    // row 7 passes after 2, while a call after moving to row 9 passes -1.
    const TBookingSearch::TMatch match = TBookingSearch::FindNext(
        bookings, start, after, TBookingSearch::Pattern(pText, pWholeWord, false));
    if (!match.Found())
    {
        // No match resets the field, so the next search on this row starts at its first field;
        // fSearchRow is kept.
        fSearchField = -1;
        return false;
    }
    fSearchField = match.Field;
    fSearchRow = match.Row;
    // Dataset and grid both move to the row of the match.
    bookings.MoveTo(match.Row);
    fForm.Grid().selectRow(match.Row);
    const QString field = TBookingSearch::SearchFields().value(match.Field);
    // Only OnShowMatch gets the field name with the match's start and length; without it the row
    // is selected and nothing more is marked.
    if (OnShowMatch)
        OnShowMatch(field, match.Start, match.Length);
    return true;
}

void TMainFormActions::ReplaceCurrent(const QString& pText, const QString& pReplacement,
                                      bool pWholeWord)
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // Replaces only when the last match is still on the current row; otherwise it just searches
    // on.
    if (fSearchField >= 0 && bookings.Active() && bookings.RecNo() == fSearchRow)
    {
        const QString field = TBookingSearch::SearchFields().value(fSearchField);
        const QRegularExpression pattern = TBookingSearch::Pattern(pText, pWholeWord, false);
        const QString text = bookings.AsString(field);
        const QRegularExpressionMatch match = pattern.match(text);
        // The field's current text is matched again and its first match replaced; an empty match
        // replaces nothing.
        if (match.hasMatch() && match.capturedLength() > 0)
        {
            try
            {
                fDatamod.DoEdit();
                bookings.SetValue(field, QString(text).replace(match.capturedStart(),
                                                               match.capturedLength(), pReplacement));
                fDatamod.DoPost();
            }
            catch (const EMultiUserDatabaseException&)
            {
                // After a multi-user conflict the search does not go on.
                return;
            }
        }
    }
    // Both positions are cleared, so the search restarts at the first field of the current row and
    // finds any occurrence still left there.
    fSearchField = -1;
    fSearchRow = -1;
    FindNextBooking(pText, pWholeWord);
}

void TMainFormActions::ReplaceInAllBookings(const QString& pText, const QString& pReplacement,
                                            bool pWholeWord)
{
    // Both texts are shown in the question; only Yes goes on.
    if (TDialog::Show(QStringLiteral("Möchten Sie wirklich alle Vorkommen von \"%1\" durch \"%2\" "
                                     "ersetzen?")
                          .arg(pText, pReplacement),
                      dtConfirmation, {dbYes, dbNo}, drNo) != drYes)
        return;
    // ReplaceAll works through the connection on the bookings inside BulkChange, with the third
    // Pattern argument true where the single searches pass false.
    BulkChange([&] {
        TBookingSearch::ReplaceAll(Connection(), fDatamod.BetterADODataSetBuchungen(),
                                   TBookingSearch::Pattern(pText, pWholeWord, true), pReplacement);
    });
    // The field position is cleared so a later search starts fresh on the bookings read again.
    fSearchField = -1;
}

// --- automatic correction ---

TErrorListForm& TMainFormActions::GetErrorDialog()
{
    // Made on first use, owned by the form and reused; each correction run clears its entries
    // before adding new ones.
    if (!fErrorDialog)
        fErrorDialog = new TErrorListForm(&fForm);
    return *fErrorDialog;
}

void TMainFormActions::AutocorrectAllOpenBookingsAsked()
{
    const QString key = QStringLiteral("WarnOnAutocorrectAllOpenBookings");
    int remembered = 0;
    // Only a remembered Yes may skip the question.
    if (Options().DoNotAskAgainList()->TryGetValue(key, remembered) && remembered != drYes)
        Options().DoNotAskAgainList()->Remove(key);
    const QString text =
        QStringLiteral("Wollen Sie tatsächlich alle offenen Buchungen automatisch korrigieren "
                       "lassen? \r\nDabei werden ungültige Zeichen im Namen umgewandelt oder "
                       "entfernt. \r\nFehlerhafte Bankverbindungen werden soweit möglich "
                       "korrigiert und je nach Kontoeinstellung in IBAN und BIC oder Kontonummer "
                       "und BLZ konvertiert. \r\nAusführungstermine werden so weit wie nötig in "
                       "die Zukunft verschoben. \r\nFehlende SEPA-Lastschriftmandate werden mit "
                       "automatisch generierten Mandatsreferenzen erzeugt. \r\nNicht "
                       "korrigierbare Fehler werden Ihnen nach Abschluss des Vorgangs angezeigt.");
    // Only Yes runs the correction; No, the default, and any other answer end here.
    if (TDialog::ShowDoNotAskAgainDialog(text, diQuestion, {dbYes, dbNo}, drNo, key) != drYes)
        return;
    AutocorrectOpenBookings();
}

void TMainFormActions::AutocorrectOpenBookings()
{
    // Corrects every open booking, with progress and cancel, after saving the editor's booking.
    Autocorrect(true);
}

void TMainFormActions::AutocorrectCurrentBooking()
{
    // Corrects only the current booking, without saving the editor first.
    Autocorrect(false);
}

void TMainFormActions::Autocorrect(bool pAll)
{
    // The editor's booking is saved first, so that it is corrected as well; the walk through
    // the rows below must not save it again: its save would begin a transaction inside the
    // correction's own.
    TBookingEditor& editor = fForm.Editor();
    if (pAll)
        editor.PostTransaction(true, true);
    // The function PauseScrollHandling returns runs when this method leaves by any path, the early
    // return below included, so scroll handling resumes.
    const auto scrolling = qScopeGuard(editor.PauseScrollHandling());
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // opened records that the bookings were closed and are opened here; they are closed again at
    // the end.
    const bool opened = !bookings.Active();
    if (opened)
        bookings.Open();
    // Nothing to correct with no bookings or, for one booking, with no current row.
    if (bookings.IsEmpty() || (!pAll && bookings.RecNo() < 0))
        return;
    TErrorListForm& errors = GetErrorDialog();
    // Errors of earlier runs are cleared so the list shows this run only.
    errors.DeleteAllImportErrors();

    const auto account = TCurrentAccount::GetInstance();
    // The correction is checked against the current account.
    const TBookingAutocorrection correction(account);
    QList<TBookingCorrection> corrections;
    bool stored = false;
    {
        // Generated mandates and the corrected bookings are stored together, or not at all.
        TTransactionGuard transaction(Connection(), QStringLiteral("TMainForm.AutocorrectOpenBookings"));
        if (pAll)
        {
            // Progress runs from 0 to the record count, one step per booking in the callback,
            // which answers false once the user cancels.
            TProgressDialog progress(this, QStringLiteral("Buchungen automatisch korrigieren"),
                                     QStringLiteral("Zu erledigen:"), QStringLiteral("Erledigt:"),
                                     100);
            progress.SetCaptionCancel(QStringLiteral("Abbrechen"));
            progress.SetCaptionFrame(QStringLiteral("Fortschritt"));
            progress.SetMax(bookings.RecordCount());
            progress.Show();
            corrections = correction.CheckAll(bookings, [&progress](int) {
                progress.StepIt();
                return !progress.IsCancelled();
            });
            progress.Close();
        }
        else
            corrections << correction.Check(bookings);

        // The preview is asked for only when at least one booking changed; otherwise confirmed
        // stays false and the transaction is rolled back, so nothing is stored.
        const int changed = TAutocorrectionPreview::ChangedBookings(corrections);
        bool confirmed = false;
        if (changed > 0)
        {
            // OnConfirmCorrections, when set, decides instead of the preview dialog.
            if (OnConfirmCorrections)
                confirmed = OnConfirmCorrections(corrections);
            else
            {
                TAutocorrectionPreview preview(corrections, &fForm);
                confirmed = preview.exec() == QDialog::Accepted;
            }
        }
        if (confirmed)
        {
            // Corrections are written and committed in one transaction, which sets stored for the
            // cache check below.
            TBookingAutocorrection::Apply(Connection(), corrections);
            transaction.Commit();
            stored = true;
        }
        else
            transaction.Rollback();
    }
    // A generated mandate that was not kept must not stay in the cache either.
    if (!stored && TMandateManager::HasInstance())
        TMandateManager::GetInstance(QString())->DeleteCache();
    // Bookings opened here are closed again; otherwise they are read again to show what was
    // stored.
    if (opened)
        bookings.Close();
    else
        fDatamod.DoBuchungsRequery();
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());

    // Each line names the booking as the list shows it, whichever of its records has the fault.
    const auto orDash = [](const QString& pText) {
        return pText.isEmpty() ? QStringLiteral("-") : pText;
    };
    // Errors are listed for every checked booking, whether its corrections were stored or rolled
    // back; account is dereferenced here, so a current account must exist.
    for (const TBookingCorrection& booking : std::as_const(corrections))
        for (const TErrorListEntry& entry :
             ErrorListEntries(nullptr, booking.Faults, account->GetConvertToIBAN()))
            errors.AddError(entry.Text, orDash(booking.Account),
                            TAutocorrectionPreview::BookingCaption(booking), orDash(booking.Bank));
    // OnShowErrorList, when set, gets the list instead of the modal display that also clears it.
    if (OnShowErrorList)
        OnShowErrorList(errors);
    else
        errors.ShowModalIfNeededAndClear();
}

// --- imports ---

void TMainFormActions::ShowImportWizardForFileType(TFileType pFileType)
{
    // Run's result is not used; the recent menus are refilled after every run, cancelled or not,
    // and without an installed wizard nothing opens.
    TImportWizardLauncher::Run(&fForm, TRecentImports::LatestSettings(pFileType),
                               TImportWizardStart::SourcePage);
    UpdateRecentlyUsedMenuEntries();
}

void TMainFormActions::ShowImportWizard()
{
    QAction* action = Action(QStringLiteral("ActionImportWizard"));
    // The wizard action stays disabled while the wizard runs, and the guard enables it again on
    // any way out, an exception included.
    action->setEnabled(false);
    const auto enableAgain = qScopeGuard([action] { action->setEnabled(true); });
    // nullopt asks for the latest settings of any file type.
    TImportWizardLauncher::Run(&fForm, TRecentImports::LatestSettings(std::nullopt),
                               TImportWizardStart::FirstPage);
    UpdateRecentlyUsedMenuEntries();
}

bool TMainFormActions::ImportWithStoredSettings(const std::shared_ptr<IImportSettings>& pSettings)
{
    // Starts at the last page with the stored settings and returns whether the import ran to the
    // end.
    const bool imported = TImportWizardLauncher::Run(&fForm, pSettings, TImportWizardStart::LastPage);
    UpdateRecentlyUsedMenuEntries();
    return imported;
}

void TMainFormActions::OpenRecentImport(const QString& pSource)
{
    const std::shared_ptr<IImportSettings> settings = TRecentImports::SettingsForSource(pSource);
    // Settings that cannot be rebuilt for the source end with a message that points to the wizard.
    if (!settings)
    {
        TDialog::ShowError(QStringLiteral("Es ist ein Fehler beim Wiederherstellen der alten "
                                          "Import-Einstellungen aufgetreten.\r\nBitte öffnen Sie "
                                          "den Import Assistenten mit einem Klick auf den oberen "
                                          "Teil der Schaltfläche, um ihn mit Standardeinstellungen "
                                          "auszuführen."),
                           dtError, {dbClose}, drClose);
        return;
    }
    ImportWithStoredSettings(settings);
}

void TMainFormActions::FillRecentMenu(QMenu& pMenu, std::optional<TFileType> pFileType)
{
    // Old entries are removed first; the menu owns the actions it makes.
    pMenu.clear();
    for (const TRecentImports::TEntry& entry : TRecentImports::Entries(pFileType))
    {
        QAction* item = pMenu.addAction(entry.Caption);
        item->setToolTip(entry.Source);
        item->setStatusTip(entry.Source);
        // The source is copied so each item's lambda keeps its own text after the entry is gone.
        const QString source = entry.Source;
        connect(item, &QAction::triggered, this,
                [this, source] { Guarded([this, source] { OpenRecentImport(source); }); });
    }
}

void TMainFormActions::UpdateRecentlyUsedMenuEntries()
{
    // Without a connected database nothing is refilled and the menus keep their old entries.
    if (!TDatamod::GetInstance().IsConnected())
        return;
    for (const auto& [button, fileType] : std::as_const(fImportButtons))
    {
        QMenu* menu = button->menu();
        FillRecentMenu(*menu, fileType);
        // The split arrow is used only when the button's menu has entries.
        button->setPopupMode(menu->isEmpty() ? QToolButton::DelayedPopup
                                             : QToolButton::MenuButtonPopup);
    }
    if (fRecentMenu)
    {
        FillRecentMenu(*fRecentMenu, std::nullopt);
        // The general menu is disabled while it has no entries.
        fRecentMenu->setEnabled(!fRecentMenu->isEmpty());
    }
}

QStringList TMainFormActions::RecentCaptions(std::optional<TFileType> pFileType) const
{
    // Reads the captions back from the built menus: a file type with its own ribbon button uses
    // that button's menu, anything else, nullopt included, the general recent menu. Before the
    // ribbon exists fImportButtons is empty, so every type reads the general menu; with no menu at
    // all the list is empty.
    QMenu* menu = fRecentMenu;
    for (const auto& [button, fileType] : fImportButtons)
        if (pFileType && fileType == pFileType)
            menu = button->menu();
    QStringList captions;
    if (menu)
        for (QAction* action : menu->actions())
            captions << action->text();
    return captions;
}

void TMainFormActions::SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount)
{
    // The form then selects the current account, so the window shows the one the import switched
    // to.
    TImportAccountSwitch::SetImportAccount(pAccount);
    fForm.SelectCurrentAccount();
}

// --- tools and help ---

void TMainFormActions::BackupAccessDB()
{
    // An empty name means the user cancelled.
    QString target = TDialog::PromptForFileNames(
        {ffAllFiles}, ffAllFiles, QStringLiteral("Datenbank-Sicherheitskopie erstellen unter:"),
        {ofOverwritePrompt}, true);
    if (target.isEmpty())
        return;
    // A name typed without an extension gets the database's own, so the copy can be restored
    // and recognised later.
    if (target.endsWith(QLatin1String(".*")))
        target.chop(2);
    // Trace: with a database file suffix of db, "sicherung.*" becomes "sicherung" and then
    // "sicherung.db"; a name that already has a suffix keeps it.
    const QString suffix = QFileInfo(TDatamod::GetInstance().DatabaseFile()).suffix();
    if (QFileInfo(target).suffix().isEmpty() && !suffix.isEmpty())
        target += u'.' + suffix;
    // OnDatabaseFile disables the grid and turns an exception into false; the message names the
    // final target.
    const bool copied =
        OnDatabaseFile(QStringLiteral("TMainForm.BackupAccessDB"),
                       [&target] { return TDatamod::GetInstance().BackUpDatabase(target); });
    if (copied)
        TDialog::Show(QStringLiteral("Die Sicherungskopie der Anwendungsdatenbank wurde "
                                     "erfolgreich erstellt als %1.")
                          .arg(target),
                      dtInformation, {dbOk}, drOk);
    else
        TRemitraDialog::ShowError(
            QStringLiteral("Die Sicherungskopie der Anwendungsdatenbank konnte nicht als %1 "
                           "erstellt werden. Prüfen Sie ihre Berechtigungen. Wenden Sie sich im "
                           "Zweifelsfalle an ihren Systemadministrator.")
                .arg(target));
    // Whatever the result, the datasets are put back on the connection, the grid enabled and the
    // total refreshed.
    ReattachDatasets();
    fForm.EnableGrid(true);
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
}

bool TMainFormActions::OnDatabaseFile(const QString& pContext,
                                      const std::function<bool()>& pOperation)
{
    // The grid stays disabled on return; each caller enables it again afterwards.
    fForm.EnableGrid(false);
    try
    {
        return pOperation();
    }
    catch (const std::exception& e)
    {
        // A std::exception is written to the message log under pContext and reported as failure,
        // with no dialog here.
        TMessageManager::Write(pContext, e);
        return false;
    }
}

void TMainFormActions::ReattachDatasets()
{
    // Backup and restore close the connection and open a new one; the data module's own
    // datasets follow by themselves, the window's are put on the new connection here.
    if (&fDatamod != &TDatamod::GetInstance().Bookings())
    {
        // When the window's bookings module differs from the global one, it gets the new
        // connection, or an empty one while disconnected, and reopens its datasets only when
        // connected; the global module's bookings are only read again, and only while connected.
        fDatamod.SetConnection(TDatamod::GetInstance().IsConnected() ? Connection()
                                                                     : QSqlDatabase());
        if (TDatamod::GetInstance().IsConnected())
            fDatamod.OpenDatasets();
    }
    else if (TDatamod::GetInstance().IsConnected())
        fDatamod.DoBuchungsRequery();
}

void TMainFormActions::RestoreAccessDB(bool pAsk)
{
    // With pAsk false, or with no connected database, the question is skipped.
    if (pAsk && TDatamod::GetInstance().IsConnected() &&
        TDialog::Show(QStringLiteral("Sind Sie sicher, dass Sie die Datenbank wiederherstellen "
                                     "möchten? Ihre aktuellen Daten werden überschrieben.\r\n"
                                     "Möchten Sie fortfahren?"),
                      dtConfirmation, {dbYes, dbNo}, drNo) != drYes)
        return;
    const QString source = TDialog::PromptForFileNames(
        {ffAllFiles}, ffAllFiles, QStringLiteral("Datenbank wiederherstellen:"),
        {ofFileMustExist}, false);
    if (source.isEmpty())
        return;
    // A file from a newer database version shows its own message and counts as failure, so the
    // general failure message follows it.
    const bool restored = OnDatabaseFile(QStringLiteral("TMainForm.RestoreAccessDB"), [&source] {
        try
        {
            return TDatamod::GetInstance().RestoreDatabase(source);
        }
        catch (const ENewerDBVersionException&)
        {
            TRemitraDialog::ShowRestoredDatabaseTooNew();
            return false;
        }
    });
    if (restored)
    {
        // After a successful restore the cached mandates are dropped.
        if (TMandateManager::HasInstance())
            TMandateManager::GetInstance(QString())->DeleteCache();
        TDialog::Show(QStringLiteral("Die Anwendungsdatenbank wurde erfolgreich wiederhergestellt."),
                      dtInformation, {dbOk}, drOk);
    }
    else
        TRemitraDialog::ShowRestoreFailed();
    // The restored file may hold other accounts; the window follows what is current now.
    TCurrentAccount::DestroyInstance();
    // As after a backup, the datasets are reattached and the grid enabled on either result, then
    // the current account is selected anew.
    ReattachDatasets();
    fForm.EnableGrid(true);
    fForm.SelectCurrentAccount();
    fForm.TransactionsSumChanged(fDatamod.TransactionsSum());
}

void TMainFormActions::EnableDebug()
{
    // The switch takes effect at the next start; this run keeps its logging.
    const QString suffix = QString::fromLatin1(cDebugSuffix);
    QString caption = fForm.windowTitle();
    // TDebug::Active reflects this run, so pressing the shortcut twice sets the same level twice;
    // the endsWith checks keep the title suffix from being added or chopped twice.
    if (TDebug::Active())
    {
        Options().SetMessageLevel(mlSilent);
        if (caption.endsWith(suffix, Qt::CaseInsensitive))
            caption.chop(suffix.size());
    }
    else
    {
        Options().SetMessageLevel(mlDebug);
        if (!caption.endsWith(suffix, Qt::CaseInsensitive))
            caption += suffix;
    }
    fForm.setWindowTitle(caption);
    // The options are written so the level holds at the next start.
    Options().WriteOptions();
}

void TMainFormActions::OpenInBrowser(const QString& pUrlOrFile)
{
    // OnOpen, when set, receives the text as given; otherwise QUrl::fromUserInput turns a web
    // address into a URL and a local path into a file URL for the desktop's handler.
    if (OnOpen)
        OnOpen(pUrlOrFile);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(pUrlOrFile));
}

void TMainFormActions::ShowHelpTopic(int pContext)
{
    if (OnOpen)
    {
        // With OnOpen set, topic 2 opens 2.html beside the required help file when that page
        // exists, else the help file itself.
        const QString index = THelp::RequiredHelpFile();
        const QString page =
            QFileInfo(index).absolutePath() + QStringLiteral("/%1.html").arg(pContext);
        OnOpen(QFileInfo::exists(page) ? page : index);
        return;
    }
    THelp::ShowHelpContext(pContext);
}

void TMainFormActions::ShowContextHelp()
{
    // The help of the focused control, else of its nearest parent that has one.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (const int context = THelp::HelpContext(widget); context > 0)
        {
            ShowHelpTopic(context);
            return;
        }
    // Topic 1 when no widget up the chain has a context above 0; since ShowContextHelp runs
    // through Delayed, the focus is read once the delay has passed.
    ShowHelpTopic(1);
}

QString TMainFormActions::CalculatorProgram() const
{
    // Computed on the first call and kept for the whole process, shared by all windows; the first
    // program found in this order wins, and one installed later is not seen.
    static const QString program = [] {
        for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc",
                                 "qalculate-gtk", "xcalc"})
        {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty())
                return path;
        }
        return QString();
    }();
    return program;
}

// --- ribbon ---

bool TMainFormActions::RibbonShown() const
{
    // isHidden rather than isVisible: a ribbon that was not hidden counts as shown even while the
    // window itself is not visible.
    return fRibbon && !fRibbon->isHidden();
}

void TMainFormActions::BuildRibbon()
{
    // Called only while fRibbon is null, so the ribbon and its import buttons are built once.
    fRibbon = new QTabWidget(&fForm);
    fRibbon->setObjectName(QStringLiteral("Ribbon1"));
    fRibbon->setDocumentMode(true);
    fRibbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Each tab is a tool bar holding one RibbonGroup per group, with separators between groups and
    // names the form lacks dropped.
    const auto tab = [this](const QString& pTitle, const QList<QList<const char*>>& pGroups) {
        auto* bar = new QToolBar(fRibbon);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(32, 32));
        for (const QList<const char*>& group : pGroups)
        {
            if (!bar->actions().isEmpty())
                bar->addSeparator();
            QList<QAction*> actions;
            for (const char* name : group)
                if (QAction* action = Action(QString::fromLatin1(name)))
                    actions << action;
            bar->addWidget(RibbonGroup(actions, bar));
        }
        fRibbon->addTab(bar, pTitle);
        return bar;
    };
    // The editor's fields bring this first page back (the booking's own actions).
    tab(QStringLiteral("Bearbeiten"),
        {{"ANewBooking", "ACheckAndSave", "ADeleteBooking", "DuplicateBuchungAction",
          "ActionSmartPaste"},
         {"ABuchungSuchen", "ActionReplace"},
         {"ASkonto", "SelectAllTransactions"},
         {"BuchungenFirst", "BuchungenBack", "BuchungenNext", "BuchungenLast"}});
    tab(QStringLiteral("Buchungen"),
        {{"ActionChangeExecutionDates", "ActionChangeSepaExecutionDates", "ActionChangeSepaType",
          "AChangePurpose"},
         {"ActionMarkAsDone", "ActionAutocorrectAllOpenBookings", "BuchungenLoeschAlle"}});
    // The Import page gets no groups; its split buttons are added below.
    QToolBar* imports = tab(QStringLiteral("Import"), {});
    imports->setObjectName(QStringLiteral("RibbonImport"));
    const QList<QPair<const char*, std::optional<TFileType>>> importActions{
        {"ImportAction", ftFile},      {"ActionImportDB", ftDBConnection},
        {"AImportDTA", ftDTA},         {"ActionImportXML", ftSEPA},
        {"ActionImportWizard", std::nullopt}};
    // Each import action gets a button with its own menu, recorded with its file type so
    // UpdateRecentlyUsedMenuEntries can fill it with that type's recent imports; the wizard's
    // button, with nullopt, lists all types.
    for (const auto& [name, fileType] : importActions)
    {
        auto* button = new QToolButton(imports);
        button->setDefaultAction(Action(QString::fromLatin1(name)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setMenu(new QMenu(button));
        imports->addWidget(button);
        fImportButtons.append({button, fileType});
    }
    // The online-banking group starts with the DTA send, which the option ShowHBCIDTAButton
    // takes away.
    tab(QStringLiteral("Übertragen"), {{"ActionSEPAFile", "ASaveDTA", "ReSave"},
                                       {"AHBCI", "ASendSEPA", "ASaldo", "AJustSendSEPAFile"},
                                       {"APrint", "DruckListe"}})
        ->setObjectName(QStringLiteral("RibbonTransmit"));
    tab(QStringLiteral("Extras"),
        {{"AHistory", "ActionMandateManager", "ATemplates", "ActionAddTemplate", "AReadCard",
          "ABLZ"},
         {"BackupAccessDB", "RestoreAccessDB"},
         {"ACalc", "FilePrintSetup1", "ActionAccountWizard", "InitialAccountWizard",
          "ASettings"}});
    tab(QStringLiteral("Hilfe"), {{"HelpInhalt", "HelpIndex", "WhatsNew", "ActionFAQ"},
                                  {"ActionManual", "ActionExtendSupport"},
                                  {"ACheckForUpdate", "AAbout"}});

    // The application menu: recent imports and the end of the program.
    auto* application = new QToolButton(fRibbon);
    application->setObjectName(QStringLiteral("RibbonApplicationMenu"));
    application->setText(QStringLiteral("Datei"));
    application->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(application);
    // The same recent menu as in the Datei menu; it is missing when there was no menu bar.
    if (fRecentMenu)
        menu->addMenu(fRecentMenu);
    menu->addSeparator();
    // AQuit is added only if the form has it.
    if (QAction* quit = Action(QStringLiteral("AQuit")))
        menu->addAction(quit);
    application->setMenu(menu);
    fRibbon->setCornerWidget(application, Qt::TopLeftCorner);

    // The ribbon goes to the top only when the form's layout is a QVBoxLayout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(fForm.layout()))
        layout->insertWidget(0, fRibbon);

    // Working in the editor brings back the page of the booking's own actions. Focus that only
    // comes back (the window activated again, a dialog or menu closed) changes no page: the
    // user's next click is meant for the page that shows.
    connect(qApp, &QApplication::focusChanged, fRibbon, [this](QWidget* pOld, QWidget* pNow) {
        // isAncestorOf stops at window boundaries, so focus coming back from a dialog, even one
        // parented to the form, changes nothing, while focus moving from the grid into an editor
        // field with another page showing selects page 0.
        if (pNow && pOld && fRibbon->isVisible() && fRibbon->currentIndex() != 0 &&
            fForm.isAncestorOf(pOld) && fForm.Editor().isAncestorOf(pNow))
            fRibbon->setCurrentIndex(0);
    });
}

void TMainFormActions::ApplyRibbonLayout(bool pUseRibbon)
{
    // The ribbon is built on the first switch to it and afterwards only shown or hidden.
    if (pUseRibbon && !fRibbon)
        BuildRibbon();
    if (fRibbon)
        fRibbon->setVisible(pUseRibbon);
    // Menu bar and ribbon are shown alternately.
    if (auto* bar = fForm.findChild<QMenuBar*>())
        bar->setVisible(!pUseRibbon);
    // The classic tool bar keeps only the account box beside the ribbon. Its buttons are taken
    // off, not hidden: a hidden action would also be disabled in the ribbon.
    if (auto* toolBar = fForm.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // Every snapshot action except widget actions, such as the account box, is taken off on
        // each call.
        for (QAction* action : std::as_const(fClassicToolBarActions))
            if (!qobject_cast<QWidgetAction*>(action))
                toolBar->removeAction(action);
        // Back to the classic layout, each missing action is put in front of the next snapshot
        // action already on the bar, else at the end. Trace for [a, W, b] with W a widget action:
        // a goes before W and b after it, giving back the original order.
        if (!pUseRibbon)
            for (qsizetype index = 0; index < fClassicToolBarActions.size(); ++index)
            {
                QAction* action = fClassicToolBarActions[index];
                if (toolBar->actions().contains(action))
                    continue;
                QAction* before = nullptr;
                for (qsizetype next = index + 1; next < fClassicToolBarActions.size() && !before;
                     ++next)
                    if (toolBar->actions().contains(fClassicToolBarActions[next]))
                        before = fClassicToolBarActions[next];
                toolBar->insertAction(before, action);
            }
    }
    // With the ribbon, "..." is removed from the text of every action on the form.
    if (pUseRibbon)
        for (QAction* action : fForm.actions())
            action->setText(WithoutEllipsis(action->text()));
    // The recent menus are refilled, including the import buttons a new ribbon has just made.
    UpdateRecentlyUsedMenuEntries();
}
