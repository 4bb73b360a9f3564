/*
 * The program's main window: a grid of the current account's open bookings beside the booking
 * editor, with a menu bar, a tool bar holding the account selector, and a three-panel status bar.
 * Every user action runs through Guarded, which turns an exception into a message and reattaches
 * the grid. The SEPA export runs in RunSEPAExport, looped by ActionSEPAFileExecute. It checks the
 * account, asks through the open-bookings dialog, guards existing files, writes with
 * TExportSEPAManager and, for mailed accounts, zips, mails and marks the bookings afterwards.
 * fExporting and EnableGrid are shared state: while an export or the history window runs, the grid
 * is detached from the bookings and the editor's scroll handling is off, and scope guards undo
 * both on every way out.
 */
#include "app/mainform/TMainForm.h"

#include "app/actions/TMainFormActions.h"
#include "app/cards/TMainFormCards.h"
#include "app/commands/TCommandExecutor.h"
#include "app/commands/TOverwriteQuestion.h"
#include "app/dialogs/ExportPathText.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/editor/TBookingEditor.h"
#include "app/grid/TBookingRowReader.h"
#include "app/grid/TXDBGrid.h"
#include "app/history/THistoryForm.h"
#include "app/mainform/TExportScope.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/settings/TSettingsUI.h"
#include "app/startup/TProgramApplication.h"
#include "app/startup/TProgramSession.h"
#include "core/cmdline/TExitCode.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDebug.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/paths/EInvalidPathException.h"
#include "core/paths/TPath.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/export/EExportException.h"
#include "files/export/TExportSEPAManager.h"
#include "files/export/TLentClaim.h"
#include "files/sepa/ESEPAException.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IBookingData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TExportedFilesStore.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "shell/dialogs/TQuorBrowseForFolder.h"
#include "ui/about/TQuorAboutBox.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/forms/THelp.h"
#include "ui/progress/TProgressDialog.h"
#include "ui/update/TCheckForUpdateAction.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace
{
// Starting size of the window in pixels; only the width has a lower bound.
constexpr int cInitialWidth = 1050;
constexpr int cInitialHeight = 670;
constexpr int cMinimumWidth = 800;
// Panel 0 stretches and takes the action messages; panels 1 and 2 show the position and the
// account that the data module reports through OnStatusTextChanged.
constexpr int cStatusPanels = 3;
// How long a balloon notice beside a field stays.
constexpr int cBalloonHintMs = 3000;

// Shorthand for the global options object, dereferenced without a check.
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

} // namespace

// The order matters. The data module's callbacks are set first. BuildActions runs before
// BuildLayout, whose menus and tool bar take the actions. ConnectPrinting needs the editor and the
// menus that BuildLayout made.
TMainForm::TMainForm(TDatamodBookings& pDatamod, TAssetsUI& pAssets, QWidget* pParent)
    : TQUORForm(pParent), fDatamod(pDatamod), fAssets(pAssets),
      fPrinting(std::make_unique<TMainFormPrinting>(pDatamod, this))
{
    setObjectName(QStringLiteral("MainForm"));
    QString caption = QStringLiteral("Remitra");
    if (TDebug::Active())
        caption += QStringLiteral(" - DEBUG MODE");
    setWindowTitle(caption);
    setWindowFlags(Qt::Window);
    setSizeGripEnabled(false);

    // The summary label below the grid follows every change of the data module's sum.
    fDatamod.OnTransactionsSumChanged = [this](double pSum) { TransactionsSumChanged(pSum); };
    // The account name is trimmed before it goes to panel 2.
    fDatamod.OnStatusTextChanged = [this](const QString& pPosition, const QString& pAccount) {
        SetStatusText(1, pPosition);
        SetStatusText(2, pAccount.trimmed());
    };

    // Printing checks the account with the export's check, which also posts the editor's unsaved
    // booking first.
    fPrinting->OnValidateAccount = [this](bool pDebits) {
        return ValidateAccountForExport(pDebits);
    };
    BuildActions();
    BuildLayout();
    ConnectPrinting();
    resize(cInitialWidth, cInitialHeight);
    setMinimumWidth(cMinimumWidth);

    // Both data sets are opened again when either of them is closed.
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    if (!fDatamod.BetterADODataSetEinst().Active() || !bookings.Active())
        fDatamod.OpenDatasets();
    // The handle is kept so the destructor can remove the listener; any change of any row
    // refreshes the actions.
    fBookingListener =
        bookings.AddListener([this](TRecordSet::TChangeKind, int) { UpdateActions(); });
    LastschriftAction();
    EnableGrid(true);
    SelectCurrentAccount();
    TransactionsSumChanged(fDatamod.TransactionsSum());
    // fActions and fCards are plain pointers owned here and deleted in the destructor; the cards
    // helper drives the editor panel and the read-card action.
    fActions = new TMainFormActions(*this, fDatamod, fAssets);
    fCards = new TMainFormCards(*this, *PanelTransactionForm, *AReadCard);
    fCards->StartCardListeners();
    // Set only once the window is fully built and its listeners run.
    fStarting = false;
    UpdateActions();
    ReSaveUpdate();
    // Each return to the program offers new clipboard text, through Guarded so an error there is
    // shown instead of escaping the signal.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState pState) {
                if (pState == Qt::ApplicationActive)
                    Guarded([this] { ApplicationEvents1Activate(); });
            });
}

void TMainForm::ApplicationEvents1Activate()
{
    // Text copied in another program (an invoice, a mail) is offered as a booking when the user
    // comes back; never over a dialog the user is answering.
    if (!isVisible() || QApplication::activeModalWidget() ||
        !fDatamod.BetterADODataSetBuchungen().Active())
        return;
    // The editor decides whether the clipboard text is new and how to use it.
    PanelTransactionForm->SmartPasteNewClipboardText();
}

// The data module is held by reference and may outlive the window, so its callbacks, which capture
// this, are cleared, and its listener and the grid's data set are let go. The cards helper is
// deleted before the actions helper.
TMainForm::~TMainForm()
{
    delete fCards;
    delete fActions;
    fDatamod.BetterADODataSetBuchungen().RemoveListener(fBookingListener);
    fDatamod.OnTransactionsSumChanged = nullptr;
    fDatamod.OnStatusTextChanged = nullptr;
    dbg_offenenav->SetDataSet(nullptr);
}

