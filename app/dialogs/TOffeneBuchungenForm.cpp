/*
 * Shows the open bookings of the current account for transfer, export or printing. After OK it
 * hands the caller a record set holding exactly the chosen bookings. The constructor opens the set
 * with rows read on demand and a few fields held. The kind and scope buttons build a filter
 * closure that the set applies. Every filter change restarts a count that classes each shown row
 * as written, faulty, not due or with an unreadable date, in pieces driven by a zero timer. The
 * first show corrects invalid execution dates before building filter and grid, and done reopens
 * the set whole under the same filter.
 */
#include "app/dialogs/TOffeneBuchungenForm.h"

#include "app/dialogs/ExportPathText.h"
#include "app/grid/TBookingRowReader.h"
#include "app/grid/TXDBGrid.h"
#include "app/grid/TXDBGridHelper.h"
#include "core/cmdline/TExitCode.h"
#include "core/files/Directory.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TDialog.h"
#include "files/export/TExportFileManager.h"
#include "payments/records/IBookingData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDebitType.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartSEPADocumentData.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TOpenBookingChanges.h"
#include "payments/storage/TRecordSet.h"
#include "shell/controls/TQuorPathEdit.h"
#include "ui/controls/TQuorDateEdit.h"
#include "ui/forms/THelp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace
{
constexpr int cHelpContext = 60;
// The most purpose columns Vwz1..Vwz14 there can be; the option AnzVwz can only lower this.
constexpr int cPurposeLines = 14;
// The length limit of the Sammlerreferenz edit.
constexpr int cMaxPaymentInformationID = 26;

// The fields the dialog reads of every booking shown: the filter's kind and date, the sum's
// amount, the kind of mandate use that groups the date correction and the purpose lines used;
// and the name, the column most often ordered by, so that its order needs no reading either.
QStringList HeldFields()
{
    return {QStringLiteral("Lastschrift"), QStringLiteral("Datum"),
            QStringLiteral("Betrag"),      QStringLiteral("Multi"),
            QStringLiteral("Frst_Date"),   QStringLiteral("PurposeLinesUsed"),
            QStringLiteral("RcptName")};
}

std::shared_ptr<ISettingsAccountData> Account()
{
    return TCurrentAccount::GetInstance();
}

TDebitType DebitType()
{
    const auto account = Account();
    // Without a current account the type is cNoDebitType.
    return account ? account->GetDebitType() : cNoDebitType;
}

bool DebitsOff()
{
    return static_cast<qint8>(DebitType()) == -1;
}

bool IsSEPAAccount()
{
    const auto account = Account();
    // Without an account it is never a SEPA account; otherwise the account's IBAN conversion flag
    // decides.
    return account && account->GetConvertToIBAN();
}

// "Today" of the payment records, so that the scopes and the execution date agree with the
// booking rules.
QDate Today()
{
    return DateTimeToQDate(TRecordClock::Today());
}

QString DateText(const QDate& pDate)
{
    return pDate.toString(QStringLiteral("dd.MM.yyyy"));
}

// A booking's date as the dataset holds it: a date, or ISO text.
QDate DateOfValue(const QVariant& pValue)
{
    return pValue.typeId() == QMetaType::QDate || pValue.typeId() == QMetaType::QDateTime
               ? pValue.toDate()
               : QDate::fromString(pValue.toString().left(10), Qt::ISODate);
}

// How many bookings are checked at a time; the dialog answers the user in between.
constexpr int cCountPiece = 500;
} // namespace

// The state of one count run, with one entry per shown row in the set's current order. StartCount
// fills dates, amounts and the date-based states at once. CountPiece then checks faults from Next
// onward in pieces. Done tells that ShowCount has the final figures.
struct TOffeneBuchungenForm::TCount
{
    // csWritten is zero and every row's starting state. The others name why a row stays open, and
    // ShowCount indexes an array of four by these values.
    enum TState : quint8
    {
        csWritten,
        csFaulty,
        csNotDue,
        csUnreadDate
    };
    std::vector<TState> States;
    std::vector<QDate> Dates;
    std::vector<Currency> Amounts;
    // The first booking not checked for faults yet.
    int Next = 0;
    bool Done = false;
};

// The set and the SEPA document exist before the body runs. BuildLayout must come before
// ShowPurposeColumns, which keeps the first six grid columns it made.
TOffeneBuchungenForm::TOffeneBuchungenForm(const QSqlDatabase& pConnection, QWidget* pPopupParent)
    : TQUORForm(pPopupParent), fConnection(pConnection),
      fDataSet(std::make_unique<TRecordSet>(pConnection)),
      fSmartSEPADocument(std::make_shared<TSmartSEPADocumentData>())
{
    setObjectName(QStringLiteral("OffeneBuchungenForm"));
    setWindowTitle(QStringLiteral("Buchungen übertragen"));
    THelp::SetHelpContext(this, cHelpContext);
    const auto account = Account();
    // Without a current account the name comes from the global option, so the bookings still have
    // an account to be selected by.
    fAccountName =
        account ? account->GetAccountName() : TGlobalOptions::GetInstance()->KontoAktuell();
    BuildLayout();
    OpenForDisplay();
    ShowPurposeColumns();
    // The Sammler group stays hidden until SetUseSEPA or SetSendHBCI shows it.
    fPaymentInformationGroup->setVisible(false);
}

TOffeneBuchungenForm::~TOffeneBuchungenForm()
{
    // Members are destroyed before the QObject base deletes the child grid, so the grid would
    // otherwise outlive the set it points to.
    fGrid->SetDataSet(nullptr);
}

