/*
 * Shows a searchable list of the banks in a bank directory and hands back the code or BIC of the
 * chosen one. The constructor builds the table and ties the search edit's text to Fill. Fill runs
 * on every text change, including SetFilter, and rebuilds the rows from the directory. ChosenBLZ
 * and ChosenBIC read the table's current row. SearchForBankDialog runs the dialog, either modally
 * or through the caller's pShow, and turns an accepted row into the code or BIC the caller asked
 * for.
 */
#include "app/editor/TBLZForm.h"

#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// More rows say nothing to a reader and only make the list slow to fill.
constexpr int cShownBanks = 500;

// The directory is loaded at most once per process and kept in the static. If no data file is
// found, or loading gives no directory, the static stays empty and the next call tries again.
std::shared_ptr<const TBankDirectory> InstalledDirectory()
{
    static std::shared_ptr<const TBankDirectory> directory;
    if (!directory)
    {
        const QString file = TBankDirectory::FindDataFile();
        if (!file.isEmpty())
            directory = TBankDirectory::LoadFromFile(file);
    }
    return directory;
}
} // namespace

// Even the fallback can be empty. Fill then shows a notice in place of rows.
TBLZForm::TBLZForm(std::shared_ptr<const TBankDirectory> pDirectory, QWidget* pParent)
    : QDialog(pParent), fDirectory(pDirectory ? std::move(pDirectory) : InstalledDirectory())
{
    setObjectName(QStringLiteral("BLZForm"));
    setWindowTitle(QStringLiteral("Bankleitzahlen suchen"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt =
        new QLabel(QStringLiteral("&Suchbegriff (Bankleitzahl, BIC, Name oder Ort):"), this);
    fSearch = new QLineEdit(this);
    fSearch->setObjectName(QStringLiteral("edt_search"));
    fSearch->setClearButtonEnabled(true);
    prompt->setBuddy(fSearch);
    layout->addWidget(prompt);
    layout->addWidget(fSearch);
    fBanks = new QTableWidget(0, 4, this);
    fBanks->setObjectName(QStringLiteral("dbg_banks"));
    fBanks->setHorizontalHeaderLabels({QStringLiteral("BLZ"), QStringLiteral("BIC"),
                                       QStringLiteral("Kreditinstitut"), QStringLiteral("Ort")});
    fBanks->setSelectionBehavior(QAbstractItemView::SelectRows);
    fBanks->setSelectionMode(QAbstractItemView::SingleSelection);
    fBanks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fBanks->verticalHeader()->hide();
    fBanks->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(fBanks, 1);
    fCount = new QLabel(this);
    layout->addWidget(fCount);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fBanks, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // Every change of the search text refills the list. This includes typing and SetFilter.
    connect(fSearch, &QLineEdit::textChanged, this, &TBLZForm::Fill);
    resize(720, 460);
    // The first fill runs with an empty search, so up to cShownBanks banks of the whole directory
    // show before anything is typed.
    Fill();
}

void TBLZForm::SetFilter(const QString& pText)
{
    fSearch->setText(pText);
}

void TBLZForm::Fill()
{
    fBanks->setRowCount(0);
    if (!fDirectory)
    {
        fCount->setText(QStringLiteral("Das Bankleitzahlenverzeichnis ist nicht vorhanden."));
        return;
    }
    const QString text = fSearch->text().trimmed();
    int found = 0;
    // A bank matches when its code starts with the text or its BIC starts with the text, the BIC
    // test ignoring case. It also matches when its name or place contains the text, ignoring case.
    // An empty trimmed text matches every bank.
    for (const TBankRecord& bank : fDirectory->Banks())
    {
        if (!text.isEmpty() && !bank.BLZ.startsWith(text) &&
            !bank.BIC.startsWith(text, Qt::CaseInsensitive) &&
            !bank.Name.contains(text, Qt::CaseInsensitive) &&
            !bank.City.contains(text, Qt::CaseInsensitive))
            continue;
        // found keeps counting past the cap so the label can give the full total. For example,
        // 1200 matches fill 500 rows and the label reads "1200 … die ersten 500".
        if (++found > cShownBanks)
            continue;
        const int row = fBanks->rowCount();
        fBanks->insertRow(row);
        int column = 0;
        for (const QString& value : {bank.BLZ, bank.BIC, bank.Name, bank.City})
            fBanks->setItem(row, column++, new QTableWidgetItem(value));
    }
    fBanks->resizeColumnToContents(0);
    fBanks->resizeColumnToContents(1);
    // Preselecting the first hit lets OK take it at once.
    if (fBanks->rowCount() > 0)
        fBanks->selectRow(0);
    fCount->setText(found > cShownBanks
                        ? QStringLiteral("%1 Kreditinstitute gefunden, die ersten %2 werden "
                                         "angezeigt.")
                              .arg(found)
                              .arg(cShownBanks)
                        : QStringLiteral("%1 Kreditinstitute gefunden.").arg(found));
}

int TBLZForm::RowCount() const
{
    return fBanks->rowCount();
}

void TBLZForm::SelectRow(int pRow)
{
    fBanks->selectRow(pRow);
}

QString TBLZForm::ChosenBLZ() const
{
    const int row = fBanks->currentRow();
    // currentRow is -1 when no row is current, which gives an empty result.
    return row < 0 ? QString() : fBanks->item(row, 0)->text();
}

QString TBLZForm::ChosenBIC() const
{
    const int row = fBanks->currentRow();
    return row < 0 ? QString() : fBanks->item(row, 1)->text();
}

QString TBLZForm::SearchForBankDialog(bool pReturnBIC, const std::function<int(TBLZForm&)>& pShow)
{
    // Any result other than Accepted, such as a cancel or a closed window, returns empty.
    const int result = pShow ? pShow(*this) : exec();
    if (result != QDialog::Accepted)
        return {};
    // A bank without BIC can only be named by its code.
    const QString bic = ChosenBIC();
    // With pReturnBIC set and a bank whose BIC column is empty, the bank code is returned instead.
    return pReturnBIC && !bic.isEmpty() ? bic : ChosenBLZ();
}
