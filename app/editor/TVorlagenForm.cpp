/*
 * The dialog lists the current account's templates in a grid over the bookings module's template
 * record set; the user picks one or several to turn into bookings, or deletes them. Each show runs
 * FormShow, which reopens the set, fits the purpose and mandate columns to the options, selects
 * the first row and empties the filter without firing it. Filter edits switch between
 * ShowAllTemplates and FilterTemplates, and both detach the grid from the set while they change
 * it. On accept, done stores the chosen IDs in fIDList for the caller to read through IDList.
 */
#include "app/editor/TVorlagenForm.h"

#include "app/grid/TXDBGrid.h"
#include "core/rtl/Currency.h"
#include "core/rtl/NumberText.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemplateStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The grid has one column per purpose line, Vwz1 to Vwz14; the same number is the upper bound when
// the options' purpose count is clamped.
constexpr int cPurposeLines = 14;

TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}
} // namespace

TVorlagenForm::TVorlagenForm(TDatamodBookings& pDatamod, QWidget* pParent)
    : QDialog(pParent), fDatamod(pDatamod)
{
    setObjectName(QStringLiteral("VorlagenForm"));
    setWindowTitle(QStringLiteral("Neue Buchung aus Vorlage erstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* account = new QHBoxLayout;
    account->addWidget(new QLabel(QStringLiteral("Konto:"), this));
    LaKontoName = new QLabel(this);
    LaKontoName->setObjectName(QStringLiteral("LaKontoName"));
    account->addWidget(LaKontoName, 1);
    lab_vorlganzahl = new QLabel(this);
    lab_vorlganzahl->setObjectName(QStringLiteral("lab_vorlganzahl"));
    account->addWidget(lab_vorlganzahl);
    layout->addLayout(account);
    layout->addWidget(new QLabel(QStringLiteral("Bitte wählen Sie eine Vorlage aus, aus der eine "
                                                "neue Überweisung oder Lastschrift erstellt werden "
                                                "soll:"),
                                 this));
    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    EdFilter = new QLineEdit(this);
    EdFilter->setObjectName(QStringLiteral("EdFilter"));
    EdFilter->setToolTip(QStringLiteral(
        "Begrenzt die Auswahl auf den eingegebenen Text bei Name und Verwendungszwecken"));
    EdFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(EdFilter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(EdFilter, 1);
    CBOnlyAccountData = new QCheckBox(QStringLiteral("Nur &Kontodaten übernehmen"), this);
    CBOnlyAccountData->setObjectName(QStringLiteral("CBOnlyAccountData"));
    CBOnlyAccountData->setToolTip(QStringLiteral("Nur Kontodaten der Vorlage übernehmen"));
    // Read from the options only here, at construction; FormShow leaves the box alone, so the
    // user's choice lasts over later shows of the same dialog.
    CBOnlyAccountData->setChecked(Options().VwzTerminRestore());
    filterRow->addWidget(CBOnlyAccountData);
    layout->addLayout(filterRow);

    dbg_vorlagen = new TXDBGrid(this);
    dbg_vorlagen->setObjectName(QStringLiteral("dbg_vorlagen"));
    dbg_vorlagen->setToolTip(QStringLiteral("Liste aller Vorlagen"));
    dbg_vorlagen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<TXDBGrid::TColumn> columns{
        {QStringLiteral("EmpfaengerName"), QStringLiteral("Name"), 170},
        {QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("Kontonr. / IBAN"), 200},
        {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("BLZ / BIC"), 110},
        {QStringLiteral("Betrag"), QStringLiteral("Betrag"), 80},
        {QStringLiteral("SEPAMandateReference"), QStringLiteral("Mandatsreferenz"), 140}};
    // All fourteen purpose columns are created; FormShow hides those past the options' purpose
    // count.
    for (int line = 1; line <= cPurposeLines; ++line)
        columns.append({QStringLiteral("Vwz%1").arg(line),
                        QStringLiteral("Verwendungszweck %1").arg(line), 150});
    dbg_vorlagen->SetColumns(columns);
    dbg_vorlagen->SetTitleSorting(true);
    // The amount field holds a raw Currency integer and is shown with thousands grouping and two
    // decimals.
    dbg_vorlagen->SetDisplayFormat(QStringLiteral("Betrag"), [](const QVariant& pValue) {
        return FormatCurr(QStringLiteral("#,0.00"), Currency::FromRaw(pValue.toLongLong()));
    });
    dbg_vorlagen->SetColumnAlignment(QStringLiteral("Betrag"), Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(dbg_vorlagen, 1);
    // A double click accepts only while a row is selected, because done reads the IDs from the
    // selection.
    connect(dbg_vorlagen, &QAbstractItemView::doubleClicked, this, [this] {
        if (SelectionCount() > 0)
            accept();
    });

    auto* buttons = new QDialogButtonBox(this);
    auto* create = buttons->addButton(QStringLiteral("Erstellen"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("ActionDummyErstellen"));
    create->setToolTip(QStringLiteral("Fügt die Daten als Buchung ein"));
    auto* remove = buttons->addButton(QStringLiteral("Löschen"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("ActionDelete"));
    remove->setToolTip(QStringLiteral("Löscht die ausgewählte(n) Vorlage(n)"));
    auto* all =
        buttons->addButton(QStringLiteral("Alle selektieren"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("ActionMarkAll"));
    all->setToolTip(QStringLiteral("Wählt alle Vorlagen aus"));
    buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Both the Erstellen button and a double click end in done with Accepted, where the IDs are
    // collected.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &TVorlagenForm::ActionDeleteExecute);
    connect(all, &QPushButton::clicked, this, &TVorlagenForm::SelectAll);
    // An empty filter reopens the whole set through ShowAllTemplates, which also drops the filter,
    // instead of applying a filter that matches everything.
    connect(EdFilter, &QLineEdit::textChanged, this, [this](const QString& pText) {
        if (pText.isEmpty())
            ShowAllTemplates();
        else
            FilterTemplates(pText);
    });
    resize(900, 480);
}

int TVorlagenForm::SelectionCount() const
{
    return int(dbg_vorlagen->SelectedRows().size());
}

bool TVorlagenForm::UseOnlyAccountData() const
{
    return CBOnlyAccountData->isChecked();
}

void TVorlagenForm::SetUseOnlyAccountData(bool pValue)
{
    CBOnlyAccountData->setChecked(pValue);
}

void TVorlagenForm::showEvent(QShowEvent* pEvent)
{
    // Runs on every show, so each opening reloads the templates and resets selection, filter and
    // IDs.
    FormShow();
    QDialog::showEvent(pEvent);
}

void TVorlagenForm::FormShow()
{
    ShowAllTemplates();
    LaKontoName->setText(Options().KontoAktuell());
    // The purpose count is clamped to 1..14: a setting of 0 shows one column, a setting of 20
    // shows all fourteen.
    const int shown = std::clamp(Options().AnzVwz(), 1, cPurposeLines);
    for (int line = 1; line <= cPurposeLines; ++line)
        dbg_vorlagen->SetColumnVisible(QStringLiteral("Vwz%1").arg(line), line <= shown);
    bool convert = false;
    // If reading the account's IBAN setting throws, it counts as false and the mandate column
    // stays hidden.
    try
    {
        convert = TCurrentAccount::GetInstance()->GetConvertToIBAN();
    }
    catch (const std::exception&)
    {}
    // The mandate reference column shows only when templates keep mandate references and the
    // account converts to IBAN.
    dbg_vorlagen->SetColumnVisible(QStringLiteral("SEPAMandateReference"),
                                   Options().SaveAndLoadTemplatesWithMandateReference() && convert);
    RestoreSelection(0);
    // Cleared so that IDs from an earlier close are not handed out again.
    fIDList.clear();
    // Blocks textChanged while clearing, so the set just opened by ShowAllTemplates is not
    // reopened a second time.
    const QSignalBlocker block(EdFilter);
    EdFilter->clear();
    UpdateLabels();
}

void TVorlagenForm::done(int pResult)
{
    if (pResult == QDialog::Accepted)
    {
        fIDList.clear();
        TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
        const int idField = templates.FieldIndex(QStringLiteral("ID"));
        const QList<int> rows = dbg_vorlagen->SelectedRows();
        // With exactly one selected row, or none while the set has a current record, the single ID
        // comes from the set's current record; otherwise each selected row's ID is read by row
        // index. No selection and no current record leaves the list empty.
        if (rows.size() == 1 || (rows.isEmpty() && templates.RecNo() >= 0))
            fIDList << templates.AsInteger(QStringLiteral("ID"));
        else
            for (int row : rows)
                fIDList << templates.RowValue(row, idField).toLongLong();
    }
    QDialog::done(pResult);
}

void TVorlagenForm::ShowAllTemplates()
{
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    // The grid is detached before the set closes and reattached after it reopens, so it never
    // reads a closed set.
    dbg_vorlagen->SetDataSet(nullptr);
    templates.ClearFilter();
    templates.Close();
    // The command texts are set between Close and Open, so the reopened set runs the texts as they
    // are now.
    fDatamod.SetCommandTexts();
    templates.Open();
    dbg_vorlagen->SetDataSet(&templates);
    UpdateLabels();
}

void TVorlagenForm::FilterTemplates(const QString& pText)
{
    // Only the purpose lines shown in the grid are searched, so a match can never lie in a hidden
    // column.
    const int shown = std::clamp(Options().AnzVwz(), 1, cPurposeLines);
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    dbg_vorlagen->SetDataSet(nullptr);
    // The filter keeps a row whose name or any shown purpose line contains the text, ignoring
    // case; the text is captured by value because the predicate outlives this call.
    templates.SetFilter([pText, shown](const TRecordSet& pSet) {
        if (pSet.AsString(QStringLiteral("EmpfaengerName")).contains(pText, Qt::CaseInsensitive))
            return true;
        for (int line = 1; line <= shown; ++line)
            if (pSet.AsString(QStringLiteral("Vwz%1").arg(line))
                    .contains(pText, Qt::CaseInsensitive))
                return true;
        return false;
    });
    dbg_vorlagen->SetDataSet(&templates);
    UpdateLabels();
}

void TVorlagenForm::RestoreSelection(int pRecNo)
{
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    dbg_vorlagen->clearSelection();
    if (templates.RecordCount() == 0)
        return;
    // The record number is clamped into the set: with three records, 5 selects row 2 and -1
    // selects row 0. An empty set leaves nothing selected.
    const int row = std::min(std::max(pRecNo, 0), templates.RecordCount() - 1);
    // The set's current record is moved along with the grid's selection, so done reads the same
    // row that is shown selected.
    templates.MoveTo(row);
    dbg_vorlagen->selectRow(row);
}

void TVorlagenForm::UpdateLabels()
{
    lab_vorlganzahl->setText(
        QStringLiteral("Einträge: %1").arg(fDatamod.BetterADODataSetVorlagen().RecordCount()));
}

void TVorlagenForm::SelectAll()
{
    dbg_vorlagen->selectAll();
    dbg_vorlagen->setFocus();
}

void TVorlagenForm::ActionDeleteExecute()
{
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    // Kept so that after the reload the selection returns near where it was.
    const int recNo = templates.RecNo();
    const QList<int> rows = dbg_vorlagen->SelectedRows();
    struct TDoomed
    {
        qint64 ID;
        QString Account, Bank, Reference, Kind;
    };
    QList<TDoomed> doomed;
    const auto cell = [&templates](int pRow, const char* pField) {
        return templates.RowValue(pRow, templates.FieldIndex(QString::fromLatin1(pField)));
    };
    // Every value is copied out of the selected rows before the first delete, so the loop never
    // reads rows while the store changes the table.
    for (int row : rows)
        doomed.append({cell(row, "ID").toLongLong(), cell(row, "EmpfaengerKtoNr").toString(),
                       cell(row, "EmpfaengerBLZ").toString(),
                       cell(row, "SEPAMandateReference").toString(),
                       cell(row, "Ausfuehrungsart").toString()});
    TTemplateStore store(TDatamod::GetInstance().Connection());
    // The destructor runs Run at the end of the method, whether it ends normally or through an
    // exception from DeleteTemplate, so the editor and the grid are refreshed after however many
    // deletes succeeded.
    struct TAfter
    {
        std::function<void()> Run;
        ~TAfter() { Run(); }
    } after{[this, recNo] {
        if (OnTemplatesChanged)
            OnTemplatesChanged();
        ShowAllTemplates();
        // RestoreSelection clamps the old position: with row 4 selected and the set now holding
        // three templates, row 2 is selected.
        RestoreSelection(recNo);
        UpdateLabels();
    }};
    // Each delete names the current account and the template's ID, account, bank, mandate
    // reference and execution kind, and says whether mandate references belong to templates.
    for (const TDoomed& row : doomed)
        store.DeleteTemplate(Options().KontoAktuell(), row.ID, row.Account, row.Bank, row.Reference,
                             row.Kind, Options().SaveAndLoadTemplatesWithMandateReference());
}