void TOffeneBuchungenForm::BuildLayout()
{
    setMinimumSize(760, 600);
    resize(1200, 720);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout();
    auto* scopeGroup = new QGroupBox(QStringLiteral("Auswahl"), this);
    auto* scopeLayout = new QGridLayout(scopeGroup);
    rdb_offeneall = new QRadioButton(QStringLiteral("Alle offenen &Buchungen"), scopeGroup);
    rdb_offeneheute = new QRadioButton(QStringLiteral("Offene Buchungen bi&s heute"), scopeGroup);
    rdb_AllTransactionsuntildate =
        new QRadioButton(QStringLiteral("&Offene Buchungen bis:"), scopeGroup);
    // Starts at the records' today and stays disabled until the date scope is chosen.
    OffeneDate = new TQuorDateEdit(Today(), scopeGroup);
    OffeneDate->setCalendarPopup(true);
    OffeneDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    OffeneDate->setEnabled(false);
    // The style's size hint leaves the last digit touching the frame when the calendar
    // button is shown: one digit more keeps the whole date readable.
    OffeneDate->setMinimumWidth(OffeneDate->sizeHint().width()
                                + OffeneDate->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    rdb_offeneall->setChecked(true);
    scopeLayout->addWidget(rdb_offeneall, 0, 0, 1, 2);
    scopeLayout->addWidget(rdb_offeneheute, 1, 0, 1, 2);
    scopeLayout->addWidget(rdb_AllTransactionsuntildate, 2, 0);
    scopeLayout->addWidget(OffeneDate, 2, 1);
    // One group makes the three scope buttons exclusive. They react to clicked, not toggled, so a
    // setChecked by code rebuilds nothing; SetScope calls ScopeClicked itself.
    auto* scopeButtons = new QButtonGroup(this);
    for (QRadioButton* button : {rdb_offeneall, rdb_offeneheute, rdb_AllTransactionsuntildate})
    {
        scopeButtons->addButton(button);
        connect(button, &QRadioButton::clicked, this, &TOffeneBuchungenForm::ScopeClicked);
    }
    // A date change counts only while the date scope is chosen; otherwise the date is just kept.
    connect(OffeneDate, &QDateEdit::dateChanged, this, [this] {
        if (rdb_AllTransactionsuntildate->isChecked())
            BuildFilter();
    });

    fKindGroup = new QGroupBox(QStringLiteral("Buchungsart "), this);
    auto* kindLayout = new QVBoxLayout(fKindGroup);
    buchungueberweisung = new QRadioButton(QStringLiteral("Überweisung"), fKindGroup);
    buchunglastschrift = new QRadioButton(QStringLiteral("Lastschrift"), fKindGroup);
    buchungueberweisung->setChecked(true);
    kindLayout->addWidget(buchungueberweisung);
    kindLayout->addWidget(buchunglastschrift);
    kindLayout->addStretch();
    auto* kindButtons = new QButtonGroup(this);
    kindButtons->addButton(buchungueberweisung);
    kindButtons->addButton(buchunglastschrift);
    // Only the button that turns on reacts, so one switch builds the filter once and not once for
    // each toggled signal.
    connect(buchungueberweisung, &QRadioButton::toggled, this, [this](bool pChecked) {
        if (pChecked)
            BookingKindClicked();
    });
    connect(buchunglastschrift, &QRadioButton::toggled, this, [this](bool pChecked) {
        if (pChecked)
            BookingKindClicked();
    });

    top->addWidget(fKindGroup);
    top->addWidget(scopeGroup);
    top->addStretch(1);
    layout->addLayout(top);

    auto* summary = new QHBoxLayout();
    // Placeholders until ShowCount and UpdateExecutionDateLabel write the real figures.
    lab_offeneanzahl = new QLabel(QStringLiteral("Anzahl der Buchungen: XXX"), this);
    lab_offenesum = new QLabel(QStringLiteral("Summe: XXXX,XX €"), this);
    lab_filedate = new QLabel(QStringLiteral("Ausführungsdatum:"), this);
    QFont bold = lab_offeneanzahl->font();
    bold.setBold(true);
    for (QLabel* label : {lab_offeneanzahl, lab_offenesum, lab_filedate})
    {
        label->setFont(bold);
        summary->addWidget(label);
        summary->addSpacing(3 * fontMetrics().averageCharWidth());
    }
    summary->addStretch(1);
    layout->addLayout(summary);
    // Hidden until a count holds back at least one row.
    lab_heldback = new QLabel(this);
    lab_heldback->setObjectName(QStringLiteral("lab_heldback"));
    lab_heldback->setWordWrap(true);
    lab_heldback->hide();
    layout->addWidget(lab_heldback);
    // Single-shot with zero delay: each unfinished CountPiece restarts it, so pending events run
    // between pieces.
    fCountTimer = new QTimer(this);
    fCountTimer->setSingleShot(true);
    connect(fCountTimer, &QTimer::timeout, this, &TOffeneBuchungenForm::CountPiece);
    lab_executionDateHint = new QLabel(this);
    lab_executionDateHint->setWordWrap(true);
    layout->addWidget(lab_executionDateHint);

    fGrid = new TXDBGrid(this);
    fGrid->setObjectName(QStringLiteral("dbg_offene"));
    fGrid->SetFitColumns(true);
    fGrid->SetColumnAlignment(QStringLiteral("Betrag"), Qt::AlignRight | Qt::AlignVCenter);
    // A header click orders the held rows through SortByColumn.
    connect(fGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TOffeneBuchungenForm::SortByColumn);
    layout->addWidget(fGrid, 1);

    fPathGroup = new QGroupBox(QStringLiteral("Dateipfad für Ausgabe"), this);
    auto* pathLayout = new QGridLayout(fPathGroup);
    EdDestination = new TQuorPathEdit(fPathGroup);
    EdDestination->setObjectName(QStringLiteral("EdDestination"));
    // In folder mode the edit chooses a folder. The file name is kept apart in fFileName, and
    // NormalizeDestination puts it back.
    EdDestination->SetFolderMode(true);
    EdDestination->SetDialogTitle(
        QStringLiteral("Bitte wählen Sie einen Pfad, an dem Remitra die Datei ablegen soll."));
    cb_WriteLog = new QCheckBox(QStringLiteral("Zusätzlich &Protokolldatei schreiben"), fPathGroup);
    SplitDebitFiles_CheckBox = new QCheckBox(
        QStringLiteral(
            "Eine Datei je Sammler erstellen (Einzel-, Erst- und Folgelastschriften aufteilen)"),
        fPathGroup);
    cb_WriteLog->setVisible(false);
    SplitDebitFiles_CheckBox->setVisible(false);
    pathLayout->addWidget(EdDestination, 0, 0, 1, 2);
    pathLayout->addWidget(cb_WriteLog, 1, 0, 1, 2);
    pathLayout->addWidget(SplitDebitFiles_CheckBox, 2, 0, 1, 2);
    // A change is normalised at once only while no key is held, as for pasting or the folder
    // dialog. Typed text is normalised when the edit is left.
    EdDestination->OnChange = [this](QObject*) { DestinationChanged(); };
    EdDestination->OnExit = [this](QObject*) { NormalizeDestination(); };
    EdDestination->OnKeyDown = [this](QObject*, QKeyEvent*) { fDestinationKeyHeld = true; };
    EdDestination->OnKeyUp = [this](QObject*, QKeyEvent*) { fDestinationKeyHeld = false; };
    connect(cb_WriteLog, &QCheckBox::toggled, this, [this](bool pChecked) {
        // In send mode the path only names the folder of the log workbook.
        if (fSendHBCI)
            EdDestination->setEnabled(pChecked);
    });
    layout->addWidget(fPathGroup);

    fPaymentInformationGroup = new QGroupBox(QStringLiteral("Zahlungsvorgang (optional)"), this);
    auto* paymentLayout = new QFormLayout(fPaymentInformationGroup);
    auto* explanation = new QLabel(
        QStringLiteral("Die Buchungen werden als Sammler übertragen und auf dem Kontoauszug als "
                       "eine Summe ausgewiesen. Die Sammlerreferenz kennzeichnet den Sammler."),
        fPaymentInformationGroup);
    explanation->setWordWrap(true);
    DisableBatchBooking_CheckBox =
        new QCheckBox(QStringLiteral("Alle Buchungen auf dem Kontoauszug einzeln aufführen, sofern "
                                     "von der Bank unterstützt"),
                      fPaymentInformationGroup);
    PaymentInformationID_Edit = new QLineEdit(fPaymentInformationGroup);
    PaymentInformationID_Edit->setObjectName(QStringLiteral("PaymentInformationID_Edit"));
    PaymentInformationID_Edit->setMaxLength(cMaxPaymentInformationID);
    PaymentInformationID_Edit->setToolTip(
        QStringLiteral("Gültige Zeichen sind A-Z a-z 0-9 ':?,- (+.)/"));
    // Reacts to textEdited, not textChanged, so the cleaned text written back does not start this
    // again.
    connect(PaymentInformationID_Edit, &QLineEdit::textEdited, this,
            &TOffeneBuchungenForm::PaymentInformationIDChanged);
    paymentLayout->addRow(explanation);
    paymentLayout->addRow(QStringLiteral("Kein Sammler:"), DisableBatchBooking_CheckBox);
    paymentLayout->addRow(QStringLiteral("Sammlerreferenz:"), PaymentInformationID_Edit);
    layout->addWidget(fPaymentInformationGroup);

    auto* buttons = new QDialogButtonBox(this);
    btn_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btn_ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A failure of the help is shown as an error instead of leaving the slot.
    connect(help, &QPushButton::clicked, this, [] {
        try
        {
            THelp::ShowHelpContext(cHelpContext);
        }
        catch (const std::exception& e)
        {
            TDialog::ShowError(e, QString());
        }
    });
    layout->addWidget(buttons);

    // These six columns are the fixed part; ShowPurposeColumns keeps them and appends the purpose
    // lines.
    fGrid->SetColumns(
        {{QStringLiteral("Datum"), QStringLiteral("Datum"), 70},
         {QStringLiteral("RcptName"), QStringLiteral("Name"), 160},
         {QStringLiteral("RcptKto"), QStringLiteral("Kontonr. / IBAN"), 170},
         {QStringLiteral("RcptBlz"), QStringLiteral("Bankleitzahl / BIC"), 110},
         {QStringLiteral("Betrag"), QStringLiteral("Betrag"), 80},
         {QStringLiteral("SEPAMandateReference"), QStringLiteral("SEPA Mandatref."), 110}});
    // Amounts are held as raw Currency integers and shown with thousand separators and two
    // decimals.
    fGrid->SetDisplayFormat(QStringLiteral("Betrag"), [](const QVariant& pValue) {
        return FormatCurr(QStringLiteral("#,0.00"), Currency::FromRaw(pValue.toLongLong()));
    });
    // Only the first ten characters, the ISO date, are read; text that is not such a date shows
    // empty.
    fGrid->SetDisplayFormat(QStringLiteral("Datum"), [](const QVariant& pValue) {
        return DateText(QDate::fromString(pValue.toString().left(10), Qt::ISODate));
    });
}

void TOffeneBuchungenForm::OpenForDisplay()
{
    // The grid is unbound first, since the set is reselected and reopened under it.
    fGrid->SetDataSet(nullptr);
    // The grid shows a screenful of a long list: the rows are read as it shows them. What the
    // filter, the sum, the execution date and the date correction read of every row is held.
    TAccountBookings(fConnection, fAccountName)
        .SelectOpenWithMandatesOnDemand(*fDataSet, HeldFields());
    fDataSet->Open();
    // Ordered here rather than by the statement: sorting the held dates costs less than the
    // database's sort of whole rows.
    fDataSet->SortRows(fDataSet->FieldIndex(fSortField));
}

void TOffeneBuchungenForm::ShowPurposeColumns()
{
    // Keeps the first six columns and drops purpose columns of an earlier call, so a second call
    // adds none twice.
    QList<TXDBGrid::TColumn> columns = fGrid->Columns().mid(0, 6);
    const int lines = TGlobalOptions::GetInstance()->AnzVwz();
    // AnzVwz limits the columns, and fourteen caps them. An option of 4 shows Verwendungszweck 1
    // to 4, and 0 shows none.
    for (int line = 1; line <= cPurposeLines && line <= lines; ++line)
        columns.append({QStringLiteral("Vwz%1").arg(line),
                        QStringLiteral("Verwendungszweck %1").arg(line), 130});
    fGrid->SetColumns(columns);
}

void TOffeneBuchungenForm::SetUseSEPA(bool pValue)
{
    // Whatever pValue is, the log box, the SEPA title and the Sammler group are shown; only the
    // mandate column depends on it.
    fUseSEPA = pValue;
    cb_WriteLog->setVisible(true);
    setWindowTitle(QStringLiteral("SEPA-XML-Datei erstellen"));
    fPaymentInformationGroup->setVisible(true);
    fGrid->SetColumnVisible(QStringLiteral("SEPAMandateReference"), AllowDebits() && fUseSEPA);
}

void TOffeneBuchungenForm::SetSendHBCI(bool pValue)
{
    fSendHBCI = pValue;
    fPaymentInformationGroup->setVisible(true);
    // The path edit follows the log box, which only SetUseSEPA makes visible, so the order of the
    // two calls matters.
    EdDestination->setVisible(!cb_WriteLog->isHidden());
    if (!pValue)
        return;
    // A send keeps no file: the path only names the log, so it counts only with the log box.
    fPathGroup->setTitle(QStringLiteral("Pfad für Protokolldatei"));
    EdDestination->setEnabled(cb_WriteLog->isChecked());
}

void TOffeneBuchungenForm::HidePathGroup()
{
    fPathGroup->hide();
}

void TOffeneBuchungenForm::SetUsePrinting(bool pValue)
{
    fUsePrinting = pValue;
    SetAllowDebits(false);
    // As in SetSendHBCI, the path edit follows the log box. Printing also forbids debits and hides
    // the kind choice.
    EdDestination->setVisible(!cb_WriteLog->isHidden());
    fKindGroup->setVisible(false);
}

bool TOffeneBuchungenForm::AllowDebits() const
{
    // Debits count as allowed exactly while their button is enabled.
    return buchunglastschrift->isEnabled();
}

void TOffeneBuchungenForm::SetAllowDebits(bool pValue)
{
    buchunglastschrift->setEnabled(pValue);
}

QString TOffeneBuchungenForm::PathText() const
{
    return EdDestination->Path();
}

void TOffeneBuchungenForm::SetPathText(const QString& pValue)
{
    // In send mode the name part is not kept, since the path only names the log's folder.
    if (!fSendHBCI)
        fFileName = NamePart(pValue);
    fFolder = FolderPart(pValue);
    // Out of folder mode for the moment, so a file path is taken as it is and not normalised.
    const QScopedValueRollback<bool> quiet(fNormalizingDestination, true);
    EdDestination->SetFolderMode(false);
    // SetPath fires OnChange, and with the flag set NormalizeDestination returns at once.
    EdDestination->SetPath(pValue);
    EdDestination->SetFolderMode(true);
}

bool TOffeneBuchungenForm::AsLastschriften() const
{
    return buchunglastschrift->isChecked();
}

bool TOffeneBuchungenForm::WriteLogFile() const
{
    return cb_WriteLog->isChecked();
}

void TOffeneBuchungenForm::SetWriteLogFile(bool pValue)
{
    cb_WriteLog->setChecked(pValue);
}

bool TOffeneBuchungenForm::SplitDebitFiles() const
{
    return SplitDebitFiles_CheckBox->isChecked();
}

void TOffeneBuchungenForm::SetSplitDebitFiles(bool pValue)
{
    SplitDebitFiles_CheckBox->setChecked(pValue);
}

bool TOffeneBuchungenForm::DisableBatchBooking() const
{
    return DisableBatchBooking_CheckBox->isChecked();
}

void TOffeneBuchungenForm::SetDisableBatchBooking(bool pValue)
{
    DisableBatchBooking_CheckBox->setChecked(pValue);
}

QString TOffeneBuchungenForm::PaymentInformationID() const
{
    return PaymentInformationID_Edit->text();
}

void TOffeneBuchungenForm::SetScope(TScope pScope, const QDate& pUntil)
{
    switch (pScope)
    {
    case scAll:
        rdb_offeneall->setChecked(true);
        break;
    case scUntilToday:
        rdb_offeneheute->setChecked(true);
        break;
    case scUntilDate:
        // An invalid date keeps the edit's current date.
        if (pUntil.isValid())
            OffeneDate->setDate(pUntil);
        rdb_AllTransactionsuntildate->setChecked(true);
        break;
    }
    // setChecked emits no clicked, so the filter is rebuilt here.
    ScopeClicked();
}

void TOffeneBuchungenForm::SetBookingKindDebit(bool pDebit)
{
    (pDebit ? buchunglastschrift : buchungueberweisung)->setChecked(true);
}

QString TOffeneBuchungenForm::CountText() const
{
    return lab_offeneanzahl->text();
}

QString TOffeneBuchungenForm::SumText() const
{
    return lab_offenesum->text();
}

QString TOffeneBuchungenForm::ExecutionDateText() const
{
    return lab_filedate->text();
}

bool TOffeneBuchungenForm::OkEnabled() const
{
    return btn_ok->isEnabled();
}

void TOffeneBuchungenForm::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    // The setup below runs for the first show only.
    if (fShown)
        return;
    fShown = true;
    setWindowTitle(windowTitle() + QStringLiteral(" (Konto: ") + fAccountName +
                   QStringLiteral(")"));
    // Runs before the filter and the count are built, so both see the moved dates.
    CorrectInvalidExecutionDates();
    // fShowAllBuchungen, which done keeps from an accepted run, picks between all and until today.
    // These calls emit no clicked, so the filter is built further down.
    rdb_offeneall->setChecked(fShowAllBuchungen);
    rdb_offeneheute->setChecked(!fShowAllBuchungen);
    OffeneDate->setEnabled(false);
    OffeneDate->setDate(Today());
    SplitDebitFiles_CheckBox->setVisible(fUseSEPA && !fSendHBCI);

    // The label's debit kind comes from the account's debit type value and the export format;
    // other values keep the plain label.
    const qint8 debitType = static_cast<qint8>(DebitType());
    QString debitKind;
    switch (debitType)
    {
    case 0:
        debitKind = fUseSEPA ? QStringLiteral("SEPA Basislastschrift")
                             : QStringLiteral("Einzugsermächtigung");
        break;
    case 3:
        debitKind = fUseSEPA ? QStringLiteral("SEPA Firmenlastschrift")
                             : QStringLiteral("Abbuchungsauftrag");
        break;
    case 1:
    case 2:
    case 4:
        debitKind = fUseSEPA ? QStringLiteral("SEPA Basislastschrift")
                             : QStringLiteral("Abbuchungsauftrag");
        break;
    default:
        break;
    }
    if (!debitKind.isEmpty())
        buchunglastschrift->setText(QStringLiteral("Lastschrift (%1)").arg(debitKind));

    // Checking the debit button runs BookingKindClicked, which builds the filter and sets this
    // flag when ValidateBookingKind accepts. The filter is built below only if that did not
    // happen.
    fBuildFilterWasAlreadyCalledInBuchungUeberweisungLastschriftClick = false;
    if (buchunglastschrift->isEnabled() && fShowDebits)
        buchunglastschrift->setChecked(true);
    // Splitting into files applies to debits only.
    SplitDebitFiles_CheckBox->setEnabled(buchunglastschrift->isChecked());
    if (!fBuildFilterWasAlreadyCalledInBuchungUeberweisungLastschriftClick)
        BuildFilter();

    // The warning's road follows the output: the paper form when printing, otherwise SEPA or DTA.
    WarnAboutPurposeLines(fUsePrinting ? TPurposeLinesWarning::prPaperForm
                          : fUseSEPA   ? TPurposeLinesWarning::prSEPA
                                       : TPurposeLinesWarning::prDTA);

    // Bound only now, after corrections and filter, so the grid first shows the final rows.
    fDataSet->First();
    fGrid->SetDataSet(fDataSet.get());
    fGrid->SetHighlighting(TXDBGrid::ghColored,
                           fUsePrinting && TGlobalOptions::GetInstance()->DruckLeereBetraege());
    ShowPurposeColumns();
    fGrid->SetColumnVisible(QStringLiteral("SEPAMandateReference"), AllowDebits() && fUseSEPA);
    SetExecutionDateHint();
    // A narrower scope that shows nothing falls back to all open bookings.
    if (fDataSet->IsEmpty() && !rdb_offeneall->isChecked())
        SetScope(scAll);
    const auto account = Account();
    if (account && account->GetPAINVersion() == 3)
        SplitDebitFiles_CheckBox->setText(QStringLiteral(
            "Eine Datei je Sammler erstellen (Einzel- und Folgelastschriften aufteilen)"));
}

