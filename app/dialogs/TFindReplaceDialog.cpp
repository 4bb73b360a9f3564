/*
 * Builds one dialog in two shapes. With pReplace it adds a second edit and the two replace
 * buttons; otherwise it has the find edit, the whole-word box, Weitersuchen and Schließen. The
 * action buttons only emit the class's signals. The owner does the searching and reads FindText,
 * ReplaceText and WholeWord when a signal fires.
 */
#include "app/dialogs/TFindReplaceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindReplaceDialog::TFindReplaceDialog(bool pReplace, QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(pReplace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(pReplace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    fFindEdit = new QLineEdit(this);
    fFindEdit->setObjectName(QStringLiteral("FindEdit"));
    // About thirty characters wide, so a usual search text shows without scrolling.
    fFindEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QString(30, u'x')));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Suchen &nach:"), fFindEdit);
    if (pReplace)
    {
        fReplaceEdit = new QLineEdit(this);
        fReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
        fields->addRow(QStringLiteral("Ersetzen &durch:"), fReplaceEdit);
    }
    fWholeWord = new QCheckBox(QStringLiteral("Nur &ganzes Wort suchen"), this);
    fWholeWord->setObjectName(QStringLiteral("WholeWordBox"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    QPushButton* findNext =
        buttons->addButton(QStringLiteral("&Weitersuchen"), QDialogButtonBox::ActionRole);
    // As the default button, Enter in an edit finds the next match.
    findNext->setDefault(true);
    connect(findNext, &QPushButton::clicked, this, &TFindReplaceDialog::FindNext);
    if (pReplace)
    {
        connect(buttons->addButton(QStringLiteral("&Ersetzen"), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &TFindReplaceDialog::Replace);
        connect(buttons->addButton(QStringLiteral("&Alle ersetzen"), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &TFindReplaceDialog::ReplaceAll);
    }
    // Closing only hides the window, so it and its texts remain for the owner's next show.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(fWholeWord);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFindReplaceDialog::FindText() const
{
    return fFindEdit->text();
}

void TFindReplaceDialog::SetFindText(const QString& pText)
{
    fFindEdit->setText(pText);
}

QString TFindReplaceDialog::ReplaceText() const
{
    // The find dialog has no replace edit, and this returns an empty text for it.
    return fReplaceEdit ? fReplaceEdit->text() : QString();
}

bool TFindReplaceDialog::WholeWord() const
{
    return fWholeWord->isChecked();
}

void TFindReplaceDialog::SetWholeWord(bool pValue)
{
    fWholeWord->setChecked(pValue);
}
