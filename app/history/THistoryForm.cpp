/*
 * A modal window with two tabs: the booking history and SEPA mandate management. Each tab has a
 * TXDBGrid bound to its own TRecordSet, and THistoryStore builds the statements that fill it. The
 * constructor only builds widgets; the first showEvent loads accounts, opens the history and sets
 * the date range, and fShown keeps signal handlers from querying before that. Every change goes
 * through fStore inside RunThenRefresh, so the affected record set is requeried even when the
 * database refuses the change. UpdateActions recomputes which actions are enabled after each step.
 */
#include "app/history/THistoryForm.h"

#include "app/grid/TGridExport.h"
#include "app/grid/TXDBGrid.h"
#include "app/history/THistoryColumnFit.h"
#include "core/enum/TFileFilterUtils.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/options/TSerializableDictionary.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/THistoryStore.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TRecordSetModel.h"
#include "ui/controls/TQuorDateEdit.h"
#include "ui/forms/THelp.h"
#include "ui/graphics/Clipboard.h"
#include "ui/progress/TProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Pairs the caption shown in the kind filter list (Item) with the value ApplyHistoryFilter sends
// to the store (Stored). They differ only for the SEPA and manual entries.
struct TKind
{
    const char* Item;
    const char* Stored;
};

// The order matters: the constructor checks items with index 0 to 3. So the DTA, SEPA, HBCI and
// print kinds start checked, and template and manual start unchecked.
constexpr TKind cKinds[] = {{"DTA-Datei", "DTA-Datei"},
                            {"SEPA-XML-Datei", "SEPA-Datei"},
                            {"HBCI-Übertragung", "HBCI-Übertragung"},
                            {"Ausdruck", "Ausdruck"},
                            {"Vorlage", "Vorlage"},
                            {"Manuell", "Benutzer"}};

// The single source of the placeholder. MandateCellText shows it for an empty name, and
// TMandateNameDelegate recognises it by comparing strings, so both must call this function.
QString NoBookingText()
{
    return QStringLiteral("<KEINE BUCHUNG VERFÜGBAR>");
}

// Draws the placeholder of a mandate without booking in red.
class TMandateNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base fills the option first, so only the text colour is overridden. The check compares
    // the index's display text with the placeholder, and the delegate is set on column 0, the
    // EmpfaengerName column of the mandate grid.
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& pIndex) const override
    {
        QStyledItemDelegate::initStyleOption(pOption, pIndex);
        if (pIndex.data().toString() == NoBookingText())
            pOption->palette.setColor(QPalette::Text, Qt::red);
    }
};

// Hourglass for the lifetime of the object.
class TWaitCursor
{
public:
    // Override cursors stack. Each object pushes one and its destructor pops it, so the hourglass
    // is also removed when the guarded code throws.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is forbidden so each push is matched by exactly one restore.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The progress window of the long id-list operations; it shows only once they take a while.
std::unique_ptr<TProgressDialog> IdListProgress(QObject* pOwner, const QString& pCaption, int pMax,
                                                bool pCancel)
{
    // The caller owns the window through the returned pointer. When pCancel is false the cancel
    // button is disabled, and the delay keeps short operations from flashing the window.
    auto progress = std::make_unique<TProgressDialog>(pOwner);
    progress->SetCaptionForm(pCaption);
    progress->SetCaptionFrame(QStringLiteral("Fortschritt"));
    progress->SetCaptionCancel(QStringLiteral("Abbrechen"));
    progress->SetDisableCancelButton(!pCancel);
    progress->SetDelay(100);
    progress->SetMax(pMax);
    progress->Show();
    return progress;
}

// The grid is read again after the work, also when the database refused it; the work's error
// passes on.
void RunThenRefresh(const std::function<void()>& pWork, const std::function<void()>& pRefresh)
{
    // The refresh runs exactly once on both paths: after success, or before the caught error is
    // rethrown unchanged. Callers then see the same exception after the grid has been reread.
    try
    {
        pWork();
    }
    catch (...)
    {
        pRefresh();
        throw;
    }
    pRefresh();
}

// Asks the TCurrentAccount singleton on every call, so the mandate statements always use the
// account that is current at that moment.
QString CurrentCreditorID()
{
    return TCurrentAccount::GetInstance()->GetCreditorID();
}

QString CurrentAccountName()
{
    return TCurrentAccount::GetInstance()->GetAccountName();
}
} // namespace

// The order of steps matters. BuildActions runs first because the tabs put the actions into
// toolbars and copy their captions. HideSurplusPurposeColumns must come before BuildHeaderMenu
// because the menu's check marks come from fIgnoreCols. fShown is still false, so the handlers
// connected here do not query the database while the widgets are set up.
THistoryForm::THistoryForm(const QSqlDatabase& pConnection, QWidget* pOwner)
    : TQUORForm(pOwner), fConnection(pConnection),
      fStore(std::make_unique<THistoryStore>(pConnection)),
      History_ADODataSet(std::make_unique<TRecordSet>(pConnection)),
      ADODataSetMandates(std::make_unique<TRecordSet>(pConnection))
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("Buchungshistorie"));
    setMinimumSize(910, 520);
    resize(988, 520);
    SetPosition(poMainFormCenter);

    BuildActions();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetHistory = BuildHistoryTab();
    TabSheetMandates = BuildMandatesTab();
    PageControl1->addTab(TabSheetHistory, QStringLiteral("Buchungen"));
    PageControl1->addTab(TabSheetMandates, QStringLiteral("SEPA Mandate"));
    // Connected after both tabs are added. Switching to the mandates tab after the first show
    // reopens the mandate query each time, so changes made elsewhere become visible. Before the
    // first show, showEvent does the loading instead.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheetMandates && fShown)
        {
            OpenMandatesQuery();
        }
        PageControl1Change();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Schließen"));
    // The Close button's rejected signal is routed to accept, so closing by the button ends exec
    // with the accepted result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buttons);

    HideSurplusPurposeColumns();
    BuildHeaderMenu();
    // Kind defaults, following the order of cKinds.
    for (int i = 0; i < CLB_Kind->count(); ++i)
        CLB_Kind->item(i)->setCheckState(i <= 3 ? Qt::Checked : Qt::Unchecked);
    EdFilter2->clear();
    PageControl1->setCurrentWidget(TabSheetHistory);
    UpdateActions();
}

// Members are destroyed before the QWidget base deletes its child widgets. The record sets would
// therefore go away while the grids still pointed at them, so the grids are detached here first.
THistoryForm::~THistoryForm()
{
    dbg_history->SetDataSet(nullptr);
    dbg_mandates->SetDataSet(nullptr);
}