void TOffeneBuchungenForm::SetExecutionDateHint()
{
    // A DTAUS file carries one date for all its bookings, where a SEPA file has a block per date.
    if (!fUseSEPA)
    {
        lab_executionDateHint->setText(
            QStringLiteral("Hinweis: Eine DTAUS-Datei trägt ein einziges Datum, das früheste ihrer "
                           "Buchungen; ein Datum bis heute wird sofort ausgeführt.\nBuchungen mit "
                           "späterem Datum bleiben für eine weitere Datei offen."));
        return;
    }
    // The SEPA text depends on the kind, so a switch of kind sets it again.
    lab_executionDateHint->setText(
        AsLastschriften()
            ? QStringLiteral("Hinweis: Jede Lastschrift wird zu ihrem eigenen Datum eingezogen, "
                             "je Datum ein Sammler.\nBuchungen jenseits des Einlieferungsfensters "
                             "bleiben für später offen.")
            : QStringLiteral("Hinweis: Jede Überweisung wird zu ihrem eigenen Datum ausgeführt, "
                             "je Datum ein Sammler.\nEin Datum bis heute wird sofort ausgeführt; "
                             "spätere Buchungen jenseits des Fensters bleiben offen."));
}

void TOffeneBuchungenForm::ScopeClicked()
{
    OffeneDate->setEnabled(rdb_AllTransactionsuntildate->isChecked());
    BuildFilter();
}

