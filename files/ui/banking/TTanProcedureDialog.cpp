/*
 * Builds a window that lists the TAN procedures a contact allows. Each list item shows the
 * procedure's name and stores its function under Qt::UserRole. Choice reads that function back
 * from the current item once the dialog closes. The first procedure in the contact's list is
 * labelled as the bank's default. The item whose function equals the contact's effective procedure
 * starts out selected.
 */
#include "files/ui/banking/TTanProcedureDialog.h"

#include "platform/bac/TBACContact.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TTanProcedureDialog::TTanProcedureDialog(const TBACContact& pContact, QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("TAN-Verfahren wählen"));
    setObjectName(QStringLiteral("TTanProcedureDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Die Bank lässt für den Zugang %1 diese TAN-Verfahren "
                                           "zu. Welches möchten Sie verwenden?")
                                .arg(pContact.DisplayText()),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    fProcedures = new QListWidget(this);
    fProcedures->setObjectName(QStringLiteral("Procedures"));
    const QString current = pContact.EffectiveTanProcedure();
    const auto procedures = pContact.TanProcedures();
    // Only index 0 gets the default suffix, so the label depends on the order in which
    // TanProcedures returns the procedures, not on any flag.
    for (int i = 0; i < procedures.size(); ++i)
    {
        const auto& procedure = procedures.at(i);
        auto* item = new QListWidgetItem(
            i == 0 ? QStringLiteral("%1 (Vorgabe der Bank)").arg(procedure.Name) : procedure.Name,
            fProcedures);
        // The function is stored apart from the shown text, so Choice never has to strip the
        // "(Vorgabe der Bank)" suffix from a name.
        item->setData(Qt::UserRole, procedure.Function);
        // If no function matches the effective procedure, for example because it is empty, no item
        // is current and OK starts out disabled.
        if (procedure.Function == current)
            fProcedures->setCurrentItem(item);
    }
    layout->addWidget(fProcedures);
    auto* note = new QLabel(QStringLiteral("Die Wahl gilt ab dem nächsten Auftrag an die Bank."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fProcedures, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK is enabled only while an item is current, so accepting through the button box cannot
    // leave Choice empty.
    connect(fProcedures, &QListWidget::currentItemChanged, this, [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(fProcedures->currentItem() != nullptr);
    });
    // Sets the starting state once, because currentItemChanged does not fire for a selection made
    // before the connection existed.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(fProcedures->currentItem() != nullptr);
    layout->addWidget(buttons);
    resize(440, 300);
}

QString TTanProcedureDialog::Choice() const
{
    const QListWidgetItem* item = fProcedures->currentItem();
    // Gives an empty string when no item is current.
    return item ? item->data(Qt::UserRole).toString() : QString();
}
