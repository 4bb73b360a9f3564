/*
 * Builds the batch-choice dialog in code and fills its list from the current account's bookings.
 * HasTransactions must run before the dialog shows, because it opens fFill, the set the list
 * reads. showEvent then fills the list, hiding the date controls in write-again mode. OK turns the
 * chosen row into a filter and opens fSelection with it. fEntries runs parallel to the list rows,
 * so a row index finds that row's date, kind and SEPA flag.
 */
#include "app/printing/TListeDruckAuswahlDlg.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The text is built once and serves both as a list row and as the prefix that
// btn_ldruckformokClick tests for, so the two always match.
const QString& AllOpen()
{
    static const QString text = QStringLiteral("Alle offenen Buchungen");
    return text;
}

// The account is read again on each call, so every query uses the account that is current at that
// moment.
QString Account()
{
    return TGlobalOptions::GetInstance()->KontoAktuell();
}
} // namespace

// Two sets share the connection: fFill lists the batches for the list, and fSelection receives the
// chosen bookings after OK.
TListeDruckAuswahlDlg::TListeDruckAuswahlDlg(const QSqlDatabase& pConnection, bool pOpenBookings,
                                             QWidget* pParent)
    : TQUORForm(pParent), fConnection(pConnection), fOpenBookings(pOpenBookings),
      fFill(std::make_unique<TRecordSet>(pConnection)),
      fSelection(std::make_unique<TRecordSet>(pConnection))
{
    setObjectName(QStringLiteral("ListeDruckAuswahlDlg"));
    setWindowTitle(QStringLiteral("Auswahl des Speichervorgangs"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Bitte wählen Sie einen Speichervorgang aus:"), this);
    layout->addWidget(Label1);
    lsb_listdruck = new QListWidget(this);
    lsb_listdruck->setObjectName(QStringLiteral("lsb_listdruck"));
    lsb_listdruck->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lsb_listdruck, 1);
    OnlyFirstPurposeCB = new QCheckBox(QStringLiteral("Nur ersten Verwendungszweck drucken"), this);
    layout->addWidget(OnlyFirstPurposeCB);

    auto* sentence = new QHBoxLayout;
    OpenBookingsFromOrTillDateFirstPart_Label = new QLabel(AllOpen(), this);
    OpenBookingsFrom_RadioButton = new QRadioButton(QStringLiteral("vom"), this);
    OpenBookingsFromOrTillDateSecondPart_Label = new QLabel(QStringLiteral("oder"), this);
    OpenBookingsTill_RadioButton = new QRadioButton(QStringLiteral("bis zum"), this);
    sentence->addWidget(OpenBookingsFromOrTillDateFirstPart_Label);
    sentence->addWidget(OpenBookingsFrom_RadioButton);
    sentence->addWidget(OpenBookingsFromOrTillDateSecondPart_Label);
    sentence->addWidget(OpenBookingsTill_RadioButton);
    sentence->addStretch();
    layout->addLayout(sentence);
    OpenBookingsFromOrTillDateThirdPart_Label =
        new QLabel(QStringLiteral("angegebenen Datum drucken"), this);
    layout->addWidget(OpenBookingsFromOrTillDateThirdPart_Label);
    // The button group makes the two radios exclusive. Clicking either one refills the list,
    // because the wording of the open-bookings rows depends on which is checked.
    auto* group = new QButtonGroup(this);
    group->addButton(OpenBookingsFrom_RadioButton);
    group->addButton(OpenBookingsTill_RadioButton);
    for (QRadioButton* button : {OpenBookingsFrom_RadioButton, OpenBookingsTill_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] { FillList(); });

    auto* buttons = new QDialogButtonBox(this);
    btn_ldruckformok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btn_ldruckformok->setDefault(true);
    btn_ldruckformabb =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(btn_ldruckformok, &QPushButton::clicked, this, [this] {
        // The selection is opened before accept, so it is already open when exec returns Accepted.
        btn_ldruckformokClick();
        accept();
    });
    connect(btn_ldruckformabb, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a row acts exactly like pressing OK.
    connect(lsb_listdruck, &QListWidget::itemDoubleClicked, btn_ldruckformok, &QPushButton::click);
    layout->addWidget(buttons);
    resize(340, 420);
}

TListeDruckAuswahlDlg::~TListeDruckAuswahlDlg() = default;

// The entries are read into fFill whether or not the count is zero; the return value depends only
// on the count.
bool TListeDruckAuswahlDlg::HasTransactions()
{
    const TAccountBookings bookings(fConnection, Account());
    const int count = bookings.ListableCount(fWriteAgainMode);
    bookings.SelectBatches(*fFill, fWriteAgainMode);
    fFill->Open();
    return count > 0;
}

void TListeDruckAuswahlDlg::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    if (fWriteAgainMode)
    {
        // In write-again mode the first-purpose box and the whole date sentence are hidden, and
        // the radios stay unchecked.
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 OnlyFirstPurposeCB, OpenBookingsFrom_RadioButton, OpenBookingsTill_RadioButton,
                 OpenBookingsFromOrTillDateFirstPart_Label,
                 OpenBookingsFromOrTillDateSecondPart_Label,
                 OpenBookingsFromOrTillDateThirdPart_Label})
            widget->hide();
        FillList();
        return;
    }
    // Outside write-again mode "vom" is checked before the first fill, so the open-bookings rows
    // read "vom".
    OpenBookingsFrom_RadioButton->setChecked(true);
    FillList();
}