void TOffeneBuchungenForm::BuildFilter()
{
    const bool debit = buchunglastschrift->isChecked();
    // The limit is exclusive: "until today" takes every booking dated today.
    QDate limit;
    // A chosen day D gives the limit D+1, so bookings of D pass and those of D+1 do not. Under
    // "all" the limit stays invalid and only the kind filters.
    if (rdb_offeneheute->isChecked())
        limit = Today().addDays(1);
    else if (rdb_AllTransactionsuntildate->isChecked())
        limit = OffeneDate->date().addDays(1);

    // The closure copies kind and limit, so it still holds when done or
    // CorrectInvalidExecutionDates reapply it from fCurrentFilter.
    fCurrentFilter = [debit, limit](const TRecordSet& pSet) {
        const int kindField = pSet.FieldIndex(QStringLiteral("Lastschrift"));
        const int dateField = pSet.FieldIndex(QStringLiteral("Datum"));
        // The value 1 in Lastschrift marks a debit; any other value is a transfer.
        const bool isDebit = pSet.Value(kindField).toLongLong() == 1;
        if (isDebit != debit)
            return false;
        if (!limit.isValid())
            return true;
        const QVariant value = pSet.Value(dateField);
        const QDate date =
            value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime
                ? value.toDate()
                : QDate::fromString(value.toString().left(10), Qt::ISODate);
        // A row whose date cannot be read drops out of any dated scope but shows under all.
        return date.isValid() && date < limit;
    };
    fDataSet->SetFilter(fCurrentFilter);

    // OK needs at least one shown row; rows the count will hold back still count here.
    btn_ok->setEnabled(fDataSet->RecordCount() > 0);
    StartCount();
    // Printing carries no execution date, so that label is left alone.
    if (!fUsePrinting)
        UpdateExecutionDateLabel();
}