void TMainForm::BuildActions()
{
    // Each action made here is owned by the window and named so FindAction can find it. A hint
    // becomes both tool tip and status tip, and addAction lets the shortcut work anywhere in the
    // window.
    const auto action = [this](const char* pName, const QString& pText,
                               const QKeySequence& pShortcut = {}, const QString& pHint = {}) {
        auto* result = new QAction(pText, this);
        result->setObjectName(QString::fromLatin1(pName));
        if (!pShortcut.isEmpty())
            result->setShortcut(pShortcut);
        if (!pHint.isEmpty())
        {
            result->setToolTip(pHint);
            result->setStatusTip(pHint);
        }
        addAction(result);
        return result;
    };
    TQuorImageList& large = fAssets.ActionManagerImagesLarge();

    // New, check-and-save, delete and templates get their slots in ConnectEditor, which also
    // enables them.
    ANewBooking =
        action("ANewBooking", QStringLiteral("&Neue Buchung erstellen"), QKeySequence::New);
    ANewBooking->setIcon(large.Icon(TAssetsUI::aiNewBooking));
    ACheckAndSave =
        action("ACheckAndSave", QStringLiteral("Kontrollieren und speichern"), QKeySequence::Save);
    ADeleteBooking = action("ADeleteBooking", QStringLiteral("Löschen"));
    ActionSEPAFile =
        action("ActionSEPAFile", QStringLiteral("SEPA-Datei erstellen"),
               QKeySequence(Qt::CTRL | Qt::Key_W), QStringLiteral("Erstellt eine SEPA-XML-Datei"));
    ActionSEPAFile->setIcon(large.Icon(TAssetsUI::aiExportFile));
    connect(ActionSEPAFile, &QAction::triggered, this,
            [this] { Guarded([this] { ActionSEPAFileExecute(); }); });
    ASaveDTA = action("ASaveDTA", QStringLiteral("DTA-Datei &erstellen"), {},
                      QStringLiteral("Erstellt eine DTA-Datei"));
    connect(ASaveDTA, &QAction::triggered, this,
            [this] { Guarded([this] { ASaveDTAExecute(); }); });
    ReSave = action("ReSave", QStringLiteral("DTA e&rneut schreiben"), {},
                    QStringLiteral("Buchungen erneut als DTA-Datei exportieren, z.B. bei defektem "
                                   "Datenträger"));
    connect(ReSave, &QAction::triggered, this, [this] { Guarded([this] { ReSaveExecute(); }); });
    ASendSEPA = action("ASendSEPA", QStringLiteral("Im SEPA-Format senden"));
    ASendSEPA->setIcon(large.Icon(TAssetsUI::aiSend));
    AHBCI = action("AHBCI", QStringLiteral("Im D&TA-Format senden"), {},
                   QStringLiteral("Überträgt die Buchungen im DTA-Format an Ihre Bank"));
    APrint = action("APrint", QStringLiteral("&Drucken..."), QKeySequence::Print);
    APrint->setIcon(large.Icon(TAssetsUI::aiPrint));
    // Selects every row of the grid directly, outside Guarded.
    SelectAllTransactions = action("SelectAllTransactions", QStringLiteral("Alle auswählen"),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    connect(SelectAllTransactions, &QAction::triggered, this,
            [this] { dbg_offenenav->selectAll(); });
    AHistory = action("AHistory", QStringLiteral("&Historie"));
    ATemplates = action("ATemplates", QStringLiteral("&Vorlagen"));
    // Handed to the cards helper in the constructor, which handles it.
    AReadCard = action("AReadCard", QStringLiteral("&Karte lesen"));
    // The platforms' own key for preferences is empty on Linux desktops.
    ASettings = action("ASettings", QStringLiteral("&Einstellungen..."),
                       QKeySequence(Qt::CTRL | Qt::Key_Y));
    AAbout = action("AAbout", QStringLiteral("Ü&ber Remitra"));
    connect(AAbout, &QAction::triggered, this, [] {
        TQuorAboutBox box;
        box.Execute();
    });
    // Made without the helper, so it is not added to the window and has neither shortcut nor tool
    // tip.
    ACheckForUpdate = new TCheckForUpdateAction(this);
    ACheckForUpdate->setObjectName(QStringLiteral("ACheckForUpdate"));
    ACheckForUpdate->setText(QStringLiteral("Auf &Update überprüfen"));
    ACheckForUpdate->setStatusTip(
        QStringLiteral("Prüft ob eine neuere Version dieser Software verfügbar ist"));
    AQuit = action("AQuit", QStringLiteral("&Beenden"), QKeySequence::Quit);
    // Closing goes through closeEvent, which can still refuse.
    connect(AQuit, &QAction::triggered, this, &QWidget::close);

    BuildOnlineBankingActions();

    // While the history window is open, pBusy true sets fExporting and detaches the grid; false
    // reattaches it. The history form reads the open bookings itself before and after.
    const auto showHistory = [this](bool pMandates) {
        Guarded([this, pMandates] {
            // aeNone starts no automatic task such as the mandate cleaner.
            THistoryForm::ShowFromMainWindow(fDatamod, this, pMandates, aeNone, [this](bool pBusy) {
                fExporting = pBusy;
                EnableGrid(!pBusy);
            });
        });
    };
    AHistory->setText(QStringLiteral("Buchungs&historie anzeigen"));
    AHistory->setStatusTip(QStringLiteral("Buchungshistorie anzeigen"));
    AHistory->setEnabled(true);
    connect(AHistory, &QAction::triggered, this, [showHistory] { showHistory(false); });
    // Kept only as a local; BuildMenus finds it again by its object name.
    QAction* mandates = action("ActionMandateManager", QStringLiteral("&Mandatsverwaltung öffnen"),
                               QKeySequence(Qt::CTRL | Qt::Key_M),
                               QStringLiteral("Öffnet die SEPA-Mandatsverwaltung"));
    connect(mandates, &QAction::triggered, this, [showHistory] { showHistory(true); });
    ASettings->setEnabled(true);
    // -1 asks for no particular settings page.
    connect(ASettings, &QAction::triggered, this,
            [this] { Guarded([this] { ShowSettingsDialog(-1); }); });
    QAction* wizard = action("ActionAccountWizard", QStringLiteral("Konto-Assistent"));
    connect(wizard, &QAction::triggered, this,
            [this] { Guarded([this] { ShowAccountWizard(); }); });
    QAction* initialWizard =
        action("InitialAccountWizard", QStringLiteral("Konto erstmalig einrichten"));
    // The same wizard, with true for a first setup.
    connect(initialWizard, &QAction::triggered, this,
            [this] { Guarded([this] { ShowAccountWizard(true); }); });
}

// Actions kept only as locals in BuildActions are looked up by object name; a name not found adds
// a null action.
void TMainForm::BuildMenus(QMenuBar& pMenuBar)
{
    QMenu* file = pMenuBar.addMenu(QStringLiteral("&Datei"));
    file->addAction(ANewBooking);
    file->addAction(ACheckAndSave);
    file->addSeparator();
    file->addAction(APrint);
    file->addSeparator();
    file->addAction(AQuit);

    QMenu* edit = pMenuBar.addMenu(QStringLiteral("&Bearbeiten"));
    edit->addAction(SelectAllTransactions);
    edit->addAction(ADeleteBooking);

    QMenu* transfer = pMenuBar.addMenu(QStringLiteral("&Übertragen"));
    transfer->addAction(ActionSEPAFile);
    transfer->addAction(ASendSEPA);
    transfer->addSeparator();
    transfer->addAction(ASaveDTA);
    transfer->addAction(AHBCI);
    transfer->addAction(ReSave);
    transfer->addSeparator();
    transfer->addAction(ASaldo);
    transfer->addAction(AJustSendSEPAFile);

    QMenu* tools = pMenuBar.addMenu(QStringLiteral("E&xtras"));
    tools->addAction(AHistory);
    tools->addAction(FindAction(QStringLiteral("ActionMandateManager")));
    tools->addAction(ATemplates);
    tools->addAction(AReadCard);
    tools->addSeparator();
    tools->addAction(FindAction(QStringLiteral("ActionAccountWizard")));
    tools->addAction(FindAction(QStringLiteral("InitialAccountWizard")));
    tools->addAction(ASettings);

    QMenu* help = pMenuBar.addMenu(QStringLiteral("&Hilfe"));
    help->addAction(ACheckForUpdate);
    help->addSeparator();
    help->addAction(AAbout);
}

void TMainForm::BuildToolBar(QToolBar& pToolBar)
{
    pToolBar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pToolBar.addWidget(new QLabel(QStringLiteral("Konto: "), &pToolBar));
    AccountSelect_ComboBox = new QComboBox(&pToolBar);
    AccountSelect_ComboBox->setObjectName(QStringLiteral("AccountSelect_ComboBox"));
    AccountSelect_ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Keeps room for about 16 characters even when the names are short.
    AccountSelect_ComboBox->setMinimumContentsLength(16);
    // activated fires only for a choice made by the user, so refilling or reselecting the box in
    // code does not switch accounts.
    connect(AccountSelect_ComboBox, &QComboBox::activated, this, &TMainForm::AccountSelectChanged);
    pToolBar.addWidget(AccountSelect_ComboBox);
    pToolBar.addSeparator();
    pToolBar.addAction(ANewBooking);
    pToolBar.addAction(ActionSEPAFile);
    pToolBar.addAction(ASendSEPA);
    pToolBar.addAction(APrint);
}

void TMainForm::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    BuildMenus(*menuBar);
    layout->setMenuBar(menuBar);
    auto* toolBar = new QToolBar(this);
    BuildToolBar(*toolBar);
    layout->addWidget(toolBar);

    // Bookings panel on the left, editor on the right; extra width is shared four to one.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* bookingsPanel = new QWidget(splitter);
    bookingsPanel->setObjectName(QStringLiteral("pnl_offene"));
    auto* bookingsLayout = new QVBoxLayout(bookingsPanel);
    bookingsLayout->setContentsMargins(6, 6, 3, 6);
    auto* bookingsTitle = new QLabel(QStringLiteral("Aktuelle Buchungen"), bookingsPanel);
    QFont titleFont = bookingsTitle->font();
    titleFont.setBold(true);
    bookingsTitle->setFont(titleFont);
    bookingsLayout->addWidget(bookingsTitle);
    dbg_offenenav = new TXDBGrid(bookingsPanel);
    dbg_offenenav->setObjectName(QStringLiteral("dbg_offenenav"));
    // Each entry gives the field, the header text and the width in pixels; the first column has no
    // header.
    dbg_offenenav->SetColumns(
        {{QStringLiteral("Lastschrift"), QString(), 24},
         {QStringLiteral("EmpfaengerName"), QStringLiteral("Name"), 170},
         {QStringLiteral("Betrag"), QStringLiteral("Betrag"), 95},
         {QStringLiteral("Datum"), QStringLiteral("Termin"), 110},
         {QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("Kontonr. / IBAN"), 215},
         {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("BLZ / BIC"), 120},
         {QStringLiteral("Vwz1"), QStringLiteral("Verwendungszweck"), 180}});
    // The purpose takes what room is left.
    dbg_offenenav->horizontalHeader()->setStretchLastSection(true);
    // The first column shows the booking type as an icon only.
    dbg_offenenav->SetDisplayFormat(QStringLiteral("Lastschrift"),
                                    [](const QVariant&) { return QString(); });
    // The amount is stored as a raw integer and shown as currency with two decimals and thousands
    // grouping.
    dbg_offenenav->SetDisplayFormat(QStringLiteral("Betrag"), [](const QVariant& pValue) {
        return FormatCurr(QStringLiteral("#,0.00"), Currency::FromRaw(pValue.toLongLong()));
    });
    // Only the first ten characters are read as an ISO date, so a value whose first ten characters
    // are yyyy-MM-dd shows as dd.MM.yyyy. A value that does not parse gives an invalid date and an
    // empty cell.
    dbg_offenenav->SetDisplayFormat(QStringLiteral("Datum"), [](const QVariant& pValue) {
        return QDate::fromString(pValue.toString().left(10), Qt::ISODate)
            .toString(QStringLiteral("dd.MM.yyyy"));
    });
    dbg_offenenav->SetColumnAlignment(QStringLiteral("Betrag"), Qt::AlignRight | Qt::AlignVCenter);
    // Booking type icons for the first column and validation icons for the rows.
    dbg_offenenav->SetImageLists(&fAssets.BookingTypeIcons(), &fAssets.ValidationIcons());
    dbg_offenenav->SetHighlighting(TXDBGrid::ghIcons);
    bookingsLayout->addWidget(dbg_offenenav, 1);
    // Placeholder text; the constructor replaces it through TransactionsSumChanged.
    buchungenSummaryPan = new QLabel(QStringLiteral("0 Buchungen 0,00€"), bookingsPanel);
    buchungenSummaryPan->setObjectName(QStringLiteral("buchungenSummaryPan"));
    buchungenSummaryPan->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bookingsLayout->addWidget(buchungenSummaryPan);

    // The type box is kept for IsDebitChosen outside silent mode.
    PanelTransactionForm = new TBookingEditor(fDatamod, splitter);
    fBookingTypeBox = &PanelTransactionForm->TypeBox();
    // Wired before the splitter takes the widgets, so the editor's callbacks exist before anything
    // can call them.
    ConnectEditor();
    splitter->addWidget(bookingsPanel);
    splitter->addWidget(PanelTransactionForm);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    fStatusBar = new QStatusBar(this);
    // Panel 0 is a normal widget that temporary status messages may cover; panels 1 and 2 stay on
    // the right.
    for (int panel = 0; panel < cStatusPanels; ++panel)
    {
        auto* label = new QLabel(fStatusBar);
        fStatusPanels << label;
        if (panel == 0)
            fStatusBar->addWidget(label, 1);
        else
            fStatusBar->addPermanentWidget(label);
    }
    layout->addWidget(fStatusBar);
}

