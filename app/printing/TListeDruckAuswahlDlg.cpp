#include "app/printing/TListeDruckAuswahlDlg.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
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
const QString& AllOpen()
{
    static const QString text = QStringLiteral("Alle offenen Buchungen");
    return text;
}

QString Account()
{
    return TGlobalOptions::GetInstance()->KontoAktuell();
}

QString KindCondition(bool pWriteAgain)
{
    return pWriteAgain ? QStringLiteral("Ausfuehrungsart IN ('DTA-Datei')")
                       : QStringLiteral("Ausfuehrungsart NOT IN ('Benutzer', 'Vorlage')");
}
} // namespace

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
        btn_ldruckformokClick();
        accept();
    });
    connect(btn_ldruckformabb, &QPushButton::clicked, this, &QDialog::reject);
    connect(lsb_listdruck, &QListWidget::itemDoubleClicked, btn_ldruckformok, &QPushButton::click);
    layout->addWidget(buttons);
    resize(340, 420);
}

TListeDruckAuswahlDlg::~TListeDruckAuswahlDlg() = default;

bool TListeDruckAuswahlDlg::HasTransactions()
{
    const QString condition = KindCondition(fWriteAgainMode);
    const int count =
        TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE (KontoID = "
                                                  ":konto) AND ((%1) OR Ausfuehrungsart IS NULL)")
                                       .arg(condition),
                                   {{QStringLiteral("konto"), Account()}})
            .toInt();
    fFill->Close();
    if (fWriteAgainMode)
        fFill->SetCommandText(QStringLiteral("SELECT DISTINCT Erstelldatum, Ausfuehrungsart, "
                                             "Lastschrift FROM Buchungen WHERE (KontoID = :konto) "
                                             "AND (%1) ORDER BY Erstelldatum DESC")
                                  .arg(condition),
                              {{QStringLiteral("konto"), Account()}});
    else
        fFill->SetCommandText(
            QStringLiteral("SELECT DISTINCT Erstelldatum, Ausfuehrungsart, Lastschrift FROM "
                           "Buchungen WHERE (KontoID = :konto1) AND (Ausfuehrungsart NOT IN "
                           "('Benutzer', 'Vorlage', 'Unbekannt')) UNION SELECT DISTINCT Datum AS "
                           "Erstelldatum, 'offen' AS Ausfuehrungsart, Lastschrift FROM Buchungen "
                           "WHERE (Offen = 1) AND (KontoID = :konto2) ORDER BY Erstelldatum DESC"),
            {{QStringLiteral("konto1"), Account()}, {QStringLiteral("konto2"), Account()}});
    fFill->Open();
    return count > 0;
}

void TListeDruckAuswahlDlg::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    if (fWriteAgainMode)
    {
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 OnlyFirstPurposeCB, OpenBookingsFrom_RadioButton, OpenBookingsTill_RadioButton,
                 OpenBookingsFromOrTillDateFirstPart_Label,
                 OpenBookingsFromOrTillDateSecondPart_Label,
                 OpenBookingsFromOrTillDateThirdPart_Label})
            widget->hide();
        FillList();
        return;
    }
    OpenBookingsFrom_RadioButton->setChecked(true);
    FillList();
}

void TListeDruckAuswahlDlg::FillList()
{
    lsb_listdruck->clear();
    fEntries.clear();
    if (!fWriteAgainMode && fOpenBookings)
    {
        lsb_listdruck->addItem(AllOpen());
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
    return index >= 0 && index < fEntries.size() && fEntries[index].SEPAFile;
}

void TListeDruckAuswahlDlg::btn_ldruckformokClick()
{
    const int index = lsb_listdruck->currentRow();
    if (index < 0 || index >= fEntries.size())
        return;
    const QString text = lsb_listdruck->item(index)->text();
    const TEntry& entry = fEntries[index];
    QList<TRecordSet::TBinding> bindings{
        {QStringLiteral("printVerw1"), OnlyFirstPurposeCB->isChecked()},
        {QStringLiteral("konto"), Account()}};
    QString condition;
    bool open = true;
    if (text.compare(AllOpen(), Qt::CaseInsensitive) == 0)
    {}
    else if (text.startsWith(AllOpen(), Qt::CaseInsensitive))
    {
        // Dates are stored as ISO text, so the day is the text's first ten characters.
        condition = OpenBookingsFrom_RadioButton->isChecked()
                        ? QStringLiteral(" AND (substr(Datum, 1, 10) = :day)")
                        : QStringLiteral(" AND (substr(Datum, 1, 10) <= :day)");
        bindings << TRecordSet::TBinding{QStringLiteral("day"),
                                         entry.Date.date().toString(Qt::ISODate)};
    }
    else
    {
        open = false;
        static const QStringList kinds{
            QStringLiteral("SEPA-Datei"), QStringLiteral("DTA-Datei"), QStringLiteral("Ausdruck"),
            QStringLiteral("HBCI-Übertragung"), QStringLiteral("Benutzer")};
        const QString kind = entry.SEPAFile ? QStringLiteral("SEPA-Datei") : entry.Kind;
        if (kinds.contains(kind))
        {
            condition = QStringLiteral(" AND Ausfuehrungsart = :kind");
            bindings << TRecordSet::TBinding{QStringLiteral("kind"), kind};
        }
        condition += QStringLiteral(" AND (substr(Erstelldatum, 1, 19) = :stamp)");
        bindings << TRecordSet::TBinding{
            QStringLiteral("stamp"), entry.Date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    }
    bindings << TRecordSet::TBinding{QStringLiteral("offen"), open};
    fSelection->Close();
    fSelection->SetCommandText(
        QStringLiteral("SELECT :printVerw1 AS PrintVerw1, %1 FROM Buchungen WHERE (KontoID = "
                       ":konto) AND (Offen = :offen)%2 ORDER BY EmpfaengerName ASC")
            .arg(TDatamodBookings::GetBuchungsFields(), condition),
        bindings);
    fSelection->Open();
}