void TOffeneBuchungenForm::StartCount()
{
    // A count still running for the former filter is dropped: its timer stops, and the new TCount
    // replaces it.
    fCountTimer->stop();
    fCount = std::make_unique<TCount>();
    TCount& count = *fCount;
    const int rows = fDataSet->RecordCount();
    const int dateField = fDataSet->FieldIndex(QStringLiteral("Datum"));
    const int amountField = fDataSet->FieldIndex(QStringLiteral("Betrag"));
    // Every row starts as written; only the date checks below and the fault checks in CountPiece
    // change that.
    count.States.assign(std::size_t(rows), TCount::csWritten);
    count.Dates.resize(std::size_t(rows));
    count.Amounts.resize(std::size_t(rows));
    // A print takes every booking shown; an export holds back what it cannot send yet.
    const auto account = fUsePrinting ? nullptr : Account();
    // The bank's window: a row dated after today plus the account's maximum days is not due. With
    // a window of 10 days, a row dated eleven days ahead waits.
    const QDate latest =
        account ? Today().addDays(account->GetMaximumExecutionDateMeasuredInDays()) : QDate();
    const QDate firstRead = TOpenBookingChanges::FirstReadableExecutionDay();
    for (int row = 0; row < rows; ++row)
    {
        const QDate date =
            dateField >= 0 ? DateOfValue(fDataSet->RowValue(row, dateField)) : QDate();
        count.Dates[row] = date;
        count.Amounts[row] = Currency::FromRaw(fDataSet->RowValue(row, amountField).toLongLong());
        // Without an account, as when printing, rows get date and amount but no date class.
        if (!account)
            continue;
        // A date before the first readable execution day is taken as unreadable, like an invalid
        // one.
        if (!date.isValid() || date < firstRead)
            count.States[row] = TCount::csUnreadDate;
        else if (date > latest)
            count.States[row] = TCount::csNotDue;
    }
    // With Next at the end, CountPiece skips the fault checks, so a print counts every shown row.
    if (!account)
        count.Next = rows;
    // A short list is counted before the dialog shows it.
    CountPiece();
}

void TOffeneBuchungenForm::CountPiece()
{
    // No count started yet: nothing to do.
    if (!fCount)
        return;
    TCount& count = *fCount;
    const int rows = int(count.States.size());
    // At most 500 rows per call: 1200 rows take three calls, covering rows 0-499, 500-999 and
    // 1000-1199.
    const int end = std::min(rows, count.Next + cCountPiece);
    // Faulty as the list marks it: also a date the user chose not to correct when the dialog
    // opened, which the export leaves open.
    for (; count.Next < end; ++count.Next)
        if (count.States[count.Next] == TCount::csWritten &&
            TXDBGridHelper::IsFaultyRow(*fDataSet, count.Next, false))
            count.States[count.Next] = TCount::csFaulty;
    // Not finished: the label shows the total being checked, and the timer runs the next piece
    // after pending events.
    if (count.Next < rows)
    {
        lab_offeneanzahl->setText(
            QStringLiteral("Anzahl der Buchungen: %1 (wird geprüft …)").arg(rows));
        fCountTimer->start(0);
        return;
    }
    // A DTAUS file carries one date: transfers due after the earliest that it holds wait for a
    // later file.
    if (!fUseSEPA && !fUsePrinting && !AsLastschriften())
    {
        // The file's day is the earliest written date, though never before today. Written rows of
        // days T+2 and T+5 give T+2, and the T+5 row becomes not due.
        QDate fileDay;
        for (int row = 0; row < rows; ++row)
            if (count.States[row] == TCount::csWritten &&
                (!fileDay.isValid() || count.Dates[row] < fileDay))
                fileDay = count.Dates[row];
        fileDay = std::max(fileDay, Today());
        for (int row = 0; row < rows; ++row)
            if (count.States[row] == TCount::csWritten && count.Dates[row] > fileDay)
                count.States[row] = TCount::csNotDue;
    }
    // Set only after the DTAUS step, so CountChecked reports final classes.
    count.Done = true;
    ShowCount();
}

void TOffeneBuchungenForm::ShowCount()
{
    const TCount& count = *fCount;
    int written = 0;
    // One counter per TState, indexed directly by the state's value.
    int held[4] = {};
    Currency sum;
    for (std::size_t row = 0; row < count.States.size(); ++row)
    {
        ++held[count.States[row]];
        if (count.States[row] != TCount::csWritten)
            continue;
        ++written;
        // Only written rows make up the count and the sum.
        sum = sum + count.Amounts[row];
    }
    lab_offeneanzahl->setText(QStringLiteral("Anzahl der Buchungen: ") + QString::number(written));
    lab_offenesum->setText(QStringLiteral("Summe: ") + FormatCurr(QStringLiteral("#,0.00"), sum) +
                           QStringLiteral(" €"));
    const int heldTotal = int(count.States.size()) - written;
    // Nothing held back: the note of an earlier count is cleared and hidden.
    if (heldTotal == 0)
    {
        lab_heldback->clear();
        lab_heldback->hide();
        return;
    }
    QStringList why;
    if (held[TCount::csFaulty] > 0)
        why << QStringLiteral("%1 fehlerhaft").arg(held[TCount::csFaulty]);
    if (held[TCount::csNotDue] > 0)
        why << QStringLiteral("%1 noch nicht fällig").arg(held[TCount::csNotDue]);
    if (held[TCount::csUnreadDate] > 0)
        why << QStringLiteral("%1 mit unlesbarem Ausführungsdatum").arg(held[TCount::csUnreadDate]);
    const QString verb = fSendHBCI ? QStringLiteral("übertragen") : QStringLiteral("exportiert");
    // One faulty and two not due rows give "3 weitere Buchungen bleiben offen und werden nicht
    // exportiert: 1 fehlerhaft, 2 noch nicht fällig."
    lab_heldback->setText(
        (heldTotal == 1
             ? QStringLiteral("1 weitere Buchung bleibt offen und wird nicht %1: ").arg(verb)
             : QStringLiteral("%1 weitere Buchungen bleiben offen und werden nicht %2: ")
                   .arg(heldTotal)
                   .arg(verb)) +
        why.join(QStringLiteral(", ")) + u'.');
    lab_heldback->show();
}