QString TMainForm::SummaryText() const
{
    return buchungenSummaryPan->text();
}

// QList::value gives a null pointer for a panel out of range, so an unknown panel reads as empty
// text.
QString TMainForm::StatusText(int pPanel) const
{
    return fStatusPanels.value(pPanel) ? fStatusPanels[pPanel]->text() : QString();
}

// A panel out of range is ignored.
void TMainForm::SetStatusText(int pPanel, const QString& pText)
{
    if (QLabel* label = fStatusPanels.value(pPanel))
        label->setText(pText);
}

// findChild searches the whole tree below the window, so the editor's actions can be found too.
QAction* TMainForm::FindAction(const QString& pObjectName) const
{
    return findChild<QAction*>(pObjectName);
}

// The export actions need three things: no export or history window running, the bookings open,
// and a current row. Sending and DTA follow the SEPA action, and DTA sending also needs its action
// to be visible. The listener calls this on every change, and SetExporting calls it.
void TMainForm::UpdateActions()
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    APrint->setEnabled(fPrinting->ActionPrintingUpdate(fExporting, QString()));
    DruckListe->setEnabled(TMainFormPrinting::DruckListeUpdate());
    // RecNo below zero means no current row, as in an empty set.
    ActionSEPAFile->setEnabled(!fExporting && bookings.Active() && bookings.RecNo() >= 0);
    ASendSEPA->setEnabled(ActionSEPAFile->isEnabled());
    AHBCI->setEnabled(ActionSEPAFile->isEnabled() && AHBCI->isVisible());
    ASaldo->setEnabled(CurrentHBCIType() != 0);
    ASaveDTA->setEnabled(ActionSEPAFile->isEnabled());
    SelectAllTransactions->setEnabled(bookings.Active() && !bookings.IsEmpty());
}