void TListeDruckAuswahlDlg::FillList()
{
    lsb_listdruck->clear();
    // The list and fEntries are cleared together, so that their indices stay aligned.
    fEntries.clear();
    if (!fWriteAgainMode && fOpenBookings)
    {
        lsb_listdruck->addItem(AllOpen());
        // The empty TEntry keeps fEntries aligned with the list for the leading all-open row.
        fEntries << TEntry();
    }
    if (fFill->Active())
    {
        const bool from = OpenBookingsFrom_RadioButton->isChecked();
        for (fFill->First(); !fFill->Eof(); fFill->Next())
        {
            const QDateTime date = fFill->AsDateTime(QStringLiteral("Erstelldatum"));
            // An empty date of the former database.
            if (!date.isValid() || date.date().year() == 1899)
                continue;
            TEntry entry;
            entry.Date = date;
            entry.Kind = fFill->AsString(QStringLiteral("Ausfuehrungsart"));
            entry.SEPAFile =
                entry.Kind.compare(QLatin1String("SEPA-Datei"), Qt::CaseInsensitive) == 0;
            const QString dateText = DateTimeToStr(QDateTimeToDateTime(date));
            if (entry.Kind == QLatin1String("offen"))
                lsb_listdruck->addItem((from ? QStringLiteral("Alle offenen Buchungen vom %1")
                                             : QStringLiteral("Alle offenen Buchungen bis zum %1"))
                                           .arg(dateText));
            else
                lsb_listdruck->addItem(QStringLiteral("%1 (%2)").arg(dateText, entry.Kind));
            fEntries << entry;
        }
    }
    // With no rows the list, OK and the checkbox are disabled; otherwise the first row is
    // preselected so that OK always has a row.
    const bool empty = lsb_listdruck->count() == 0;
    lsb_listdruck->setEnabled(!empty);
    btn_ldruckformok->setEnabled(!empty);
    OnlyFirstPurposeCB->setEnabled(!empty);
    if (!empty)
        lsb_listdruck->setCurrentRow(0);
}

bool TListeDruckAuswahlDlg::GetIsSEPAFile() const
{
    const int index = lsb_listdruck->currentRow();
    // With no current row (-1) or an index past fEntries, the answer is false.
    return index >= 0 && index < fEntries.size() && fEntries[index].SEPAFile;
}

void TListeDruckAuswahlDlg::btn_ldruckformokClick()
{
    const int index = lsb_listdruck->currentRow();
    // Without a valid row nothing is opened, and fSelection stays as it was.
    if (index < 0 || index >= fEntries.size())
        return;
    const QString text = lsb_listdruck->item(index)->text();
    const TEntry& entry = fEntries[index];
    TAccountBookings::TBatchFilter filter;
    filter.OnlyFirstPurpose = OnlyFirstPurposeCB->isChecked();
    // The exact-match test must come first, because the plain all-open row also starts with the
    // AllOpen prefix. Prefix rows select the open bookings of one day or up to one day, according
    // to the radio; all other rows select one executed batch by kind and timestamp.
    if (text.compare(AllOpen(), Qt::CaseInsensitive) == 0)
        filter.Scope = TAccountBookings::TBatchFilter::bfAllOpen;
    else if (text.startsWith(AllOpen(), Qt::CaseInsensitive))
    {
        filter.Scope = OpenBookingsFrom_RadioButton->isChecked()
                           ? TAccountBookings::TBatchFilter::bfOpenOn
                           : TAccountBookings::TBatchFilter::bfOpenUntil;
        filter.Day = entry.Date.date();
    }
    else
    {
        filter.Scope = TAccountBookings::TBatchFilter::bfExecuted;
        // SEPA-file batches pass the fixed spelling, because entry.Kind was matched ignoring case
        // and may be written differently.
        filter.Kind = entry.SEPAFile ? QStringLiteral("SEPA-Datei") : entry.Kind;
        filter.Stamp = entry.Date;
    }
    TAccountBookings(fConnection, Account()).SelectBatchBookings(*fSelection, filter);
    fSelection->Open();
}
