/*
 * Implements the column chooser around a QDialog it owns, created without a parent and guarded by
 * a QPointer. Execute first calls Fill, which asks a TNodewalk over the folder for its visible
 * columns and adds the caller's custom columns and any from OnAdditionalColumnsAdd. Fill then
 * sorts them and fills the list, with fEntries holding the column of each row in the same order.
 * Confirm splits the rows by tick state into fSelectedColumns and fDeselectedColumns, while Cancel
 * clears only the selection. Fill empties both lists after building, so a selection set before
 * Execute only decides the initial ticks.
 */
#include "shell/dialogs/TQuorShellColumnSelectionDialog.h"

#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr quint32 cColumnStateHidden = 0x100;
constexpr int cHighestColumn = 256;
} // namespace

TQuorShellColumnSelectionDialog::TQuorShellColumnSelectionDialog(QObject* pOwner)
    : QObject(pOwner), fForm(new QDialog()), fPromptLabel(new QLabel(fForm)),
      fColumnsList(new QListWidget(fForm))
{
    fTitle = QStringLiteral("Spalten auswählen");
    fPrompt = fTitle;
    fCaptionCancel = QStringLiteral("Abbrechen");
    fCaptionOk = QStringLiteral("OK");
    fForm->setObjectName(QStringLiteral("ShellColumnSelection"));
    fForm->resize(343, 426);
    auto* layout = new QVBoxLayout(fForm);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(fPromptLabel);
    fColumnsList->setObjectName(QStringLiteral("ColumnsList"));
    fColumnsList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(fColumnsList, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, fForm);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    fCancelButton = buttons->button(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQuorShellColumnSelectionDialog::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &TQuorShellColumnSelectionDialog::Cancel);
}

TQuorShellColumnSelectionDialog::~TQuorShellColumnSelectionDialog()
{
    // If a parent given to Execute has already destroyed the form, the list went with it and Clear
    // must not touch it. Deleting the then-null pointer does nothing.
    if (fForm)
        Clear();
    delete fForm.data();
}

QString TQuorShellColumnSelectionDialog::Version() const
{
    return QStringLiteral("TQuorShellColumnSelectionDialog V10.3.0.812");
}

TQuorShellFolder TQuorShellColumnSelectionDialog::SpecialFolder() const
{
    return fFolderIdList && !fFolderIdList->IsInvalid() ? fFolderIdList->SpecialFolder()
                                                        : SF_INVALID;
}

void TQuorShellColumnSelectionDialog::SetSpecialFolder(TQuorShellFolder pValue)
{
    // The comparison keeps the current item id list when the same special folder is set again.
    if (pValue != SpecialFolder())
        fFolderIdList = TQuorItemIdList::CreateForSpecialFolder(pValue, true);
}

int TQuorShellColumnSelectionDialog::AddCustomColumn(const TShellColumnId& pShellColumnId,
                                                     const QString& pCaption)
{
    fCustomColumns.append({pShellColumnId, pCaption});
    // Answers the index of the new column within fCustomColumns.
    return int(fCustomColumns.size()) - 1;
}

void TQuorShellColumnSelectionDialog::Clear()
{
    fColumnsList->clear();
    fEntries.clear();
}

void TQuorShellColumnSelectionDialog::AddEntry(std::vector<TEntry>& pEntries,
                                               const QString& pCaption, const TShellColumnId& pKey,
                                               int pWidth) const
{
    TEntry entry{pCaption, {pKey, pWidth}, false};
    // The name column is always shown; without a choice of the caller it is the only one.
    entry.fChecked = pKey == TShellColumns::Name() ||
                     (!fSelectedColumns.isEmpty() && fSelectedColumns.contains(pKey));
    pEntries.push_back(entry);
}