// The count is the record count of the open bookings, or 0 when they are closed; exactly one
// booking takes the singular "Buchung".
void TMainForm::TransactionsSumChanged(double pSum)
{
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    const int count = bookings.Active() ? bookings.RecordCount() : 0;
    const QString amount = FormatFloat(QStringLiteral("#,##0.00"), pSum);
    buchungenSummaryPan->setText(count == 1
                                     ? QStringLiteral("1 Buchung %1 €").arg(amount)
                                     : QStringLiteral("%1 Buchungen %2 €").arg(count).arg(amount));
}

// Scroll handling goes off before the grid lets go of the set and back on only after it is
// attached again. Without that, changing the grid's data set would move the editor's row. A null
// data set is also what the editor's GridEnabled callback reads as detached.
void TMainForm::EnableGrid(bool pEnable)
{
    // Leaving the row posts the editor's booking only while the grid follows the bookings.
    if (!pEnable)
        PanelTransactionForm->DisableDatasetScrollHanding();
    dbg_offenenav->SetDataSet(pEnable ? &fDatamod.BetterADODataSetBuchungen() : nullptr);
    if (pEnable)
        PanelTransactionForm->EnableDatasetScrollHandling();
}

// The editor reaches the window only through these callbacks and never holds the window itself.
void TMainForm::ConnectEditor()
{
    TBookingEditor& editor = *PanelTransactionForm;
    editor.OnEnableGrid = [this](bool pEnable) { EnableGrid(pEnable); };
    editor.GridEnabled = [this] { return dbg_offenenav->DataSet() != nullptr; };
    editor.SelectedRows = [this] { return dbg_offenenav->SelectedRows(); };
    // Also true when no window of the application is active.
    editor.IsActiveWindow = [this] {
        return isActiveWindow() || QApplication::activeWindow() == nullptr;
    };
    editor.IsExporting = [this] { return fExporting; };
    editor.OnSelectCurrentAccount = [this] { SelectCurrentAccount(); };
    editor.OnShowSettings = [this](int pPage) { ShowSettingsDialog(pPage); };
    // The hint stays for cBalloonHintMs, which is three seconds.
    editor.OnShowBalloonHint = [this](QWidget& pField, const QString& pNotice) {
        // Below the field, where it hides neither the field nor its label above it.
        fCards->GetBalloonHint().ShowHint(pField, pNotice, QString(), cBalloonHintMs,
                                          TBalloonHint::TSide::Below);
    };
    // Enables the action and runs its slot through Guarded. The editor is captured by reference;
    // it is a child of the window's splitter.
    const auto run = [this](QAction* pAction, std::function<void()> pRun) {
        pAction->setEnabled(true);
        connect(pAction, &QAction::triggered, this, [this, pRun] { Guarded(pRun); });
    };
    ACheckAndSave->setToolTip(QStringLiteral("Verifiziert und speichert die aktuelle Buchung"));
    ADeleteBooking->setText(QStringLiteral("Buchung löschen"));
    ADeleteBooking->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ATemplates->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    run(ANewBooking, [&editor] { editor.BuchungenNewExecute(); });
    run(ACheckAndSave, [&editor] { editor.ABuchungAbschlussExecute(); });
    run(ADeleteBooking, [&editor] { editor.BuchungLoeschenExecute(); });
    run(ATemplates, [&editor] { editor.VorlagenExecute(); });
    // The editor's own actions join the window, so their shortcuts work while focus is in the
    // grid.
    for (QAction* action : editor.Actions())
        addAction(action);
}

// Signals stay blocked while the box is refilled. The names come from the Konto field of every
// account row, sorted case-insensitively.
void TMainForm::FillAccountSelection()
{
    const QSignalBlocker blocker(AccountSelect_ComboBox);
    AccountSelect_ComboBox->clear();
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    QStringList names;
    if (accounts.Active())
        for (int row = 0; row < accounts.RecordCount(); ++row)
            names
                << accounts.RowValue(row, accounts.FieldIndex(QStringLiteral("Konto"))).toString();
    names.sort(Qt::CaseInsensitive);
    // Without any account row the box still holds one entry, the current account from the options.
    if (names.isEmpty())
        names << Options().KontoAktuell();
    AccountSelect_ComboBox->addItems(names);
}

// Matches the options' current account case-insensitively through the locale's upper case; without
// a match the box shows no selection.
void TMainForm::SelectCurrentAccount()
{
    FillAccountSelection();
    const QString current = QLocale().toUpper(Options().KontoAktuell());
    const QSignalBlocker blocker(AccountSelect_ComboBox);
    // The first matching entry wins; the blocker keeps these changes from reaching any listener.
    AccountSelect_ComboBox->setCurrentIndex(-1);
    for (int index = 0; index < AccountSelect_ComboBox->count(); ++index)
        if (QLocale().toUpper(AccountSelect_ComboBox->itemText(index)) == current)
        {
            AccountSelect_ComboBox->setCurrentIndex(index);
            break;
        }
}

// Index -1 means no entry and is ignored. The grid is detached while the bookings close and
// reopen. Reselecting afterwards shows the account actually current: when SwitchAccount finds no
// row for the name, the box goes back to the old account.
void TMainForm::AccountSelectChanged(int pIndex)
{
    if (pIndex < 0)
        return;
    Guarded([this, pIndex] {
        EnableGrid(false);
        SwitchAccount(AccountSelect_ComboBox->itemText(pIndex));
        EnableGrid(true);
        SelectCurrentAccount();
    });
}