QString TOffeneBuchungenForm::HeldBackText() const
{
    return lab_heldback->text();
}

bool TOffeneBuchungenForm::CountChecked() const
{
    // Also false while no count exists or one is still running.
    return fCount && fCount->Done;
}

void TOffeneBuchungenForm::UpdateExecutionDateLabel()
{
    // The dates the bank gets, as the export gives them: each booking its own, a transfer due
    // already at once (today), and those beyond the bank's window of days ahead held back.
    const auto account = Account();
    const bool debits = AsLastschriften();
    const QDate today = Today();
    // Without an account the window is zero days, but rows are held back only when there is an
    // account.
    const int days = account ? account->GetMaximumExecutionDateMeasuredInDays() : 0;
    const QDate latest = today.addDays(days);
    const int dateField = fDataSet->FieldIndex(QStringLiteral("Datum"));
    QDate first;
    QDate last;
    QDate earliestHeld;
    int held = 0;
    for (int row = 0; dateField >= 0 && row < fDataSet->RecordCount(); ++row)
    {
        const QVariant value = fDataSet->RowValue(row, dateField);
        QDate date = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime
                         ? value.toDate()
                         : QDate::fromString(value.toString().left(10), Qt::ISODate);
        // A booking whose date could not be read is not sent at all.
        if (!date.isValid() || date < TOpenBookingChanges::FirstReadableExecutionDay())
            continue;
        // Beyond the window, the row is counted and its date kept for the warning, and it does not
        // enter the date range.
        if (account && date > latest)
        {
            ++held;
            if (!earliestHeld.isValid() || date < earliestHeld)
                earliestHeld = date;
            continue;
        }
        // A transfer dated in the past goes at once, so today stands for its date; a debit keeps
        // its own.
        if (!debits && date < today)
            date = today;
        if (!first.isValid() || date < first)
            first = date;
        if (!last.isValid() || date > last)
            last = date;
    }
    // The warning is a modal message, shown on each rebuild of the filter that holds rows back.
    if (held > 0)
        TDialog::Show(TExportFileManager::HeldBackText(held, earliestHeld, latest, days) +
                          QStringLiteral("\r\n\r\nWenn Ihre Bank dies zulässt, können Sie ein "
                                         "größeres Einlieferungsfenster in den Einstellungen "
                                         "unter \"Erweitert\" im Abschnitt \"Bankspezifische "
                                         "Einstellungen\" festlegen."),
                      dtWarning, {dbOk}, drOk);
    // No sendable row: the label shows today alone.
    if (!first.isValid())
        first = last = today;
    // One day shows a single date; several days show the first and the last.
    lab_filedate->setText(first == last ? QStringLiteral("Ausführungsdatum: %1").arg(DateText(first))
                                        : QStringLiteral("Ausführungsdatum: %1 bis %2")
                                              .arg(DateText(first), DateText(last)));
}

void TOffeneBuchungenForm::BookingKindClicked()
{
    // Set while the code itself switches back to transfers, so that switch neither validates nor
    // builds the filter here.
    if (fBlockBookingRadioButtons)
        return;
    if (ValidateBookingKind())
    {
        SetExecutionDateHint();
        BuildFilter();
        // Tells showEvent that the filter is built, so it does not build it twice.
        fBuildFilterWasAlreadyCalledInBuchungUeberweisungLastschriftClick = true;
    }
    SplitDebitFiles_CheckBox->setEnabled(buchunglastschrift->isChecked());
    // The same fallback as at the first show: a narrower scope that shows nothing becomes all.
    if (fDataSet->IsEmpty() && !rdb_offeneall->isChecked())
        SetScope(scAll);
}

bool TOffeneBuchungenForm::ValidateBookingKind()
{
    // Transfers need no check.
    if (!buchunglastschrift->isChecked())
        return true;
    const bool sepaAccount = IsSEPAAccount();
    bool misconfigured = false;
    // Misconfigured means debits off, a SEPA export on a non-SEPA account, or a DTA export on a
    // SEPA account. Only the last case sets an exit code.
    if (DebitsOff())
        misconfigured = true;
    else if (fUseSEPA && !sepaAccount)
        misconfigured = true;
    else if (!fUseSEPA && sepaAccount)
    {
        misconfigured = true;
        TExitCode::Set(404);
    }
    if (!misconfigured)
        return true;
    ShowAccountMisconfiguredMessage(false);
    // The message may have rejected the form. The switch back to transfers happens only if it was
    // not rejected or it is still visible.
    if (result() != QDialog::Rejected || isVisible())
    {
        fBlockBookingRadioButtons = true;
        buchungueberweisung->setChecked(true);
        fBlockBookingRadioButtons = false;
        SetExecutionDateHint();
        BuildFilter();
    }
    return false;
}

bool TOffeneBuchungenForm::ShowAccountMisconfiguredMessage(bool pCalledFromMain)
{
    // A call from the main program sets the flag. The next call from the form then returns true at
    // once and clears it instead of showing the message a second time.
    if (pCalledFromMain)
        fShowAccountMisconfiguredMessageCalledFromMain = true;
    else if (fShowAccountMisconfiguredMessageCalledFromMain)
    {
        fShowAccountMisconfiguredMessageCalledFromMain = false;
        return true;
    }

    const bool sepaAccount = IsSEPAAccount();
    const bool debitsOff = DebitsOff();
    QString text;
    // The text follows the case: SEPA wanted on a DTA account, debits off, or DTA wanted on a SEPA
    // account. Any other case leaves it empty.
    if (fUseSEPA && !sepaAccount)
        text = QStringLiteral("Sie möchten Lastschriften im SEPA-Format exportieren, aber Ihr "
                              "Konto ist für DTA konfiguriert. Bitte ändern Sie die "
                              "Einstellungen.");
    else if (!sepaAccount || fUseSEPA)
    {
        if (debitsOff)
        {
            text = QStringLiteral("Lastschriften sind in den Einstellungen deaktiviert. Sie "
                                  "können Lastschriften in den Einstellungen unter "
                                  "\"Lastschriften\" aktivieren.");
            if (sepaAccount && fUseSEPA)
                text += QStringLiteral(
                    "\r\n\r\nKontrollieren Sie bitte nach dem Aktivieren von Lastschriften Ihre "
                    "Lastschriften in der Liste \"Aktuelle Buchungen\".\r\nSie können die "
                    "Funktion \"Alle automatisch korrigieren\" im Reiter \"Aktuelle Buchungen\" "
                    "nutzen, um fehlende SEPA-Lastschriftmandate zu erzeugen. Die "
                    "Mandatsreferenzen werden dabei automatisch generiert.\r\nFalls Sie "
                    "anschließend noch die Mandatsart ändern möchten, können Sie dies für alle "
                    "Buchungen gleichzeitig tun, indem Sie im Reiter \"Aktuelle Buchungen\" die "
                    "Schaltflächen \"Alle auswählen\" und \"Mandatsart ändern\" anklicken.");
        }
    }
    else
    {
        text = QStringLiteral("Sie möchten Lastschriften im DTA-Format exportieren, aber Ihr "
                              "Konto ist für SEPA konfiguriert. Bitte ändern Sie die "
                              "Einstellungen.");
        TExitCode::Set(404);
    }

    // Transfers can still go when debits are merely switched off.
    const bool transfersAvailable = TAccountBookings(fConnection, fAccountName).OpenCount(false) > 0;
    // The first button is the default. Only Abbrechen with debits off and transfers open keeps the
    // dialog, switched to transfers; every other answer ends it.
    const TModalResult answer = TDialog::ShowTaskDialog(
        text, QStringLiteral("Fehlerhafte Einstellungen"), QApplication::applicationName(),
        diWarning, {}, {QStringLiteral("Einstellungen öffnen"), QStringLiteral("Abbrechen")},
        {QStringLiteral("Öffnet die Einstellungen und bricht den Export ab."),
         debitsOff && transfersAvailable
             ? QStringLiteral("Bricht den Export von Lastschriften ab. Überweisungen können "
                              "exportiert werden.")
             : QStringLiteral("Bricht den Export ab.")},
        mrFirstCustomButton);
    // The settings dialog is not part of the program yet; opening it ends the export as its
    // closing would.
    if (answer != mrFirstCustomButton && debitsOff && transfersAvailable)
    {
        fBlockBookingRadioButtons = true;
        buchungueberweisung->setChecked(true);
        fBlockBookingRadioButtons = false;
        return true;
    }
    // The form is rejected only when it is already shown.
    fCancelledByMessage = true;
    if (isVisible())
        reject();
    return false;
}