void TQuorShellColumnSelectionDialog::Fill()
{
    // Without a folder, Fill returns before clearing, so the list and the selection lists stay as
    // they were.
    if (!fFolderIdList)
        return;
    Clear();
    std::vector<TEntry> entries;
    auto finish = [&] {
        // Ticked entries come before unticked ones. Because stable_sort keeps ties in place,
        // ticked entries stay in the order they were found. Unticked entries sort by caption,
        // ignoring case.
        std::stable_sort(entries.begin(), entries.end(), [](const TEntry& pA, const TEntry& pB) {
            if (pA.fChecked || pB.fChecked)
                return pA.fChecked && !pB.fChecked;
            return pA.fCaption.compare(pB.fCaption, Qt::CaseInsensitive) < 0;
        });
        for (const TEntry& entry : entries)
        {
            auto* item = new QListWidgetItem(entry.fCaption, fColumnsList);
            item->setCheckState(entry.fChecked ? Qt::Checked : Qt::Unchecked);
            // fEntries is appended in row order, so row i of the list maps to fEntries[i] in
            // Confirm.
            fEntries.push_back(entry.fColumn);
        }
        // The top entry can neither be unticked nor selected.
        if (QListWidgetItem* first = fColumnsList->item(0))
            first->setFlags(first->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable));
        // Both lists are cleared only after the ticks were built from them, so Confirm or Cancel
        // decides them afresh.
        fSelectedColumns.clear();
        fDeselectedColumns.clear();
    };
    try
    {
        TNodewalk cursor;
        cursor.SetFolderIdList(fFolderIdList);
        if (cursor.FolderIdList() && !cursor.FolderIdList()->IsInvalid())
        {
            // Columns 0 through cHighestColumn inclusive are probed. A column whose state is zero
            // or has the cColumnStateHidden bit is left out, and so is one without a caption.
            for (int column = 0; column <= cHighestColumn; ++column)
            {
                const quint32 state = cursor.GetDefaultColumnState(column);
                if (state == 0 || (state & cColumnStateHidden))
                    continue;
                const QString caption = cursor.GetColumnText(column, true);
                if (caption.isEmpty())
                    continue;
                int width = 0;
                // The width the folder reports becomes the column's starting width.
                cursor.GetColumnInfo(column, width);
                AddEntry(entries, caption, cursor.GetShColumnIdFromColumnNumber(column), width);
            }
            for (const auto& [key, caption] : fCustomColumns)
                AddEntry(entries, caption, key, 120);
            if (OnAdditionalColumnsAdd)
            {
                TShellColumnId key;
                QString caption;
                bool finished = false;
                // The handler is called until it sets finished, and the entry from that last call
                // is still added. key and caption carry over between calls unless the handler
                // overwrites them.
                while (!finished)
                {
                    OnAdditionalColumnsAdd(this, key, caption, finished);
                    AddEntry(entries, caption, key, 120);
                }
            }
        }
    }
    catch (...)
    {
        // On any exception, the entries gathered so far still reach the list before the exception
        // is rethrown.
        finish();
        throw;
    }
    finish();
}

bool TQuorShellColumnSelectionDialog::Execute(QWidget* pParentWnd)
{
    Fill();
    // Adding Qt::Dialog keeps the form a separate dialog window over pParentWnd. From here on,
    // destroying that parent also deletes the form.
    fForm->setParent(pParentWnd, fForm->windowFlags() | Qt::Dialog);
    fForm->setWindowTitle(fTitle);
    fPromptLabel->setText(fPrompt);
    fOkButton->setText(fCaptionOk);
    fCancelButton->setText(fCaptionCancel);
    // exec blocks until Confirm or Cancel closes the form.
    return fForm->exec() == QDialog::Accepted;
}

void TQuorShellColumnSelectionDialog::Confirm()
{
    fSelectedColumns.clear();
    fDeselectedColumns.clear();
    for (int row = 0; row < fColumnsList->count(); ++row)
    {
        // Fill filled the rows and fEntries together, so the row index selects the matching
        // column.
        const TShellColumnId& key = fEntries.at(size_t(row)).ShellColumnId;
        if (fColumnsList->item(row)->checkState() == Qt::Checked)
            fSelectedColumns.append(key);
        else
            fDeselectedColumns.append(key);
    }
    fForm->accept();
}

void TQuorShellColumnSelectionDialog::Cancel()
{
    // Only the selection is cleared. The deselected list keeps what Fill or an earlier Confirm
    // left in it.
    fSelectedColumns.clear();
    fForm->reject();
}