// Only std::exception and types derived from it are caught; anything else passes on. The grid is
// reattached because an action that failed halfway, such as an export or an account switch, may
// have left it detached.
void TMainForm::Guarded(const std::function<void()>& pAction)
{
    // A slot is a boundary: what the action raised is shown, and the window stays usable; a
    // database error ends the program instead.
    try
    {
        pAction();
    }
    catch (const std::exception& e)
    {
        // The application takes a database error, and nothing more is shown here.
        if (TProgramApplication::TakeDatabaseError(e))
            return;
        EnableGrid(true);
        TDialog::ShowError(e, QString());
    }
}

// A name found in no account row changes nothing more. The account is then saved in the table's
// own spelling, not as passed.
void TMainForm::SwitchAccount(const QString& pAccountName)
{
    // A booking typed for the old account is stored before its bookings are closed.
    PanelTransactionForm->SaveBeforeLeaving();
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    if (!accounts.Active())
        accounts.Open();
    if (!accounts.Locate(QStringLiteral("Konto"), pAccountName, TRecordSet::loCaseInsensitive))
        return;
    Options().SetKontoAktuell(accounts.AsString(QStringLiteral("Konto")));
    // The cached current account is discarded once the options name another one.
    TCurrentAccount::DestroyInstance();

    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    const bool templatesOpen = templates.Active();
    // Controls stay quiet while both sets close, their statements are set again for the new
    // account, and they reopen; templates reopen only when they were open before.
    bookings.DisableControls();
    bookings.Close();
    templates.Close();
    fDatamod.SetCommandTexts();
    bookings.Open();
    if (templatesOpen)
        templates.Open();
    bookings.EnableControls();
    LastschriftAction();
    // The editor reads the new current row and adjusts its purpose lines, then the sum, actions
    // and DTA rewrite follow.
    PanelTransactionForm->ReadFromRow();
    PanelTransactionForm->AdjustVerwendungszwecke();
    TransactionsSumChanged(fDatamod.TransactionsSum());
    UpdateActions();
    ReSaveUpdate();
}

void TMainForm::LastschriftAction()
{
    PanelTransactionForm->LastschriftAction();
}

// Silent mode has no user choice, so the account's default booking type decides, and no account
// counts as transfers; otherwise entry 1 of the type box means debits.
bool TMainForm::IsDebitChosen() const
{
    if (SilentMode())
    {
        const auto account = TCurrentAccount::GetInstance();
        return account && account->GetDefaultBookingType() == btDebit;
    }
    return fBookingTypeBox->currentIndex() == 1;
}

// A second start while an export runs is dropped. RunSEPAExport returns false only for an invalid
// file path, so only that case shows the dialog again.
void TMainForm::ActionSEPAFileExecute()
{
    if (fExporting)
        return;
    // An invalid path starts the whole action again, as a user would.
    while (!RunSEPAExport())
    {}
}