void TOffeneBuchungenForm::WarnAboutPurposeLines(TPurposeLinesWarning::TRoad pRoad)
{
    // Nothing to warn about when the road carries all fourteen lines.
    const int lines = TPurposeLinesWarning::Lines(pRoad);
    if (lines >= cPurposeLines)
        return;
    const int used = fDataSet->FieldIndex(QStringLiteral("PurposeLinesUsed"));
    // The first row using more lines than the road carries shows the warning once and ends the
    // search.
    for (int row = 0; row < fDataSet->RecordCount(); ++row)
        if (fDataSet->RowValue(row, used).toInt() > lines)
        {
            TPurposeLinesWarning::Show(pRoad);
            return;
        }
}

void TOffeneBuchungenForm::NormalizeDestination()
{
    // Re-entry guard: SetPath below fires OnChange, which would call this again.
    if (fNormalizingDestination)
        return;
    const QScopedValueRollback<bool> quiet(fNormalizingDestination, true);
    const QString path = EdDestination->Path().trimmed();
    QString combined;
    // An existing folder keeps the current file name after it. Any other text is split into folder
    // and name.
    if (!path.isEmpty() && DirectoryExists(path))
    {
        fFolder = WithDelimiter(path);
        combined = fFolder + fFileName;
    }
    else
    {
        fFolder = FolderPart(path);
        fFileName = NamePart(path);
        combined = fFolder + fFileName;
    }
    if (!combined.isEmpty())
        combined = TPath::GetValidFilePath(combined);
    fFolder = FolderPart(combined);
    fFileName = NamePart(combined);
    EdDestination->SetPath(combined);
}

void TOffeneBuchungenForm::DestinationChanged()
{
    if (!fDestinationKeyHeld)
        NormalizeDestination();
}

void TOffeneBuchungenForm::PaymentInformationIDChanged(const QString& pText)
{
    // The SEPA document cleans the raw text to the allowed characters. The edit is rewritten only
    // when the result differs by more than letter case, as when a character was removed.
    fSmartSEPADocument->FillRawData(pText);
    const QString cleaned = fSmartSEPADocument->GetPaymentInformationID();
    if (cleaned.compare(pText, Qt::CaseInsensitive) != 0)
    {
        PaymentInformationID_Edit->setText(cleaned);
        PaymentInformationID_Edit->setCursorPosition(int(cleaned.size()));
    }
}

void TOffeneBuchungenForm::done(int pResult)
{
    // A running count is stopped, since the set is about to be reselected.
    fCountTimer->stop();
    // The destination is normalised unless a send hides the path edit.
    if (!fSendHBCI || !EdDestination->isHidden())
        NormalizeDestination();
    if (pResult == QDialog::Accepted)
        fShowAllBuchungen = rdb_offeneall->isChecked();
    // The filter stays, so the caller gets exactly the chosen bookings, ordered by id; the
    // caller walks them all, so they are read whole.
    fGrid->SetDataSet(nullptr);
    // Copied before the set is closed and reselected, then applied to the new rows.
    const TRecordSet::TFilter filter = fDataSet->Filtered() ? fCurrentFilter : nullptr;
    fDataSet->Close();
    // All rows are read at once, since the caller walks every booking.
    fDataSet->SetRowsOnDemand(false);
    // Bookings of 0 are shown but only exported when the options say so.
    TAccountBookings(fConnection, fAccountName)
        .SelectOpenWithMandatesForExport(*fDataSet,
                                         TGlobalOptions::GetInstance()->DruckLeereBetraege());
    fDataSet->Open();
    if (filter)
        fDataSet->SetFilter(filter);
    TQUORForm::done(pResult);
}

void TOffeneBuchungenForm::SortByColumn(int pLogicalIndex)
{
    const QStringList fields = fDataSet->FieldNames();
    // The header's logical index is taken as the set's field index; indexes outside the fields are
    // ignored.
    if (pLogicalIndex < 0 || pLogicalIndex >= fields.size())
        return;
    // The mandate's own two columns are no columns of the bookings and do not order them.
    const QString field = fields[pLogicalIndex];
    if (field.compare(QStringLiteral("Multi"), Qt::CaseInsensitive) == 0 ||
        field.compare(QStringLiteral("Frst_Date"), Qt::CaseInsensitive) == 0)
        return;
    // Kept so that OpenForDisplay orders a reopened set the same way.
    fSortField = field;
    // The rows held are put in the column's order, the filter's choice kept; reading them again
    // in that order would cost as much as opening the dialog.
    fDataSet->SortRows(pLogicalIndex);
    fDataSet->First();
    // The count walks the rows by position: one not finished starts again in the new order.
    if (!CountChecked())
        StartCount();
}

