/*
 * Builds a modal question dialog with a wrapping explanatory label, one secret line entry and OK
 * and Cancel. AskPIN fills it with the PIN wording, runs it and hands back the entry's text only
 * when the user accepts. The OK button stays disabled while the entry is empty.
 */
#include "files/ui/banking/TBankingQuestionDialog.h"

#include "ui/input/TCapsLockNotice.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBankingQuestionDialog::TBankingQuestionDialog(const QString& pCaption, const QString& pText,
                                               const QString& pLabel, QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(pCaption);
    setObjectName(QStringLiteral("TBankingQuestionDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(pText, this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    auto* form = new QFormLayout();
    fEntry = new QLineEdit(this);
    fEntry->setObjectName(QStringLiteral("Entry"));
    TCapsLockNotice::MakeSecretField(*fEntry);
    fEntry->setMinimumWidth(220);
    form->addRow(pLabel, fEntry);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK starts disabled because textChanged fires only on edits, so an entry that is empty when
    // the dialog opens could otherwise be accepted.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(fEntry, &QLineEdit::textChanged, this, [buttons](const QString& pText) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!pText.isEmpty());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The fixed size constraint pins the dialog to its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TBankingQuestionDialog::Value() const
{
    return fEntry->text();
}

bool TBankingQuestionDialog::AskPIN(const QString& pContactText, QString& pValue, QWidget* pParent)
{
    TBankingQuestionDialog dialog(
        QStringLiteral("PIN-Eingabe"),
        QStringLiteral("Bitte geben Sie die PIN für den Online-Banking-Zugang %1 ein.")
            .arg(pContactText),
        QStringLiteral("PIN:"), pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The entry is read here, before the local dialog is destroyed on return.
    pValue = dialog.Value();
    return true;
}