bool TMainForm::RunSEPAExport()
{
    SetExporting(true);
    const TExportScope exporting([this] { SetExporting(false); });

    CheckIfOwnAccountIsUsedInBookings();
    const bool debits = IsDebitChosen();
    // A failed check ends the export without a retry; AfterFailedAccountCheck may offer to correct
    // the bookings.
    if (!ValidateAccountForExport(debits))
    {
        AfterFailedAccountCheck();
        return true;
    }
    TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    // Nothing is exported without open bookings and a current row.
    if (!open.Active() || open.RecNo() < 0)
        return true;
    if (!ConvertSalaryTransfers())
        return true;

    // The account is used without a null check for the dialog's defaults.
    const auto account = TCurrentAccount::GetInstance();
    TOffeneBuchungenForm dialog(TDatamod::GetInstance().Connection(), this);
    EnableGrid(false);
    const TExportScope restore([this] { RestoreAfterExport(); });

    dialog.SetUseSEPA(true);
    dialog.setWindowTitle(QStringLiteral("SEPA-Datei erstellen"));
    dialog.SetPathText(WithDelimiter(account->GetExportPath()) + account->GetExportFileName());
    dialog.SetDisableBatchBooking(!account->GetBatchBooking());
    dialog.SetShowAllBuchungen(Options().ShowAllBuchungen());
    dialog.SetShowDebits(debits);
    dialog.SetWriteLogFile(Options().WriteExcelLog());
    dialog.SetSplitDebitFiles(Options().SplitDebitFiles());

    // The code counts a debit type of -1 as debits switched off.
    const bool debitsOff = static_cast<qint8>(account->GetDebitType()) == -1;
    // Debits without IBAN conversion end the export whatever the message returns; with debits
    // switched off, the export goes on only if the message returns true.
    if (dialog.ShowDebits() && !account->GetConvertToIBAN())
    {
        dialog.ShowAccountMisconfiguredMessage(true);
        return true;
    }
    if (dialog.ShowDebits() && debitsOff && !dialog.ShowAccountMisconfiguredMessage(true))
        return true;
    // When the hook is set, its result replaces the modal exec.
    const int answer = OnShowExportDialog ? OnShowExportDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return true;
    // Without a usable export folder the export ends; EnsureExportPath may have stored a new one.
    if (!EnsureExportPath())
        return true;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stored as soon as the dialog is accepted, whether the file is written or not.
    Options().SetShowAllBuchungen(dialog.ShowAllBuchungen());
    // A long file can be stopped: the manager polls the dialog's Cancel between bookings.
    TProgressDialog progress(this, QStringLiteral("SEPA-Datei erstellen..."),
                             QStringLiteral("Verbleibende Buchungen"),
                             QStringLiteral("Erledigte Buchungen"), 1000);
    progress.SetCaptionFrame(QStringLiteral("Fortschritt"));
    progress.SetCaptionCancel(QStringLiteral("Abbrechen"));
    if (OnExportProgress)
        OnExportProgress(progress);
    // The manager gets a fresh current account, as EnsureExportPath may have dropped the cached
    // one.
    TExportSEPAManager manager(TCurrentAccount::GetInstance(), &progress,
                               QStringLiteral("SEPA-Datei erstellen..."));
    manager.SetAsDebit(dialog.AsLastschriften());
    // The dialog can choose debits, so the account is checked for debits a second time once that
    // choice is known.
    if (manager.AsDebit() && !ValidateAccountForExport(true))
        return true;
    // The path as the user chose it, which the account keeps. A network path "//server/share/..."
    // is written below the mount point of its share: the writers, the archive and the mail
    // program open the files with plain file calls, which read "//server" as "/server".
    QString chosen;
    try
    {
        // Environment strings in the typed path are expanded before the path is checked; an
        // invalid path returns false and the loop starts the whole action again.
        chosen = TPath::GetValidFilePath(TSystem::ExpandEnvironmentStrings(dialog.PathText()));
    }
    catch (const EInvalidPathException&)
    {
        QApplication::restoreOverrideCursor();
        TRemitraDialog::ShowError(QStringLiteral("Der Dateipfad ist ungültig."));
        return false;
    }
    manager.SetPath(ApiPath(chosen));
    // Tested on the folder part only. A folder that cannot be made sets exit code 501 and ends
    // without a retry.
    if (!IsPathWriteable(FolderPart(chosen)))
    {
        QApplication::restoreOverrideCursor();
        TRemitraDialog::ShowError(
            QStringLiteral("Das Zielverzeichnis \"%1\" konnte nicht erstellt werden. Der Dateipfad "
                           "oder der Dateiname enthält möglicherweise unerlaubte "
                           "Zeichen(*,\",/,\\,:,?,<,>) oder ist leer.")
                .arg(chosen));
        TExitCode::Set(501);
        return true;
    }
    // Only debits are split by sequence on request.
    const bool split = dialog.SplitDebitFiles() && manager.AsDebit();
    // Files that go by mail move their bookings to the history only once the mail program has
    // them; otherwise as soon as each file is complete in its place, the refused ones staying open.
    const bool mail = TCurrentAccount::GetInstance()->GetEMailSend();
    // Declared outside the try so the converted bookings remain for MarkMailed after the files are
    // written.
    std::unique_ptr<TTemporaryDataSetAdaptor> converted;
    // Files that go by mail are marked after the mail program has them: until then the claim is
    // held, so that no other export writes the same bookings into a file of its own.
    std::optional<TLentClaim> claim;
    // Each early return from here runs the scopes, so the cursor and grid come back even when the
    // run is cancelled or fails.
    try
    {
        QHash<QString, TExportClaim::TSeenFile> seen;
        // The state of the files that already exist is collected here and given to the manager as
        // replaceable; a No answer ends the export.
        if (!AskOverwrite(manager.Path(), split, seen))
            return true;
        manager.SetReplaceable(seen);
        if (mail)
            claim.emplace(fDatamod.Connection(), manager);
        converted = std::make_unique<TTemporaryDataSetAdaptor>(dialog.DataSet());
        converted->Open();
        manager.SetADODataset(converted.get());
        manager.SetDatamod(&fDatamod);
        // Bookings are marked during writing only when they are not mailed; mailed ones are marked
        // after the mail program has them.
        manager.SetMarkAsProcessed(!mail);
        // Split debit files are written under their final names, others first under temporary
        // ones.
        manager.SetUseTempFileNames(!split);
        manager.SetPmtInfId(dialog.PaymentInformationID());
        manager.SetBatchBooking(!dialog.DisableBatchBooking());
        manager.SetWriteLogFile(dialog.WriteLogFile());
        // The execution date comes from the converted bookings and the debit choice.
        manager.SetExecutionDate(
            TDatamodBookings::GetFittingTransactionDate(*converted, manager.AsDebit()));
        manager.SaveFiles();
        // A cancelled run leaves every booking open and the account's values as they were.
        if (manager.Cancelled())
            return true;
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: nothing was written or marked.
        QApplication::restoreOverrideCursor();
        return true;
    }
    catch (const EExportPredictableException& e)
    {
        QApplication::restoreOverrideCursor();
        if (TExitCode::Get() == 0)
            TExitCode::Set(1);
        TDialog::ShowError(e.Message(), dtError, {dbClose}, drClose);
        return true;
    }
    catch (const ESEPADDBACNotFunctionalException&)
    {
        QApplication::restoreOverrideCursor();
        TRemitraDialog::ShowDDBACReinstallErrorMessage();
        return true;
    }
    // Reached only after the files are written and the run was not cancelled.
    QApplication::restoreOverrideCursor();

    // The name part as typed, without expanding environment strings; it is stored on the account
    // as the next default name.
    const QString fileName = TPath::GetValidFilePath(NamePart(dialog.PathText()));
    const bool logWritten = dialog.WriteLogFile() && !manager.ExcelLogFilePath().isEmpty();
    // Every file the run wrote, where it lies: the debit sequences, or transfers of a version
    // that takes one date per file, are several.
    const QStringList written = manager.ExportPathList().isEmpty()
                                    ? QStringList{manager.Path()}
                                    : manager.ExportPathList();
    bool success = true;
    if (mail)
    {
        // The archive lies in the folder of the written file and takes the expanded name with
        // .zip: a typed name "Export.xml" gives "Export.zip" beside it.
        const QString zipPath = TPath::ReplaceFileExtension(
            FolderPart(manager.Path()) + TSystem::ExpandEnvironmentStrings(fileName),
            QStringLiteral(".zip"));
        success = ZipAndMail(written, zipPath, true);
        // A failed marking is said with a message; then nothing here counts as done.
        if (success)
            success = MarkMailed(*converted, teSEPAFile, manager.NotWrittenIDList());
        // The claim is let go after marking, whether marking succeeded or not.
        claim.reset();
        if (success && logWritten)
            TRemitraDialog::ShowOpenCreatedFileDialog(manager.ExcelLogFilePath());
    }
    else if (logWritten)
        TRemitraDialog::ShowOpenCreatedFileDialog(manager.ExcelLogFilePath());
    else
        TRemitraDialog::ShowOpenCreatedFileDialog(written.first());
    if (success)
        SetStatusText(0, QStringLiteral("Buchungen erfolgreich als SEPA-Datei gespeichert"));
    // The overview sheets for the bank go with every written file.
    for (int sheet = 0; success && sheet < Options().AnzSepaZettel(); ++sheet)
        fPrinting->PrintSEPAOverview(manager);

    // Options and account values are saved even when mailing or marking failed. The account keeps
    // the folder as chosen, not the mount-point path. Its cache is then dropped.
    Options().SetWriteExcelLog(dialog.WriteLogFile());
    Options().SetSplitDebitFiles(dialog.SplitDebitFiles());
    UpdateExportPathForAccount(FolderPart(chosen), fileName, false);
    UpdateBatchBookingForAccount(manager.BatchBooking());
    TCurrentAccount::DestroyInstance();
    return true;
}

// Every change of the flag refreshes the actions at once.
void TMainForm::SetExporting(bool pExporting)
{
    fExporting = pExporting;
    UpdateActions();
}

// Pops every override cursor however many were pushed, then reads the bookings again, reattaches
// the grid and refreshes the sum.
void TMainForm::RestoreAfterExport()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    fDatamod.DoBuchungsRequery();
    EnableGrid(true);
    TransactionsSumChanged(fDatamod.TransactionsSum());
}

