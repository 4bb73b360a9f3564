/*
 * Implements the new-link dialog: a target field with a browse button, a name field, and OK and
 * Cancel buttons relabelled in German. Until the user types a name, each change of the target
 * refills the name with TQuorNewLink::DefaultName. OK stays enabled only while the target is not
 * blank. accept is overridden so that the link is made first, and the dialog closes only when that
 * succeeds.
 */
#include "shell/dialogs/TQuorNewLinkDialog.h"

#include "core/utils/TDialog.h"
#include "shell/dialogs/TQuorBrowseForFolder.h"
#include "shell/dialogs/TQuorNewLink.h"
#include "system/shell/ENodewalkError.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQuorNewLinkDialog::TQuorNewLinkDialog(const QString& pFolder, QWidget* pParent)
    : QDialog(pParent), fFolder(pFolder), fTarget(new QLineEdit(this)), fName(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Neue Verknüpfung"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Geben Sie eine Datei, einen Ordner oder eine Internetadresse an, auf die "
                       "die Verknüpfung zeigen soll."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("&Ziel:"), this), 0, 0);
    grid->addWidget(fTarget, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("&Durchsuchen..."), this);
    // Turning off auto-default keeps Enter in a field going to the dialog's default button rather
    // than opening the browser.
    browse->setAutoDefault(false);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("&Name:"), this), 1, 0);
    grid->addWidget(fName, 1, 1, 1, 2);
    // The mnemonics of the labels move focus to their fields. The casts hold because both cells
    // were filled with a QLabel just above.
    static_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->setBuddy(fTarget);
    static_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget())->setBuddy(fName);
    layout->addLayout(grid);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Fertig stellen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // OK starts disabled because the target field starts empty. The textChanged handler below
    // keeps it in step afterwards.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TQuorNewLinkDialog::Browse);
    connect(fTarget, &QLineEdit::textChanged, this, [this, buttons](const QString& pText) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!pText.trimmed().isEmpty());
        if (!fNameTyped)
            fName->setText(pText.trimmed().isEmpty() ? QString()
                                                     : TQuorNewLink::DefaultName(pText));
    });
    // textEdited fires only on user input, not on the setText refills above, so those refills
    // never stop the name from following the target.
    connect(fName, &QLineEdit::textEdited, this, [this] { fNameTyped = true; });
    setMinimumWidth(460);
}

void TQuorNewLinkDialog::Browse()
{
    TQuorBrowseForFolder browser(this);
    browser.SetTitle(QStringLiteral("Wählen Sie das Ziel der Verknüpfung aus."));
    browser.SetOptions(bfNewDialogStyle | bfBrowseIncludeFiles);
    // The browser opens at the current target, or at the link's folder when the field is blank.
    browser.SetPath(fTarget->text().trimmed().isEmpty() ? fFolder : fTarget->text().trimmed());
    // An empty Path from the browser leaves the target field unchanged.
    if (browser.Execute(this) && !browser.Path().isEmpty())
        fTarget->setText(browser.Path());
}

void TQuorNewLinkDialog::accept()
{
    try
    {
        // Both fields are passed as they are. Create trims the target itself and derives a name
        // when the name field is empty.
        fCreatedPath = TQuorNewLink::Create(fFolder, fTarget->text(), fName->text());
        QDialog::accept();
    }
    catch (const ENodewalkError& e)
    {
        // On failure QDialog::accept is not reached, so the dialog stays open with the user's
        // input for a correction.
        TDialog::ShowError(e.Message(), dtError, TQuorDialogButtons{dbOk}, drOk);
    }
}