void TOffeneBuchungenForm::CorrectInvalidExecutionDates()
{
    const auto account = Account();
    // Without an account there are no rules to correct by.
    if (!account)
        return;
    auto settings = std::make_shared<TBookingSettings>();
    settings->SetExecutionDateAutoCorrection(true);
    settings->SetExecutionDateDeadline(account->GetExecutionDateDeadline());
    settings->SetExecutionDateOffset(account->GetExecutionDateOffset());
    // Mandates are ignored: only the date rule is wanted of the processor.
    settings->SetMandateHandling(mhIgnore);

    // The groups whose execution dates follow one rule: transfers, and debits by how their
    // mandate is used (one-off, recurring not used yet, recurring used). Debits without a stored
    // mandate of the creditor belong to no group.
    enum TGroup : quint8
    {
        grTransfer,
        grOneOff,
        grFirst,
        grRecurring,
        grNone
    };
    const bool sepa = account->GetConvertToIBAN();
    const int kindField = fDataSet->FieldIndex(QStringLiteral("Lastschrift"));
    const int multiField = fDataSet->FieldIndex(QStringLiteral("Multi"));
    const int firstField = fDataSet->FieldIndex(QStringLiteral("Frst_Date"));
    const int dateField = fDataSet->FieldIndex(QStringLiteral("Datum"));
    const int idField = fDataSet->FieldIndex(QStringLiteral("ID"));
    // Anything but a debit is a transfer, and a debit on a DTA account is one-off. A SEPA debit
    // without a mandate (Multi null) joins no group, and Multi false is one-off. A recurring one
    // counts as first when its first-use date is unreadable or in 1899, and as recurring
    // otherwise.
    const auto groupOf = [&](int pRow) {
        if (fDataSet->RowValue(pRow, kindField).toLongLong() != 1)
            return grTransfer;
        if (!sepa)
            return grOneOff;
        const QVariant multi = fDataSet->RowValue(pRow, multiField);
        if (multi.isNull())
            return grNone;
        if (!multi.toBool())
            return grOneOff;
        const QDate first = QDate::fromString(
            fDataSet->RowValue(pRow, firstField).toString().left(10), Qt::ISODate);
        return !first.isValid() || first.year() == 1899 ? grFirst : grRecurring;
    };
    // The correction looks at every row, so the filter is lifted here and put back at the end.
    const TRecordSet::TFilter filter = fDataSet->Filtered() ? fCurrentFilter : nullptr;
    fDataSet->ClearFilter();
    // Each row's group and date, found once: the groups below walk every row several times. A
    // long list holds few distinct dates, so a date text like the row before's is not read again.
    const int rows = fDataSet->RecordCount();
    std::vector<TGroup> groups(rows);
    std::vector<QDate> dates(rows);
    QString dateText;
    QDate date;
    for (int row = 0; row < rows; ++row)
    {
        groups[row] = groupOf(row);
        const QString text = fDataSet->RowValue(row, dateField).toString();
        if (row == 0 || text != dateText)
        {
            dateText = text;
            date = QDate::fromString(text.left(10), Qt::ISODate);
        }
        dates[row] = date;
    }
    // A date that could not be read is no date the booking may be moved from: it stays faulty,
    // and unwritten, until the user types one.
    const QDate firstRead = TOpenBookingChanges::FirstReadableExecutionDay();
    int unread = 0;
    for (int row = 0; row < rows; ++row)
        if (dates[row].isValid() && dates[row] < firstRead)
        {
            // Such rows leave every group, so no earliest date and no move comes from them.
            groups[row] = grNone;
            ++unread;
        }
    const QString unreadText =
        unread == 0 ? QString()
        : unread == 1
            ? QStringLiteral("1 Buchung hat ein Ausführungsdatum, das nicht gelesen werden konnte. "
                             "Sie wird nicht korrigiert und nicht exportiert, sondern bleibt in "
                             "\"Aktuelle Buchungen\", bis Sie dort ein Datum eintragen.")
            : QStringLiteral("%1 Buchungen haben ein Ausführungsdatum, das nicht gelesen werden "
                             "konnte. Sie werden nicht korrigiert und nicht exportiert, sondern "
                             "bleiben in \"Aktuelle Buchungen\", bis Sie dort ein Datum "
                             "eintragen.")
                  .arg(unread);
    bool asked = false;
    bool correct = false;
    bool changed = false;
    // Each group on its own: its earliest row runs through the booking rules, and the valid date
    // they give becomes the lowest date any row of the group keeps.
    for (TGroup group : {grTransfer, grOneOff, grFirst, grRecurring})
    {
        int earliest = -1;
        // With transfers dated T-2, T and T+3 and a valid date of T+1, the first two move to T+1
        // and T+3 stays.
        for (int row = 0; row < rows; ++row)
            if (groups[row] == group && (earliest < 0 || dates[row] < dates[earliest]))
                earliest = row;
        if (earliest < 0)
            continue;
        auto processor = std::make_shared<TBookingProcessor>();
        processor->FillRawData(
            TBookingRowReader::GetBookingFromRow(*fDataSet, earliest, account, false), settings);
        processor->Process();
        // No output or no valid date: the group stays as it is.
        if (!processor->GetOutput())
            continue;
        const QDate valid = DateTimeToQDate(processor->GetOutput()->GetExecutionDate());
        if (!valid.isValid())
            continue;
        QList<qint64> late;
        for (int row = 0; row < rows; ++row)
            if (groups[row] == group && dates[row] < valid)
                late << fDataSet->RowValue(row, idField).toLongLong();
        if (late.isEmpty())
            continue;
        // Asked once; the answer holds for all later groups.
        if (!asked)
        {
            asked = true;
            correct =
                TDialog::ShowTaskDialog(
                    QStringLiteral("Der Ausführungstermin mindestens einer Buchung ist ungültig, "
                                   "da er in der Vergangenheit bzw. nicht weit genug in der "
                                   "Zukunft liegt. Bitte wählen Sie, was mit dieser und anderen "
                                   "ungültigen Buchungen geschehen soll.") +
                        (unread > 0 ? QStringLiteral("\r\n\r\n") + unreadText : QString()),
                    QStringLiteral("Ausführungstermin ungültig"), QApplication::applicationName(),
                    diQuestion, {},
                    {QStringLiteral("Ungültige Ausführungstermine auf den nächsten gültigen "
                                    "Termin korrigieren"),
                     QStringLiteral("Keine Änderungen vornehmen")},
                    {QStringLiteral("Setzt den Ausführungstermin aller Buchungen, deren Termin in "
                                    "der Vergangenheit oder nicht weit genug in der Zukunft "
                                    "liegt, auf den frühestmöglichen gültigen Termin."),
                     QStringLiteral("Es werden keine Änderungen an den ungültigen "
                                    "Ausführungsterminen vorgenommen. Die jeweiligen ungültigen "
                                    "Buchungen werden nicht exportiert, sondern verbleiben in "
                                    "\"Aktuelle Buchungen\". Gültige Buchungen können exportiert "
                                    "werden.")},
                    mrFirstCustomButton) == mrFirstCustomButton;
        }
        // Without correction the remaining groups are not looked at.
        if (!correct)
            break;
        // Moves the group's late rows to the valid date in the database.
        TOpenBookingChanges(fConnection).MoveExecutionDatesTo(late, valid);
        changed = true;
    }
    // The unreadable-date note shows on its own only when no question carried it.
    if (!asked && unread > 0)
        TDialog::Show(unreadText, dtWarning, TQuorDialogButtons{dbOk}, drOk);
    // Requeried so the set shows the moved dates before the filter is restored.
    if (changed)
        fDataSet->Requery();
    if (filter)
        fDataSet->SetFilter(filter);
}