bool TMainForm::AskOverwrite(const QString& pPath, bool pSplit,
                             QHash<QString, TExportClaim::TSeenFile>& pSeen)
{
    QStringList paths;
    if (!pSplit)
        paths << pPath;
    else
    {
        // The suffix is removed in any letter case. For example "Lastschrift.XML" becomes
        // "Lastschrift (Einzel).xml", "Lastschrift (Erst).xml" and "Lastschrift (Folge).xml"; a
        // name without .xml keeps all of it before the ending.
        QString base = pPath;
        if (base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            base.chop(4);
        for (const QString& ending :
             {QStringLiteral(" (Einzel).xml"), QStringLiteral(" (Erst).xml"),
              QStringLiteral(" (Folge).xml")})
            paths << base + ending;
    }
    // A silent run asks nobody and replaces nothing: a new file goes beside an existing one.
    if (SilentMode())
    {
        pSeen.clear();
        return true;
    }
    // Taken before the question, so the caller can hand the manager the files as they were when
    // the user answered.
    pSeen = TExportClaim::Seen(paths);
    bool exists = false;
    QStringList names;
    QStringList marked;
    for (const QString& path : std::as_const(paths))
    {
        names << NamePart(path);
        // A missing file is left out of the check, but its name still appears in the question.
        if (!FileExists(path))
            continue;
        exists = true;
        TExportedFile written;
        // A failure to read the store is only logged; the file still counts as existing, without
        // the marked-payments warning.
        try
        {
            written = TExportedFilesStore(fDatamod.Connection())
                          .LatestPlaced(QFileInfo(path).absoluteFilePath());
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TMainForm.AskOverwrite: exported files not read: ") +
                QString::fromLocal8Bit(e.what()));
        }
        // Only a stored record with a nonzero Id adds a line. The sum is written with a comma as
        // decimal sign, a dot between thousands and two decimals.
        if (written.Id != 0)
            marked << QStringLiteral("\"%1\": %2 Zahlungen über %3 EUR, geschrieben am %4")
                          .arg(NamePart(path))
                          .arg(written.BookingCount)
                          .arg(written.ControlSum.ToString(u',', u'.', 2),
                               written.Created.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    }
    if (!exists)
        return true;
    // With split files all three names are listed, even when only one of them exists.
    const QString joined = pSplit ? names[0] + QStringLiteral("\", \"") + names[1] +
                                        QStringLiteral("\" oder \"") + names[2]
                                  : names[0];
    QString question = TOverwriteQuestion::Text(joined, FolderPart(pPath));
    // Overwriting a bank file that was not handed in yet loses its payments for good: they
    // are executed in the program's eyes and in no file.
    if (!marked.isEmpty())
        question += QStringLiteral("\r\n\r\nDiese Datei hat Remitra geschrieben; ihre Zahlungen "
                                   "sind bereits als getätigt markiert:\r\n%1\r\nWird sie "
                                   "überschrieben, bevor sie bei der Bank eingereicht wurde, "
                                   "werden diese Zahlungen nicht ausgeführt.")
                        .arg(marked.join(QStringLiteral("\r\n")));
    return TOverwriteQuestion::Ask(question);
}

// When the account can collect SEPA debits by now, for example after its settings were opened from
// the check, correcting the open bookings is offered. Otherwise, and also without any account,
// exit code 303 is set.
void TMainForm::AfterFailedAccountCheck()
{
    const auto account = TCurrentAccount::GetInstance();
    if (account && IsSEPADebitType(account->GetDebitType()))
    {
        // The account can collect now; the open bookings are brought in line when the user
        // agrees, and the export is started again by the user.
        if (TRemitraDialog::SuggestAutocorrectAfterEnablingSEPADebits() == drYes)
            fActions->AutocorrectOpenBookings();
    }
    else
        TExitCode::Set(303);
}

// An account passes when it exists and has no errors; for debits it must also have a SEPA debit
// type. On any failure the dialog is shown and false is returned, even if the user mends the
// account in the settings.
bool TMainForm::ValidateAccountForExport(bool pDebits)
{
    // A booking typed but not saved yet belongs to what is exported, sent or printed.
    PanelTransactionForm->PostTransaction(true, true);
    const auto account = TCurrentAccount::GetInstance();
    const bool valid = account && !account->GetHasErrors();
    const bool result = valid && (!pDebits || IsSEPADebitType(account->GetDebitType()));
    if (result)
        return true;
    const QString second = QStringLiteral("Das aktuell ausgewählte Konto enthält ungültige oder "
                                          "fehlende Angaben. Wie möchten Sie verfahren?");
    // An account that is valid but cannot collect gets the extra sentence about debits first.
    const QString text =
        valid ? QStringLiteral("Es sind keine SEPA-Lastschriften durchführbar. ") + second : second;
    // The export ends with either answer; the settings are only offered to mend the account.
    if (TDialog::ShowTaskDialog(text, QStringLiteral("Ungültige oder fehlende Angaben."),
                                QApplication::applicationName(), diWarning, {},
                                {QStringLiteral("Einstellungen öffnen"), QStringLiteral("&Cancel")},
                                {}, mrFirstCustomButton + 1) == mrFirstCustomButton)
        ShowSettingsDialog(
            account && !IsSEPADebitType(account->GetDebitType()) ? TSettingsUI::pgDebits : -1);
    return false;
}

// An existing folder passes at once. An empty path is announced before the folder browser; a
// folder that does not exist goes to the browser without a message. Silent mode never browses.
bool TMainForm::EnsureExportPath()
{
    const auto account = TCurrentAccount::GetInstance();
    const QString path = account->GetExportPath();
    if (path.isEmpty())
        TDialog::Show(QStringLiteral("Es ist noch kein Zielverzeichnis für DTA- und SEPA-Dateien "
                                     "festgelegt worden. Bitte wählen Sie ein Zielverzeichnis "
                                     "aus, in welchem die Dateien erstellt werden sollen."),
                      dtConfirmation, {dbOk}, drOk);
    else if (DirectoryExists(path))
        return true;
    if (SilentMode())
        return false;
    const QString title =
        QStringLiteral("Bitte wählen Sie einen Pfad, an dem Remitra die Datei ablegen soll.");
    // Asks until the user picks a folder that exists and takes a file, or cancels; an empty result
    // ends with false.
    for (;;)
    {
        QString folder;
        if (OnBrowseForFolder)
            folder = OnBrowseForFolder(title);
        else
        {
            TQuorBrowseForFolder browser(this);
            browser.SetTitle(title);
            browser.SetOptions(bfNewDialogStyle | bfFileSystemOnly | bfEditBox);
            if (!path.isEmpty())
                browser.SetPath(path);
            if (browser.Execute(this))
                folder = browser.Path();
        }
        if (folder.isEmpty())
            return false;
        if (DirectoryExists(folder) && IsPathWriteable(folder))
        {
            // The folder is stored with a trailing delimiter, and the cached account is dropped so
            // the new path is read again.
            SetAccountValue(QStringLiteral("ExportPath"), WithDelimiter(folder));
            TCurrentAccount::DestroyInstance();
            return true;
        }
        TRemitraDialog::ShowError(
            QStringLiteral("Das angegebene Verzeichnis \"%1\" für DTAUS- und SEPA-Dateien ist "
                           "nicht beschreibbar oder ungültig. Bitte wählen Sie ein anderes aus.")
                .arg(folder));
    }
}

bool TMainForm::IsPathWriteable(const QString& pDir)
{
    if (pDir.isEmpty())
        return false;
    // The probe and the folders made for it go where the export writes: a network folder below
    // its share's mount point, never into "/server/share" on the local disk.
    const QString dir = ApiPath(TPath::ExcludeTrailingPathDelimiter(pDir));
    if (DirectoryExists(dir))
    {
        // QTemporaryFile fills the XXXXXX with its own characters, and the probe file is removed
        // when it goes out of scope.
        QTemporaryFile probe(dir + QStringLiteral("/DAXXXXXX"));
        return probe.open();
    }
    // The folders this test creates are removed again, innermost first, and no folder that
    // existed before is touched.
    QStringList created;
    // Walks up from the target until an existing folder, the root or an empty path. For "/a/b/c"
    // with only "/a" existing, created holds "/a/b/c" and then "/a/b", so the removal below
    // deletes the innermost first.
    for (QString folder = dir;
         !folder.isEmpty() && folder != QStringLiteral("/") && !DirectoryExists(folder);
         folder = TPath::ExcludeTrailingPathDelimiter(FolderPart(folder)))
        created << folder;
    if (!ForceDirectories(dir))
        return false;
    for (const QString& folder : std::as_const(created))
        QDir().rmdir(folder);
    return true;
}

void TMainForm::CheckIfOwnAccountIsUsedInBookings()
{
    TCommandExecutor::CheckIfOwnAccountIsUsedInBookings(TDatamod::GetInstance().Connection(),
                                                        *TCurrentAccount::GetInstance());
}

// When the conversion returns false the export ends; otherwise the bookings are read again so the
// grid shows the converted ones.
bool TMainForm::ConvertSalaryTransfers()
{
    if (!TCommandExecutor::ConvertSalaryTransfers(TDatamod::GetInstance().Connection(),
                                                  *TCurrentAccount::GetInstance()))
        return false;
    fDatamod.DoBuchungsRequery();
    return true;
}

// Writes one field of the options' current account row; without such a row nothing is written, and
// each call posts on its own.
void TMainForm::SetAccountValue(const QString& pColumn, const QVariant& pValue)
{
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    if (!accounts.Active())
        accounts.Open();
    if (!accounts.Locate(QStringLiteral("Konto"), Options().KontoAktuell()))
        return;
    accounts.Edit();
    accounts.SetValue(pColumn, pValue);
    accounts.Post();
}

// pDTA picks the DTA file name field instead of the SEPA one; the folder always gains a trailing
// delimiter.
void TMainForm::UpdateExportPathForAccount(const QString& pExportPath,
                                           const QString& pExportFileName, bool pDTA)
{
    SetAccountValue(QStringLiteral("ExportPath"), WithDelimiter(pExportPath));
    SetAccountValue(pDTA ? QStringLiteral("ExportFileNameDTA") : QStringLiteral("ExportFileName"),
                    pExportFileName);
}

void TMainForm::UpdateBatchBookingForAccount(bool pBatchBooking)
{
    SetAccountValue(QStringLiteral("BatchBooking"), pBatchBooking);
}

void TMainForm::DisconnectDatabase()
{
    EnableGrid(false);
}

// The question gets whether the editor is empty and, when it is not, whether its booking fails
// validation. An exception while asking leaves mayClose true, so the window still closes. The
// typed booking is saved before the grid lets go of the bookings.
void TMainForm::closeEvent(QCloseEvent* pEvent)
{
    bool mayClose = true;
    Guarded([this, &mayClose] {
        const bool empty = PanelTransactionForm->IsFormEmpty();
        mayClose = TProgramSession::ConfirmClose(
            empty, !empty && PanelTransactionForm->ValidateCurrentTransaction() != 0);
    });
    if (!mayClose)
    {
        pEvent->ignore();
        return;
    }
    Guarded([this] { PanelTransactionForm->SaveBeforeLeaving(); });
    DisconnectDatabase();
    TQUORForm::closeEvent(pEvent);
}

void TMainForm::keyPressEvent(QKeyEvent* pEvent)
{
    // A main window does not close on Escape.
    if (pEvent->key() == Qt::Key_Escape)
    {
        pEvent->ignore();
        return;
    }
    TQUORForm::keyPressEvent(pEvent);
}

void TMainForm::reject()
{
    // QDialog closes through reject(); Escape never gets here (keyPressEvent). Hiding lets the
    // close event pass, and the last window gone ends the program's loop.
    QDialog::reject();
}

void TMainForm::ConnectPrinting()
{
    // Default texts, replaced below by the editor's print action when the editor has one.
    APrint->setText(QStringLiteral("Formular ausdrucken"));
    APrint->setToolTip(QStringLiteral("Ein Formular zur aktuellen Buchung ausdrucken"));
    APrint->setStatusTip(APrint->toolTip());
    connect(APrint, &QAction::triggered, this,
            [this] { Guarded([this] { fPrinting->ActionPrintingExecute(); }); });
    // A form shows the booking as saved, and ticks the several-mandates box when the editor's
    // debit is not a one-off.
    // The editor names the form of its booking type; the window's action prints it, so the
    // editor's action is only the caption's source and a second way in.
    if (QAction* form = PanelTransactionForm->findChild<QAction*>(QStringLiteral("ActionPrinting")))
    {
        // The window's action copies the text and tips of the editor's action, now and on every
        // change. Triggering the editor's action triggers the window's action, so both reach
        // ActionPrintingExecute.
        const auto follow = [this, form] {
            APrint->setText(form->text());
            APrint->setToolTip(form->toolTip());
            APrint->setStatusTip(form->toolTip());
        };
        follow();
        connect(form, &QAction::changed, this, follow);
        connect(form, &QAction::triggered, APrint, &QAction::trigger);
    }
    fPrinting->OnPostEditor = [this] { PanelTransactionForm->PostTransaction(true, true); };
    // Any entry after the first in the editor's debit type box counts as several mandates.
    fPrinting->IsMultiMandate = [this] {
        return PanelTransactionForm->DebitTypeBox().currentIndex() > 0;
    };
    PanelTransactionForm->OnPrintDebitForm = [this] { fPrinting->ActionPrintingExecute(); };
    // Created here rather than in BuildActions, but before the constructor first calls
    // UpdateActions, which enables it.
    DruckListe = new QAction(QStringLiteral("Buchungs&liste drucken"), this);
    DruckListe->setObjectName(QStringLiteral("DruckListe"));
    DruckListe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    DruckListe->setToolTip(QStringLiteral("Buchungsliste drucken"));
    DruckListe->setStatusTip(DruckListe->toolTip());
    addAction(DruckListe);
    connect(DruckListe, &QAction::triggered, this,
            [this] { Guarded([this] { fPrinting->DruckListeExecute(); }); });
    // The list sits beside the form print in every menu that has it.
    for (QObject* owner : APrint->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
        {
            const QList<QAction*> actions = menu->actions();
            const qsizetype next = actions.indexOf(APrint) + 1;
            menu->insertAction(next < actions.size() ? actions[next] : nullptr, DruckListe);
        }
}