void THistoryForm::BuildActions()
{
    // Builds one action. A shortcut gets the WidgetWithChildrenShortcut context, so it only fires
    // while focus is inside a widget the action was added to. This is why the tabs and grids add
    // these actions too. Actions with no key get no shortcut.
    const auto action = [this](const char* pName, const QString& pCaption, const QString& pHint,
                               const QKeySequence& pKey = {}) {
        auto* result = new QAction(pCaption, this);
        result->setObjectName(QString::fromLatin1(pName));
        result->setToolTip(pHint);
        result->setStatusTip(pHint);
        if (!pKey.isEmpty())
        {
            result->setShortcut(pKey);
            result->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        return result;
    };
    ActionMarkAll = action("ActionMarkAll", QStringLiteral("&Alle auswählen"),
                           QStringLiteral("Alle Einträge auswählen"), QKeySequence::SelectAll);
    ActionDelete = action("ActionDelete", QStringLiteral("&Löschen"),
                          QStringLiteral("Buchung löschen"), QKeySequence::Delete);
    ActionOpen = action("ActionOpen", QStringLiteral("&Wieder öffnen in..."),
                        QStringLiteral("Buchung in Zielkonto wieder öffnen"),
                        QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionExport = action("ActionExport", QStringLiteral("&Exportieren"),
                          QStringLiteral("Alle (ausgewählten) Einträge exportieren"),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
    ActionFilter = action("ActionFilter", QStringLiteral("&Filtern"),
                          QStringLiteral("Liste filtern"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionResetFilter = action("ActionResetFilter", QStringLiteral("Alle an&zeigen"),
                               QStringLiteral("Alle Einträge anzeigen"));
    ActionCopy = action("ActionCopy", QStringLiteral("&Kopieren"),
                        QStringLiteral("Eintrag als Text in die Zwischenablage kopieren"),
                        QKeySequence::Copy);
    ActionMandatesmarkAll = action("ActionMandatesmarkAll", QStringLiteral("&Alle auswählen"),
                                   QStringLiteral("Alle Mandate auswählen"));
    ActionMandatesExport = action("ActionMandatesExport", QStringLiteral("&Exportieren"),
                                  QStringLiteral("Alle (ausgewählten) Mandate exportieren"));
    ActionMandatesDelete = action("ActionMandatesDelete", QStringLiteral("Auswahl &löschen"),
                                  QStringLiteral("Ausgewählte Mandate löschen"));
    UpdateMandatesSetFRST =
        action("UpdateMandatesSetFRST", QStringLiteral("Zu Erstmandat ändern"), QString());
    UpdateMandateSetRCUR =
        action("UpdateMandateSetRCUR", QStringLiteral("Zu Folgemandat ändern"), QString());
    UpdateMandatesSetOOFF =
        action("UpdateMandatesSetOOFF", QStringLiteral("Zu Einzelmandat ändern"), QString());

    // Wraps a handler: a std::exception is shown as an error dialog instead of leaving the slot,
    // and UpdateActions runs after both success and failure. Exceptions not derived from
    // std::exception still propagate.
    const auto guarded = [this](void (THistoryForm::*pHandler)()) {
        return [this, pHandler] {
            try
            {
                (this->*pHandler)();
            }
            catch (const std::exception& error)
            {
                TDialog::ShowError(error, QString());
            }
            UpdateActions();
        };
    };
    connect(ActionMarkAll, &QAction::triggered, this, [this] { dbg_history->selectAll(); });
    connect(ActionDelete, &QAction::triggered, this, guarded(&THistoryForm::ActionDeleteExecute));
    connect(ActionExport, &QAction::triggered, this, guarded(&THistoryForm::ActionExportExecute));
    connect(ActionFilter, &QAction::triggered, this, guarded(&THistoryForm::ApplyHistoryFilter));
    connect(ActionResetFilter, &QAction::triggered, this,
            guarded(&THistoryForm::ActionResetFilterExecute));
    connect(ActionCopy, &QAction::triggered, this, guarded(&THistoryForm::ActionCopyExecute));
    // Opens the account menu just below the tool button. FillAccountsMenu fills that menu on the
    // first show, and the check skips the popup when there is no button.
    connect(ActionOpen, &QAction::triggered, this, [this] {
        if (ToolReOpen)
            PopupMenuAccounts->popup(ToolReOpen->mapToGlobal(QPoint(0, ToolReOpen->height())));
    });
    connect(ActionMandatesmarkAll, &QAction::triggered, this,
            [this] { dbg_mandates->selectAll(); });
    connect(ActionMandatesExport, &QAction::triggered, this,
            guarded(&THistoryForm::ActionMandatesExportExecute));
    connect(ActionMandatesDelete, &QAction::triggered, this,
            guarded(&THistoryForm::ActionMandatesDeleteExecute));
    connect(UpdateMandatesSetFRST, &QAction::triggered, this,
            guarded(&THistoryForm::UpdateMandatesSetFRSTExecute));
    connect(UpdateMandateSetRCUR, &QAction::triggered, this,
            guarded(&THistoryForm::UpdateMandateSetRCURExecute));
    connect(UpdateMandatesSetOOFF, &QAction::triggered, this,
            guarded(&THistoryForm::UpdateMandatesSetOOFFExecute));
    // Created empty here and filled by FillAccountsMenu, since the account names are only read on
    // the first show.
    PopupMenuAccounts = new QMenu(this);
    PopupMenuAccounts->setObjectName(QStringLiteral("PopupMenuAccounts"));
}

QWidget* THistoryForm::BuildHistoryTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheetHistory"));
    auto* tools = new QToolBar(tab);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(ActionMarkAll);
    tools->addAction(ActionExport);
    tools->addAction(ActionCopy);
    tools->addAction(ActionDelete);
    // The button takes ActionOpen as its default action for enabled state and trigger, but keeps
    // its own caption.
    ToolReOpen = new QToolButton(tools);
    ToolReOpen->setObjectName(QStringLiteral("ToolReOpen"));
    ToolReOpen->setDefaultAction(ActionOpen);
    ToolReOpen->setText(QStringLiteral("Öffnen in Konto..."));
    tools->addWidget(ToolReOpen);
    // Adds every toolbar action to the tab so its widget-scoped shortcut works wherever focus is
    // within the tab. The tool button is in the toolbar only through a widget action, so
    // ActionOpen itself is added separately next.
    for (QAction* action : tools->actions())
        tab->addAction(action);
    tab->addAction(ActionOpen);

    dbg_history = new TXDBGrid(tab);
    dbg_history->setObjectName(QStringLiteral("dbg_history"));
    dbg_history->setToolTip(QStringLiteral("Liste aller getätigten Buchungen"));
    dbg_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each entry gives the field name, the caption and the designed width. Betrag has no caption,
    // so BuildHeaderMenu falls back to its field name.
    QList<TXDBGrid::TColumn> columns{
        {QStringLiteral("KontoID"), QStringLiteral("Konto"), 90},
        {QStringLiteral("Lastschrift"), QStringLiteral("Art"), 90},
        {QStringLiteral("ErstellDatum"), QStringLiteral("Abschlussdatum"), 100},
        {QStringLiteral("EmpfaengerName"), QStringLiteral("Name"), 150},
        {QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("Kontonr. / IBAN"), 150},
        {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("Bankleitzahl / BIC"), 110},
        {QStringLiteral("Datum"), QStringLiteral("Fälligkeitsdatum"), 100},
        {QStringLiteral("Betrag"), QString(), 70}};
    // Fourteen purpose columns Vwz1 to Vwz14; HideSurplusPurposeColumns hides those beyond the
    // configured count.
    for (int line = 1; line <= 14; ++line)
        columns.append({QStringLiteral("Vwz%1").arg(line),
                        QStringLiteral("Verwendungszweck %1").arg(line), 130});
    columns.append({QStringLiteral("Ausfuehrungsart"), QStringLiteral("Ausführungsart"), 110});
    // ID stays hidden but must exist, because CollectSelectedIds reads it. It must also stay last,
    // because BuildHeaderMenu leaves out the last column.
    columns.append({QStringLiteral("ID"), QStringLiteral("id"), 40});
    dbg_history->SetColumns(columns);
    dbg_history->SetColumnVisible(QStringLiteral("ID"), false);
    dbg_history->SetColumnAlignment(QStringLiteral("Betrag"), Qt::AlignRight | Qt::AlignVCenter);
    dbg_history->SetColumnAlignment(QStringLiteral("ID"), Qt::AlignRight | Qt::AlignVCenter);
    // Amounts are stored as integers scaled by 10000. For example, 1234500 becomes 123.45 and is
    // shown as "123.45" in the "0.00" format. A null value gives an empty cell.
    dbg_history->SetDisplayFormat(QStringLiteral("Betrag"), [](const QVariant& pValue) {
        if (pValue.isNull())
            return QString();
        return FormatFloat(QStringLiteral("0.00"), double(pValue.toLongLong()) / 10000.0);
    });
    // The stored integer indexes the four texts, and 1 is the direct debit that
    // ReopenSelectedBookings checks for. An index outside 0 to 3 gives an empty string through
    // QStringList::value.
    dbg_history->SetDisplayFormat(QStringLiteral("Lastschrift"), [](const QVariant& pValue) {
        if (pValue.isNull())
            return QString();
        static const QStringList texts{QStringLiteral("Überweisung"), QStringLiteral("Lastschrift"),
                                       QStringLiteral("Gehaltsüberweisung"),
                                       QStringLiteral("Vermögenswirksame Leistungen")};
        return texts.value(pValue.toInt());
    });
    // First tries the leading 19 characters as an ISO date-time. A stamp at exactly midnight shows
    // only the day, and any other time shows hours and minutes too. Otherwise it tries the leading
    // 10 characters as an ISO date, and if that fails too the raw text is shown.
    const auto date = [](const QVariant& pValue) {
        const QDateTime stamp = QDateTime::fromString(pValue.toString().left(19), Qt::ISODate);
        if (stamp.isValid())
            return stamp.time() == QTime(0, 0) ? stamp.date().toString(QStringLiteral("dd.MM.yyyy"))
                                               : stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const QDate day = QDate::fromString(pValue.toString().left(10), Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : pValue.toString();
    };
    dbg_history->SetDisplayFormat(QStringLiteral("ErstellDatum"), date);
    dbg_history->SetDisplayFormat(QStringLiteral("Datum"), date);
    // With ActionsContextMenu, the grid's right-click menu lists exactly the actions added to it
    // below.
    dbg_history->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A separate action because it pops the account menu at the mouse pointer rather than under
    // the tool button. Its enabled state mirrors ActionOpen through the changed signal, which
    // UpdateActions drives.
    auto* reopenHere = new QAction(QStringLiteral("Öffnen in Konto..."), dbg_history);
    reopenHere->setObjectName(QStringLiteral("ActionOpenFromContextMenu"));
    connect(reopenHere, &QAction::triggered, this,
            [this] { PopupMenuAccounts->popup(QCursor::pos()); });
    connect(ActionOpen, &QAction::changed, reopenHere,
            [this, reopenHere] { reopenHere->setEnabled(ActionOpen->isEnabled()); });
    dbg_history->addActions({ActionMarkAll, reopenHere, ActionCopy, ActionDelete});
    // Header clicks go to SortHistory, which sorts the held rows and remembers the field for later
    // statements. The mandate grid uses the grid's own title sorting instead.
    dbg_history->horizontalHeader()->setSectionsClickable(true);
    connect(dbg_history->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &THistoryForm::SortHistory);
    // Holds the column visibility entries that BuildHeaderMenu fills; it opens on a right-click on
    // the header.
    PopupMenuHeader = new QMenu(this);
    dbg_history->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbg_history->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pAt) {
                PopupMenuHeader->popup(dbg_history->horizontalHeader()->mapToGlobal(pAt));
            });

    auto* dateGroup = new QGroupBox(QStringLiteral("Ausführungsdatum"), tab);
    UseDateFilterPart = new QCheckBox(QStringLiteral("Datum von:"), dateGroup);
    UseDateFilterPart->setObjectName(QStringLiteral("UseDateFilterPart"));
    UseDateFilterPart->setToolTip(QStringLiteral("Nach Datum filtern"));
    DateVon = new TQuorDateEdit(dateGroup);
    DateVon->setObjectName(QStringLiteral("DateVon"));
    DateBis = new TQuorDateEdit(dateGroup);
    DateBis->setObjectName(QStringLiteral("DateBis"));
    // Both pickers start disabled and follow the checkbox. ApplyHistoryFilter still reads their
    // dates and passes the checkbox state as UseDateRange.
    for (QDateEdit* picker : {DateVon, DateBis})
    {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker->setEnabled(false);
        connect(UseDateFilterPart, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    }
    auto* dateLayout = new QGridLayout(dateGroup);
    dateLayout->addWidget(UseDateFilterPart, 0, 0);
    dateLayout->addWidget(DateVon, 0, 1);
    dateLayout->addWidget(new QLabel(QStringLiteral("bis:"), dateGroup), 1, 0, Qt::AlignRight);
    dateLayout->addWidget(DateBis, 1, 1);

    auto* searchGroup =
        new QGroupBox(QStringLiteral("Suchtext (Namen und Verwendungszwecke)"), tab);
    edt_historysuch = new QLineEdit(searchGroup);
    edt_historysuch->setObjectName(QStringLiteral("edt_historysuch"));
    edt_historysuch->setToolTip(QStringLiteral("Nach Suchtext filtern"));
    // Return in the search field presses the search button, which triggers ActionFilter.
    connect(edt_historysuch, &QLineEdit::returnPressed, this, [this] { btn_historysuch->click(); });
    btn_historysuch = new QPushButton(searchGroup);
    btn_historysuch->setObjectName(QStringLiteral("btn_historysuch"));
    // The button copies the action's caption, so it relies on BuildActions having run. Without
    // auto-default, Return in the dialog does not press these buttons.
    btn_historysuch->setText(ActionFilter->text());
    btn_historysuch->setAutoDefault(false);
    connect(btn_historysuch, &QPushButton::clicked, ActionFilter, &QAction::trigger);
    Button6 = new QPushButton(ActionResetFilter->text(), searchGroup);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setAutoDefault(false);
    connect(Button6, &QPushButton::clicked, ActionResetFilter, &QAction::trigger);
    auto* searchLayout = new QGridLayout(searchGroup);
    searchLayout->addWidget(edt_historysuch, 0, 0, 1, 2);
    searchLayout->addWidget(btn_historysuch, 1, 0);
    searchLayout->addWidget(Button6, 1, 1);
    searchLayout->setRowStretch(2, 1);

    auto* kindGroup = new QGroupBox(QStringLiteral("Ausführungsarten"), tab);
    CLB_Kind = new QListWidget(kindGroup);
    CLB_Kind->setObjectName(QStringLiteral("CLB_Kind"));
    CLB_Kind->setToolTip(QStringLiteral("Nach Ausführungsart filtern"));
    // Each item keeps its stored kind value in UserRole, and ApplyHistoryFilter collects those
    // values for checked items.
    for (const TKind& kind : cKinds)
    {
        auto* item = new QListWidgetItem(QString::fromUtf8(kind.Item), CLB_Kind);
        item->setData(Qt::UserRole, QString::fromUtf8(kind.Stored));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    (new QVBoxLayout(kindGroup))->addWidget(CLB_Kind);

    auto* accountGroup = new QGroupBox(QStringLiteral("Konten"), tab);
    CBAccount = new QCheckBox(QStringLiteral("&anderes Konto"), accountGroup);
    CBAccount->setObjectName(QStringLiteral("CBAccount"));
    CBAccount->setToolTip(QStringLiteral("Anderes Konto oder mehrere Konten auswählen"));
    LBAccounts = new QListWidget(accountGroup);
    LBAccounts->setObjectName(QStringLiteral("LBAccounts"));
    LBAccounts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBAccounts->setEnabled(false);
    // Turning "other account" off goes back to the current account and reloads at once. Turning it
    // on waits for a selection in the list, which is enabled only while the box is checked.
    connect(CBAccount, &QCheckBox::toggled, this, [this](bool pChecked) {
        LBAccounts->setEnabled(pChecked);
        UpdateActions();
        if (!pChecked && fShown)
            ApplyHistoryFilter();
    });
    // Reloads only when the box is checked and at least one account is selected, because an empty
    // selection would give an empty account list. Before the first show, fShown blocks reloads
    // while FillAccountsList preselects.
    connect(LBAccounts, &QListWidget::itemSelectionChanged, this, [this] {
        UpdateActions();
        if (fShown && CBAccount->isChecked() && !LBAccounts->selectedItems().isEmpty())
            ApplyHistoryFilter();
    });
    auto* accountLayout = new QVBoxLayout(accountGroup);
    accountLayout->addWidget(CBAccount);
    accountLayout->addWidget(LBAccounts);

    auto* filters = new QHBoxLayout;
    filters->addWidget(dateGroup);
    filters->addWidget(searchGroup, 1);
    filters->addWidget(kindGroup);
    filters->addWidget(accountGroup);
    // Caps the filter boxes at 170 so the grid above keeps the spare height, since it is the only
    // widget with stretch.
    for (QGroupBox* group : {dateGroup, searchGroup, kindGroup, accountGroup})
        group->setMaximumHeight(170);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(tools);
    layout->addWidget(dbg_history, 1);
    layout->addLayout(filters);

    // The grid is bound before the column fit and before the selection connection, so both work on
    // the grid with its data attached.
    dbg_history->SetDataSet(History_ADODataSet.get());
    THistoryColumnFit::Attach(*dbg_history);
    connect(dbg_history->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &THistoryForm::UpdateActions);
    return tab;
}

QWidget* THistoryForm::BuildMandatesTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheetMandates"));
    auto* tools = new QToolBar(tab);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The mandate toolbar holds the six mandate actions. Their shortcuts are empty, so nothing
    // needs adding to the tab.
    for (QAction* action : {ActionMandatesmarkAll, ActionMandatesExport, ActionMandatesDelete,
                            UpdateMandatesSetFRST, UpdateMandateSetRCUR, UpdateMandatesSetOOFF})
        tools->addAction(action);

    dbg_mandates = new TXDBGrid(tab);
    dbg_mandates->setObjectName(QStringLiteral("dbg_mandates"));
    dbg_mandates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The field names here are the mandate query's columns. The id column is lower-case and stays
    // hidden.
    dbg_mandates->SetColumns(
        {{QStringLiteral("EmpfaengerName"), QStringLiteral("Name"), 160},
         {QStringLiteral("iban"), QStringLiteral("IBAN"), 170},
         {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("BIC"), 100},
         {QStringLiteral("mandate_ref"), QStringLiteral("Mandatsreferenz"), 130},
         {QStringLiteral("multi"), QStringLiteral("Mehrfachmandat"), 75},
         {QStringLiteral("grant_date"), QStringLiteral("Ausgestellt am"), 95},
         {QStringLiteral("frst_date"), QStringLiteral("Verwendet"), 80},
         {QStringLiteral("expiry_date"), QStringLiteral("Gültig bis"), 90},
         {QStringLiteral("creditor_id"), QStringLiteral("Gläubiger-ID"), 140},
         {QStringLiteral("id"), QStringLiteral("id"), 40},
         {QStringLiteral("KontoID"), QStringLiteral("Konto"), 120}});
    dbg_mandates->SetColumnVisible(QStringLiteral("id"), false);
    // Six columns are shown through MandateCellText. Each lambda captures its own field name by
    // value, so one function can serve every column.
    for (const QString& field :
         {QStringLiteral("EmpfaengerName"), QStringLiteral("multi"), QStringLiteral("frst_date"),
          QStringLiteral("KontoID"), QStringLiteral("grant_date"), QStringLiteral("expiry_date")})
        dbg_mandates->SetDisplayFormat(
            field, [field](const QVariant& pValue) { return MandateCellText(field, pValue); });
    // Column 0 is EmpfaengerName, where MandateCellText puts the no-booking placeholder that this
    // delegate colours red.
    dbg_mandates->setItemDelegateForColumn(0, new TMandateNameDelegate(dbg_mandates));
    dbg_mandates->SetDataSet(ADODataSetMandates.get());
    THistoryColumnFit::Attach(*dbg_mandates);
    connect(dbg_mandates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &THistoryForm::UpdateActions);
    dbg_mandates->SetTitleSorting(true);

    auto* filterGroup = new QGroupBox(QStringLiteral("Filter"), tab);
    EdFilter2 = new QLineEdit(filterGroup);
    EdFilter2->setObjectName(QStringLiteral("EdFilter2"));
    EdFilter2->setToolTip(
        QStringLiteral("Nach Zahlungspflichtigem, IBAN und Mandatsreferenz filtern"));
    MandatesAll_RadioButton = new QRadioButton(QStringLiteral("Alle Mandate"), filterGroup);
    MandatesAll_RadioButton->setObjectName(QStringLiteral("MandatesAll_RadioButton"));
    MandatesAccount_RadioButton =
        new QRadioButton(QStringLiteral("Mandate dieses Kontos"), filterGroup);
    MandatesAccount_RadioButton->setObjectName(QStringLiteral("MandatesAccount_RadioButton"));
    // The current account's mandates are the view chosen by default.
    MandatesAccount_RadioButton->setChecked(true);
    MandatesOpen_RadioButton =
        new QRadioButton(QStringLiteral("Mandate aktueller Buchungen"), filterGroup);
    MandatesOpen_RadioButton->setObjectName(QStringLiteral("MandatesOpen_RadioButton"));
    // Any view change reopens the query and re-evaluates the FRST action, because
    // IsFRSTChangeBlocked depends on whether "all mandates" is chosen.
    for (QRadioButton* button :
         {MandatesAll_RadioButton, MandatesAccount_RadioButton, MandatesOpen_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] {
            OpenMandatesQuery();
            UpdateFRSTActionState();
            UpdateActions();
        });
    // Empty text reopens the query, which also drops the filter. Any other text filters the rows
    // already held without reading the database again.
    connect(EdFilter2, &QLineEdit::textChanged, this, [this](const QString& pText) {
        if (pText.isEmpty())
            OpenMandatesQuery();
        else
            ApplyMandateFilter();
        UpdateActions();
    });
    auto* filterLayout = new QHBoxLayout(filterGroup);
    filterLayout->addWidget(new QLabel(QStringLiteral("Suchtext:"), filterGroup));
    filterLayout->addWidget(EdFilter2, 1);
    filterLayout->addWidget(MandatesAll_RadioButton);
    filterLayout->addWidget(MandatesAccount_RadioButton);
    filterLayout->addWidget(MandatesOpen_RadioButton);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(tools);
    layout->addWidget(dbg_mandates, 1);
    layout->addWidget(filterGroup);
    return tab;
}

// Static, so GetMandateButtonHint can also use it. For multi, "true", "WAHR" (in any case) or "1"
// give Ja, and anything else, including empty, gives Nein. For frst_date, an empty value or one
// whose first ten characters match a listed spelling counts as unused (Nein). An empty KontoID
// gets an explanatory placeholder. Grant and expiry dates in ISO form become dd.MM.yyyy, and other
// text is shown as it is.
QString THistoryForm::MandateCellText(const QString& pField, const QVariant& pValue)
{
    const QString text = pValue.toString();
    if (pField == QStringLiteral("EmpfaengerName"))
        return text.isEmpty() ? NoBookingText() : text;
    if (pField == QStringLiteral("multi"))
    {
        const bool yes = text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                         text.compare(QStringLiteral("Wahr"), Qt::CaseInsensitive) == 0 ||
                         text == QStringLiteral("1");
        return yes ? QStringLiteral("Ja") : QStringLiteral("Nein");
    }
    if (pField == QStringLiteral("frst_date"))
    {
        static const QStringList never{QStringLiteral("30.12.1899"), QStringLiteral("12/30/1899"),
                                       QStringLiteral("30/12/1899"), QStringLiteral("1899-12-30")};
        const bool unused = text.isEmpty() || never.contains(text.left(10), Qt::CaseInsensitive);
        return unused ? QStringLiteral("Nein") : QStringLiteral("Ja");
    }
    if (pField == QStringLiteral("KontoID"))
        return text.isEmpty() ? QStringLiteral("<anderes Konto mit selber Gläubiger-ID oder keine "
                                               "zugehörige Buchung>")
                              : text;
    if (pField == QStringLiteral("grant_date") || pField == QStringLiteral("expiry_date"))
    {
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text;
    }
    return text;
}

// The busy flag is reset by the scope guard even if loading or exec throws. Bookings are requeried
// before the window opens and again after it closes. Choosing the mandates tab before exec sends
// no query because fShown is false, so showEvent opens the mandates.
void THistoryForm::ShowFromMainWindow(TDatamodBookings& pDatamod, QWidget* pParent, bool pMandates,
                                      TAutoExecute pAutoExecute,
                                      const std::function<void(bool pBusy)>& pSetBusy)
{
    pSetBusy(true);
    const auto done = qScopeGuard([&] { pSetBusy(false); });
    pDatamod.DoBuchungsRequery();
    THistoryForm form(TDatamod::GetInstance().Connection(), pParent);
    // Captures pDatamod by reference; this is only sound because the form lives on this stack
    // frame.
    form.OnMandatesChanged = [&pDatamod] {
        if (pDatamod.OnDeleteMandateCache)
            pDatamod.OnDeleteMandateCache();
    };
    form.SetAutoExecute(pAutoExecute);
    if (pMandates)
        form.ShowMandatesTab();
    form.exec();
    pDatamod.DoBuchungsRequery();
}

void THistoryForm::ShowMandatesTab()
{
    PageControl1->setCurrentWidget(TabSheetMandates);
}

// The configured count is clamped to 1 to 14. For example, a count of 4 hides Vwz5 to Vwz14 and
// adds them to fIgnoreCols together with "id". Those columns start unchecked in the header menu
// and are passed as excluded to the history export.
void THistoryForm::HideSurplusPurposeColumns()
{
    const int lines = qBound(1, TGlobalOptions::GetInstance()->AnzVwz(), 14);
    fIgnoreCols = {QStringLiteral("id")};
    for (int line = lines + 1; line <= 14; ++line)
    {
        const QString field = QStringLiteral("Vwz%1").arg(line);
        dbg_history->SetColumnVisible(field, false);
        fIgnoreCols << field;
    }
}

// One checkable entry per column except the last, ID, with the caption or, when empty, the field
// name. Toggling only shows or hides the column. fIgnoreCols is left as it was, so a purpose
// column shown here is still passed as excluded to the export.
void THistoryForm::BuildHeaderMenu()
{
    PopupMenuHeader->clear();
    const QList<TXDBGrid::TColumn>& columns = dbg_history->Columns();
    for (int i = 0; i + 1 < columns.size(); ++i)
    {
        const TXDBGrid::TColumn& column = columns[i];
        auto* item = PopupMenuHeader->addAction(column.Caption.isEmpty() ? column.FieldName
                                                                         : column.Caption);
        item->setCheckable(true);
        item->setChecked(!fIgnoreCols.contains(column.FieldName));
        const QString field = column.FieldName;
        connect(item, &QAction::toggled, this,
                [this, field](bool pChecked) { dbg_history->SetColumnVisible(field, pChecked); });
    }
}

// Only the first show does the loading. The account list must be filled before the history opens,
// PresetDateRange needs the opened history rows, and the SEPA check must come before
// UpdateFRSTActionState, which reads its result. fShown is set before the work, so a failure is
// reported once and not retried on the next show.
void THistoryForm::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    if (fShown)
        return;
    fShown = true;
    try
    {
        FillAccountsMenu();
        FillAccountsList();
        ActionResetFilterExecute();
        PresetDateRange();
        PageControl1Change();
        if (PageControl1->currentWidget() == TabSheetMandates)
        {
            OpenMandatesQuery();
        }
        fExistsAccountWithSEPA3_0AndDebitsEnabled = CheckExistsAccountWithSEPA3_0AndDebitsEnabled();
        UpdateFRSTActionState();
        if (fAutoExecute == aeMandateCleaner)
        {
            // fShown is already true here, so switching tabs opens the mandate query through the
            // tab handler before the cleaner runs.
            ShowMandatesTab();
            ActionManateCleanerExecute();
        }
        if (PageControl1->currentWidget() == TabSheetMandates &&
            !EdFilter2->text().trimmed().isEmpty())
            ApplyMandateFilter();
    }
    catch (const std::exception& error)
    {
        TDialog::ShowError(error, QString());
    }
    UpdateActions();
}

// Ctrl+Shift+Alt+G extends the expiry of the selected mandates. All three modifiers must be held
// and extra ones are ignored. The key is consumed even when the action fails and shows an error.
void THistoryForm::keyPressEvent(QKeyEvent* pEvent)
{
    const auto modifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (pEvent->key() == Qt::Key_G && (pEvent->modifiers() & modifiers) == modifiers)
    {
        try
        {
            UpdateMandateSetValidExpiryDateExecute();
        }
        catch (const std::exception& error)
        {
            TDialog::ShowError(error, QString());
        }
        return;
    }
    TQUORForm::keyPressEvent(pEvent);
}

// Keeps the help context, the window title and the actions in step with the visible tab.
void THistoryForm::PageControl1Change()
{
    const bool mandates = PageControl1->currentWidget() == TabSheetMandates;
    THelp::SetHelpContext(this, mandates ? 35 : 30);
    setWindowTitle(mandates ? QStringLiteral("Mandatsverwaltung")
                            : QStringLiteral("Buchungshistorie"));
    UpdateActions();
}

// One menu entry per account from the store; choosing one reopens the selected bookings in that
// account.
void THistoryForm::FillAccountsMenu()
{
    PopupMenuAccounts->clear();
    for (const QString& account : fStore->AccountNames())
    {
        // The account name goes as it is: "&" in a menu caption would be taken as an accelerator.
        QString caption = account;
        auto* item = PopupMenuAccounts->addAction(caption.replace(u'&', QStringLiteral("&&")));
        // The lambda captures the unescaped name, so the reopen uses the real account name and not
        // the doubled-ampersand caption.
        connect(item, &QAction::triggered, this, [this, account] {
            try
            {
                ReopenSelectedBookings(account);
            }
            catch (const std::exception& error)
            {
                TDialog::ShowError(error, QString());
            }
            UpdateActions();
        });
    }
}

// Existing accounts come first, and the current one (compared without case) is preselected.
// Accounts found only in bookings follow with a trash icon and are never preselected. If nothing
// was preselected, the first row is made current.
void THistoryForm::FillAccountsList()
{
    LBAccounts->clear();
    const QString current = TGlobalOptions::GetInstance()->KontoAktuell();
    for (const QString& account : fStore->AccountNames())
    {
        auto* item = new QListWidgetItem(account, LBAccounts);
        if (account.compare(current, Qt::CaseInsensitive) == 0)
            item->setSelected(true);
    }
    const QIcon deleted = style()->standardIcon(QStyle::SP_TrashIcon);
    for (const QString& account : fStore->AccountNamesOnlyInBookings())
    {
        auto* item = new QListWidgetItem(deleted, account, LBAccounts);
        item->setToolTip(QStringLiteral("Gelöschtes Konto"));
    }
    if (LBAccounts->selectedItems().isEmpty() && LBAccounts->count() > 0)
        LBAccounts->setCurrentRow(0);
}

// With the box unchecked, only the current account is used. Otherwise the selected names are
// returned in list order, which may be empty; UpdateActions then disables the filter actions.
QStringList THistoryForm::GetAccountsFilter() const
{
    if (!CBAccount->isChecked())
        return {TGlobalOptions::GetInstance()->KontoAktuell()};
    QStringList accounts;
    for (int i = 0; i < LBAccounts->count(); ++i)
        if (LBAccounts->item(i)->isSelected())
            accounts << LBAccounts->item(i)->text();
    return accounts;
}

// Close, set the statement with its bindings, then open again, so the grid always shows the result
// of the last statement.
void THistoryForm::OpenHistory(const QString& pStatement,
                               const QList<std::pair<QString, QVariant>>& pBindings)
{
    History_ADODataSet->Close();
    History_ADODataSet->SetCommandText(pStatement, pBindings);
    History_ADODataSet->Open();
    UpdateActions();
}

// Clears the filtered state and reads the whole history of the chosen accounts, keeping the
// current sort field and direction.
void THistoryForm::ActionResetFilterExecute()
{
    fFiltered = false;
    const auto statement =
        THistoryStore::WholeHistory(GetAccountsFilter(), fSortField, fSortDescending);
    OpenHistory(statement.Text, statement.Bindings);
}

// Called both by the search button and by account changes, so it always applies all filter widgets
// as they currently stand. Only checked kinds are sent, as their stored values.
void THistoryForm::ApplyHistoryFilter()
{
    fFiltered = true;
    THistoryStore::THistoryFilter filter;
    filter.Accounts = GetAccountsFilter();
    filter.SearchText = edt_historysuch->text();
    filter.UseDateRange = UseDateFilterPart->isChecked();
    filter.From = DateVon->date();
    filter.Until = DateBis->date();
    for (int i = 0; i < CLB_Kind->count(); ++i)
        if (CLB_Kind->item(i)->checkState() == Qt::Checked)
            filter.Kinds << CLB_Kind->item(i)->data(Qt::UserRole).toString();
    const auto statement = THistoryStore::FilteredHistory(filter, fSortField, fSortDescending);
    OpenHistory(statement.Text, statement.Bindings);
}

// The logical column index is used as the record set's field index, so the grid columns must keep
// the record set's field order. Clicking the same field (compared without case) flips the
// direction, and a new field starts ascending. For example, Betrag, Betrag, Betrag gives
// ascending, then descending, then ascending again.
void THistoryForm::SortHistory(int pLogicalIndex)
{
    const QStringList fields = History_ADODataSet->FieldNames();
    if (pLogicalIndex < 0 || pLogicalIndex >= fields.size())
        return;
    const QString field = fields[pLogicalIndex];
    fSortDescending = field.compare(fSortField, Qt::CaseInsensitive) == 0 && !fSortDescending;
    fSortField = field;
    // The rows held are put in the column's order; the next reading orders them the same way in
    // its statement. Reading them again now would cost as much as opening the history.
    History_ADODataSet->SortRows(pLogicalIndex, fSortDescending);
    // After sorting, the cursor goes back to the first row.
    History_ADODataSet->First();
    UpdateActions();
}

// Scans every held row for the earliest valid ErstellDatum. With no valid date, for example an
// empty history, both pickers get today.
void THistoryForm::PresetDateRange()
{
    TWaitCursor wait;
    // The oldest completion date of the history starts the range, today ends it.
    QDate first;
    for (int row = 0; row < History_ADODataSet->RecordCount(); ++row)
    {
        const QDate day = QDate::fromString(
            History_ADODataSet
                ->RowValue(row, History_ADODataSet->FieldIndex(QStringLiteral("ErstellDatum")))
                .toString()
                .left(10),
            Qt::ISODate);
        if (day.isValid() && (!first.isValid() || day < first))
            first = day;
    }
    DateVon->setDate(first.isValid() ? first : QDate::currentDate());
    DateBis->setDate(QDate::currentDate());
}

// History actions need rows, and delete, open and copy also need a selection. Filter and reset
// need an account choice. FRST is only touched while visible, and is then also disabled while
// IsFRSTChangeBlocked holds; UpdateFRSTActionState handles it otherwise.
void THistoryForm::UpdateActions()
{
    const bool historyRows = History_ADODataSet->Active() && !History_ADODataSet->IsEmpty();
    const bool historySelection = historyRows && !dbg_history->SelectedRows().isEmpty();
    ActionMarkAll->setEnabled(historyRows);
    ActionExport->setEnabled(historyRows);
    ActionDelete->setEnabled(historySelection);
    ActionOpen->setEnabled(historySelection);
    ActionCopy->setEnabled(historySelection);
    const bool accountsChosen = !CBAccount->isChecked() || !LBAccounts->selectedItems().isEmpty();
    ActionFilter->setEnabled(accountsChosen);
    ActionResetFilter->setEnabled(accountsChosen);
    btn_historysuch->setEnabled(accountsChosen);
    Button6->setEnabled(accountsChosen);

    const bool mandateRows = ADODataSetMandates->Active() && !ADODataSetMandates->IsEmpty();
    const bool mandateSelection = mandateRows && !dbg_mandates->SelectedRows().isEmpty();
    ActionMandatesmarkAll->setEnabled(mandateRows);
    ActionMandatesExport->setEnabled(mandateRows);
    ActionMandatesDelete->setEnabled(mandateSelection);
    UpdateMandateSetRCUR->setEnabled(mandateSelection);
    UpdateMandatesSetOOFF->setEnabled(mandateSelection);
    if (UpdateMandatesSetFRST->isVisible())
        UpdateMandatesSetFRST->setEnabled(mandateSelection && !IsFRSTChangeBlocked());
}

// Returns the ID values of the selected rows in SelectedRows order. Over 500 rows a progress
// window without cancel appears, so this step cannot stop halfway.
QList<qint64> THistoryForm::CollectSelectedIds(TXDBGrid& pGrid) const
{
    TWaitCursor wait;
    TRecordSet& dataSet = *pGrid.DataSet();
    const QList<int> rows = pGrid.SelectedRows();
    std::unique_ptr<TProgressDialog> progress;
    if (rows.size() > 500)
        progress = IdListProgress(nullptr, QStringLiteral("Datenbank-Operation wird vorbereitet"),
                                  int(rows.size()), false);
    const int field = dataSet.FieldIndex(QStringLiteral("ID"));
    QList<qint64> ids;
    for (const int row : rows)
    {
        ids << dataSet.RowValue(row, field).toLongLong();
        if (progress)
            progress->StepIt();
    }
    if (progress)
        progress->Close();
    return ids;
}

// Builds a fixed-width text table with CRLF line ends from the selected history rows.
// leftJustified and rightJustified pad but never shorten, so a longer value widens its cell. The
// date shows as dd.MM.yy, or as an empty string when it is not a valid ISO date.
QString THistoryForm::GetSelectionAsTextTable() const
{
    TWaitCursor wait;
    const TRecordSet& set = *History_ADODataSet;
    const auto value = [&](int pRow, const char* pField) {
        return set.RowValue(pRow, set.FieldIndex(QString::fromLatin1(pField)));
    };
    const QChar decimal = FormatSettings()->DecimalSeparator;
    QString text =
        QStringLiteral("| Datum    | Name                        | Kto.Nr.    | BLZ      "
                       "| Verwendungszweck            | Betrag     |\r\n"
                       "+----------+-----------------------------+------------+--------"
                       "--+-----------------------------+------------+\r\n");
    for (const int row : dbg_history->SelectedRows())
    {
        const QDate done =
            QDate::fromString(value(row, "ErstellDatum").toString().left(10), Qt::ISODate);
        // Amounts are scaled by 10000 as in the grid, and printf always writes a dot, so it is
        // swapped for the locale separator. For example, 1234500 gives "  123.45" and, with a
        // comma separator, "  123,45".
        QString amount =
            QString::asprintf("%8.2f", double(value(row, "Betrag").toLongLong()) / 10000.0);
        amount.replace(u'.', decimal);
        text += QStringLiteral("| ") + done.toString(QStringLiteral("dd.MM.yy")) +
                QStringLiteral(" | ") + value(row, "EmpfaengerName").toString().leftJustified(27) +
                QStringLiteral(" | ") + value(row, "EmpfaengerKtoNr").toString().leftJustified(10) +
                QStringLiteral(" | ") + value(row, "EmpfaengerBLZ").toString().rightJustified(8) +
                QStringLiteral(" | ") + value(row, "Vwz1").toString().leftJustified(27) +
                QStringLiteral(" | ") + amount + QStringLiteral(" € |\r\n");
    }
    return text;
}

void THistoryForm::ActionCopyExecute()
{
    ClipboardSetText(QApplication::clipboard(), GetSelectionAsTextTable());
}

// The confirmation defaults to No. IDs are collected before the work, and a cancellable progress
// window is shown only when there are more IDs than one statement takes. The refresh notifies
// OnBookingsChanged, requeries and clears the selection, even when the deletion fails.
void THistoryForm::ActionDeleteExecute()
{
    if (TDialog::Show(QStringLiteral("Möchten Sie die ausgewählten Buchungen wirklich löschen?"),
                      dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
        return;
    const QList<qint64> ids = CollectSelectedIds(*dbg_history);
    RunThenRefresh(
        [&] {
            std::unique_ptr<TProgressDialog> progress;
            if (ids.size() > THistoryStore::cIdsPerStatement)
                progress =
                    IdListProgress(this, QStringLiteral("Datenbank-Operation wird ausgeführt"),
                                   int(ids.size()), true);
            fStore->DeleteBookings(ids, progress.get());
            if (progress)
                progress->Close();
        },
        [this] {
            if (OnBookingsChanged)
                OnBookingsChanged();
            History_ADODataSet->Requery();
            dbg_history->clearSelection();
            UpdateActions();
        });
}

// Offers text, CSV and Excel, with Excel preselected, and asks before overwriting.
QString THistoryForm::AskExportFileName() const
{
    return TDialog::PromptForFileNames(TFileFilters{ffText, ffCsv, ffExcelSave}, ffExcelSave,
                                       QStringLiteral("Exportieren als"),
                                       TOpenOptions{ofOverwritePrompt}, true);
}

// An empty file name means the user cancelled, so nothing happens. Excel file types go to the
// workbook export, and every other type is written as text with semicolons. The wait cursor's
// scope ends before the result message, so that dialog shows the normal cursor.
void THistoryForm::ExportGrid(TXDBGrid& pGrid, const QStringList& pExcluded, int pHeaderKind)
{
    const QString fileName = AskExportFileName();
    if (fileName.isEmpty())
        return;
    bool written = false;
    {
        TWaitCursor wait;
        // One selected row is only the cursor: then every row goes.
        const bool selectedOnly = pGrid.SelectedRows().size() > 1;
        const TFileFilter kind = TFileFilterUtils::GetFileType(fileName);
        if (kind == ffExcelSave || kind == ffExcelOpen)
            written = TGridExport::ExportGridToWorkbook(pGrid, fileName, pExcluded, selectedOnly,
                                                        pHeaderKind);
        else
            written =
                TGridExport::ExportGridToText(pGrid, fileName, pExcluded, u';', selectedOnly, true);
    }
    if (written)
        TDialog::Show(QStringLiteral("Export der Datei %1 erfolgreich.").arg(fileName),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
    else
        TRemitraDialog::ShowError(
            QStringLiteral("Der Export der Datei \"%1\" ist fehlgeschlagen. Möglicherweise ist "
                           "die Datei in einer anderen Anwendung geöffnet oder Sie besitzen in dem "
                           "Verzeichnis keine Schreibrechte.")
                .arg(fileName));
}

void THistoryForm::ActionExportExecute()
{
    ExportGrid(*dbg_history, fIgnoreCols, 1);
}

// If the target account has no debit type and any selected row is a direct debit (Lastschrift 1),
// only the explanation is shown and nothing is reopened.
void THistoryForm::ReopenSelectedBookings(const QString& pTargetAccount)
{
    const QList<int> rows = dbg_history->SelectedRows();
    if (rows.isEmpty())
        return;
    const TRecordSet& set = *History_ADODataSet;
    const int debitField = set.FieldIndex(QStringLiteral("Lastschrift"));
    if (GetAccountStore()->SelectAccountByName(pTargetAccount)->GetDebitType() == cNoDebitType)
        for (const int row : rows)
            if (set.RowValue(row, debitField).toInt() == 1)
            {
                TDialog::Show(
                    QStringLiteral("Für das ausgewählte Konto sind Lastschriften deaktiviert. "
                                   "Deshalb können Sie keine Lastschriften in diesem Konto "
                                   "wiederherstellen. Sie haben folgende Möglichkeiten:\r\n"
                                   "- wählen Sie nur Überweisungen zur Wiederherstellung aus, "
                                   "oder\r\n- wählen Sie ein anderes Konto aus, oder\r\n"
                                   "- aktivieren Sie in den Einstellungen Lastschriften für "
                                   "dieses Konto."),
                    dtInformation, TQuorDialogButtons{dbOk}, drOk);
                return;
            }

    const QString key = QStringLiteral("ConfirmReopenBookingsFromHistory");
    // A stored "do not ask again" answer of Cancel is removed, so a cancelled question is asked
    // again next time.
    if (auto answers = TQuorGlobalOptions::Instance()->DoNotAskAgainList())
    {
        int stored = 0;
        if (answers->TryGetValue(key, stored) && stored == drCancel)
            answers->Remove(key);
    }
    // The question counts the selected rows, and only Yes goes on. Cancel is the default.
    const TQuorDialogResult answer = TDialog::ShowDoNotAskAgainDialog(
        QStringLiteral("Dabei werden die Buchungen aus der Buchungshistorie entfernt und in die "
                       "Liste der offenen Buchungen \"Aktuelle Buchungen\" eingetragen. \r\n\r\n"
                       "Falls Sie die bisherige Buchungsliste mit diesen Buchungen benötigen, "
                       "drucken Sie sie bitte vor dem Wiederherstellen der Buchungen aus. \r\n"
                       "(Reiter \"Aktuelle Buchungen\" > \"Buchungsliste drucken\")"),
        QStringLiteral("Möchten Sie die %1 ausgewählten Buchungen wirklich wiederherstellen?")
            .arg(rows.size()),
        diQuestion, TQuorDialogButtons{dbCancel, dbYes}, drCancel, key);
    if (answer != drYes)
        return;

    TWaitCursor wait;
    const QList<qint64> ids = CollectSelectedIds(*dbg_history);
    RunThenRefresh(
        [&] {
            // A database error during the reopen is turned into a message through the callback.
            // The refresh that follows still requeries and clears the selection.
            fStore->ReopenBookings(pTargetAccount, ids, [](const EDatabaseError&) {
                TRemitraDialog::ShowError(
                    QStringLiteral("Die Buchungen konnten nicht wieder geöffnet werden. Vermutlich "
                                   "ist ein anderer Benutzer auf dem gleichen Konto aktiv."));
            });
        },
        [this] {
            History_ADODataSet->Requery();
            dbg_history->clearSelection();
        });
}

// True as soon as any account uses PAIN version ss00100103 with a SEPA debit type; false when
// there are no accounts.
bool THistoryForm::CheckExistsAccountWithSEPA3_0AndDebitsEnabled()
{
    for (const auto& account : GetAccountStore()->SelectAccounts())
        if (account->GetPAINVersion() == ss00100103 && IsSEPADebitType(account->GetDebitType()))
            return true;
    return false;
}

// The block applies only in the "all mandates" view, and only when such an account exists.
bool THistoryForm::IsFRSTChangeBlocked() const
{
    return MandatesAll_RadioButton->isChecked() && fExistsAccountWithSEPA3_0AndDebitsEnabled;
}

// Three states. Blocked: visible, disabled, and the tooltip names the other two views. Current
// account on ss00100103 in an account or open-bookings view: hidden and disabled. Otherwise:
// visible and enabled, and UpdateActions then narrows it by selection.
void THistoryForm::UpdateFRSTActionState()
{
    if (IsFRSTChangeBlocked())
    {
        UpdateMandatesSetFRST->setVisible(true);
        UpdateMandatesSetFRST->setEnabled(false);
        UpdateMandatesSetFRST->setToolTip(
            QStringLiteral("Funktion nicht verfügbar, da mindestens ein Konto mit SEPA-Version "
                           "3.0 (oder neuer) existiert.\r\nZur Aktivierung der Funktion für ein "
                           "Konto mit älterer SEPA-Version wechseln Sie bitte zu\r\n\"") +
            MandatesAccount_RadioButton->text() + QStringLiteral("\" oder \"") +
            MandatesOpen_RadioButton->text() + QStringLiteral("\"."));
        return;
    }
    UpdateMandatesSetFRST->setToolTip(QString());
    if (TCurrentAccount::GetInstance()->GetPAINVersion() == ss00100103 &&
        !MandatesAll_RadioButton->isChecked())
    {
        UpdateMandatesSetFRST->setVisible(false);
        UpdateMandatesSetFRST->setEnabled(false);
        return;
    }
    UpdateMandatesSetFRST->setVisible(true);
    UpdateMandatesSetFRST->setEnabled(true);
    UpdateActions();
}

// The filter is cleared and the set closed first, so the text in EdFilter2 is no longer applied
// until it changes. If no view is checked, the set stays closed. The KontoID column is shown only
// in the current-account view.
void THistoryForm::OpenMandatesQuery()
{
    THistoryStore::TStatement statement;
    bool showAccount = false;
    ADODataSetMandates->ClearFilter();
    ADODataSetMandates->Close();
    if (MandatesAll_RadioButton->isChecked())
        statement = THistoryStore::Mandates(THistoryStore::msAll, {}, {});
    else if (MandatesAccount_RadioButton->isChecked())
    {
        statement = THistoryStore::Mandates(THistoryStore::msAccount, CurrentCreditorID(),
                                            CurrentAccountName());
        showAccount = true;
    }
    else if (MandatesOpen_RadioButton->isChecked())
        statement = THistoryStore::Mandates(THistoryStore::msOpenBookings, CurrentCreditorID(),
                                            CurrentAccountName());
    else
        return;
    ADODataSetMandates->SetCommandText(statement.Text, statement.Bindings);
    ADODataSetMandates->Open();
    dbg_mandates->SetColumnVisible(QStringLiteral("KontoID"), showAccount);
    UpdateActions();
}

// Opens the query first if the set is closed, then filters the rows held without reading the
// database again. For example, "de12" matches an IBAN starting "DE12", and it also matches name or
// mandate reference text containing it.
void THistoryForm::ApplyMandateFilter()
{
    const QString text = EdFilter2->text();
    if (!ADODataSetMandates->Active())
        OpenMandatesQuery();
    // Contains, without regard to case, as a LIKE '%text%' would.
    ADODataSetMandates->SetFilter([text](const TRecordSet& pSet) {
        for (const char* field : {"EmpfaengerName", "mandate_ref", "iban"})
            if (pSet.AsString(QString::fromLatin1(field)).contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    });
    UpdateActions();
}

// Called before each mandate change, so the cached mandates are dropped even if the change then
// fails.
void THistoryForm::MandatesChanged()
{
    if (OnMandatesChanged)
        OnMandatesChanged();
}

// The confirmation defaults to No. The IDs are read inside the work, so the refresh still runs if
// collecting them throws. The refresh requeries, clears the selection and updates the actions.
void THistoryForm::ChangeSelectedMandates(const QString& pQuestion,
                                          const std::function<void(const QList<qint64>&)>& pChange)
{
    if (TDialog::Show(pQuestion, dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
        return;
    MandatesChanged();
    RunThenRefresh([&] { pChange(CollectSelectedIds(*dbg_mandates)); },
                   [this] {
                       ADODataSetMandates->Requery();
                       dbg_mandates->clearSelection();
                       UpdateActions();
                   });
}

void THistoryForm::UpdateMandatesSetFRSTExecute()
{
    ChangeSelectedMandates(
        QStringLiteral("Wollen Sie wirklich die selektierten Mandate zu Erstmandaten machen?"),
        [this](const QList<qint64>& pIds) { fStore->SetMandatesFirst(pIds); });
}

void THistoryForm::UpdateMandateSetRCURExecute()
{
    ChangeSelectedMandates(
        QStringLiteral("Wollen Sie wirklich die selektierten Mandate zu Folgemandaten machen?"),
        [this](const QList<qint64>& pIds) {
            fStore->SetMandatesRecurrent(pIds, QDate::currentDate());
        });
}

void THistoryForm::UpdateMandatesSetOOFFExecute()
{
    ChangeSelectedMandates(
        QStringLiteral("Wollen Sie wirklich die selektierten Mandate zu Einzelmandaten machen?"),
        [this](const QList<qint64>& pIds) { fStore->SetMandatesOneOff(pIds); });
}

// Does nothing without an open, non-empty set and a selection. The new expiry is today plus 36
// months; addMonths moves a day past the end of the target month back to that month's last day.
void THistoryForm::UpdateMandateSetValidExpiryDateExecute()
{
    if (!ADODataSetMandates->Active() || ADODataSetMandates->IsEmpty() ||
        dbg_mandates->SelectedRows().isEmpty())
        return;
    const QDate expiry = QDate::currentDate().addMonths(36);
    ChangeSelectedMandates(
        QStringLiteral("Wollen Sie wirklich das Gültigkeitsdatum der selektierten Mandate auf den "
                       "%1 ändern ?")
            .arg(expiry.toString(QStringLiteral("dd.MM.yyyy"))),
        [this, expiry](const QList<qint64>& pIds) { fStore->SetMandatesExpiry(pIds, expiry); });
}

// Takes a 1-based record number and clamps it to the row count. For example, 5 with 3 rows left
// selects the third row, at index 2. A count or number of zero or less selects nothing.
void THistoryForm::SelectMandateRecord(int pRecNo)
{
    const int count = ADODataSetMandates->RecordCount();
    const int recNo = qMin(pRecNo, count);
    if (recNo <= 0)
        return;
    ADODataSetMandates->MoveTo(recNo - 1);
    dbg_mandates->selectRow(recNo - 1);
}

// The position is remembered as RecNo() + 1, the form SelectMandateRecord takes, so after the
// requery the same place is selected again, or the last row if fewer remain.
void THistoryForm::ActionMandatesDeleteExecute()
{
    if (TDialog::Show(QStringLiteral("Möchten Sie die ausgewählten Mandate wirklich löschen?"),
                      dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
        return;
    MandatesChanged();
    const int remembered = ADODataSetMandates->RecNo() + 1;
    RunThenRefresh([&] { fStore->DeleteMandates(CollectSelectedIds(*dbg_mandates)); },
                   [this, remembered] {
                       ADODataSetMandates->Requery();
                       dbg_mandates->clearSelection();
                       SelectMandateRecord(remembered);
                       UpdateActions();
                   });
}

// Mandates are exported with every column and header kind 0.
void THistoryForm::ActionMandatesExportExecute()
{
    ExportGrid(*dbg_mandates, {}, 0);
}

// The tooltip of a mandate button in the cleaner: IBAN, multi as Ja/Nein and the grant date,
// separated by CRLF, all read from the set's current row.
QString THistoryForm::GetMandateButtonHint(const TRecordSet& pDataSet) const
{
    return QStringLiteral("IBAN: ") + pDataSet.AsString(QStringLiteral("iban")) +
           QStringLiteral("\r\nMehrfachmandat: ") +
           MandateCellText(QStringLiteral("multi"), pDataSet.Value(QStringLiteral("multi"))) +
           QStringLiteral("\r\nAusstellungsdatum: ") +
           MandateCellText(QStringLiteral("grant_date"),
                           pDataSet.Value(QStringLiteral("grant_date")));
}

// Opens the mandate query if needed, and stops when there is no creditor ID or no mandate rows.
// Each duplicate reference from the store is handled once, compared without case. The mandate rows
// currently held, which depend on the chosen view, are scanned for that reference. Each match gets
// a button "Mandat n", where n is its 1-based position in the set, and a last button skips.
void THistoryForm::ActionManateCleanerExecute()
{
    TRecordSet& mandates = *ADODataSetMandates;
    if (!mandates.Active())
        OpenMandatesQuery();
    const QString creditor = CurrentCreditorID();
    if (creditor.isEmpty() || !mandates.Active() || mandates.IsEmpty())
        return;
    MandatesChanged();
    RunThenRefresh(
        [&] {
            QStringList handled;
            for (const THistoryStore::TDuplicateMandate& duplicate :
                 fStore->DuplicateMandates(creditor))
            {
                if (handled.contains(duplicate.Reference, Qt::CaseInsensitive))
                    continue;
                handled << duplicate.Reference;
                QList<qint64> ids;
                QStringList buttons;
                QStringList hints;
                int recordNumber = 0;
                for (mandates.First(); !mandates.Eof(); mandates.Next())
                {
                    ++recordNumber;
                    if (mandates.AsString(QStringLiteral("mandate_ref"))
                            .compare(duplicate.Reference, Qt::CaseInsensitive) != 0)
                        continue;
                    ids << mandates.AsInteger(QStringLiteral("id"));
                    buttons << QStringLiteral("Mandat %1").arg(recordNumber);
                    hints << GetMandateButtonHint(mandates);
                }
                buttons << QStringLiteral("Überspringen");
                hints << QString();
                const TModalResult answer = TDialog::ShowTaskDialog(
                    QStringLiteral(
                        "Für Ihr Konto mit der Gläubiger-ID %1 liegen die folgenden "
                        "doppelten Mandate vor. Bitte wählen Sie aus, welches Mandat Sie "
                        "beibehalten möchten. Alle anderen Mandate mit der gleichen "
                        "Referenz werden gelöscht. Die Groß- und Kleinschreibung wird "
                        "gemäß Richtlinien des European Payments Council nicht beachtet.")
                        .arg(creditor),
                    QStringLiteral("Mandatsreferenz ") + duplicate.Reference, QString(), diQuestion,
                    TQuorDialogButtons{dbClose}, buttons, hints, mrClose);
                // The button index is the answer minus mrFirstCustomButton. For example, with
                // matches at positions 2, 5 and 9, pressing the second button gives 1, so ids[0]
                // and ids[2] are deleted. The last index skips this reference, and any answer
                // outside the match buttons, such as Close, ends the whole loop.
                const int chosen = answer - mrFirstCustomButton;
                if (chosen == buttons.size() - 1)
                    continue;
                if (chosen < 0 || chosen >= ids.size())
                    break;
                for (int i = 0; i < ids.size(); ++i)
                    if (i != chosen)
                        fStore->DeleteMandate(ids[i]);
            }
        },
        [this] {
            ADODataSetMandates->Requery();
            dbg_mandates->clearSelection();
            UpdateActions();
        });
}
