/*
 * Builds a modal dialog with folder, user name and password fields and runs it. Pressing Verbinden
 * calls TNetwork::ConnectToNetworkResource with the trimmed folder and user name and the untrimmed
 * password. A zero result closes the dialog as accepted. Any other code is turned into text by
 * SysErrorMessage and shown in the hidden label below the form, and the dialog stays open for
 * another try. ShowNetConnectionDialog only forwards to Execute.
 */
#include "shellui/TNetConnectionDialog.h"

#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "ui/input/TCapsLockNotice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Nothing is remembered in a profile: a connection lasts until it is disconnected or the
// session ends.
constexpr quint32 cConnectTemporary = 4;
} // namespace

bool TNetConnectionDialog::Execute(QWidget* pOwner)
{
    // The dialog lives on the stack and every child widget is parented to it, so all of them go
    // away when Execute returns.
    QDialog dialog(pOwner);
    dialog.setObjectName(QStringLiteral("NetConnectionDialog"));
    dialog.setWindowTitle(QStringLiteral("Netzlaufwerk verbinden"));
    auto* folder = new QLineEdit(&dialog);
    folder->setObjectName(QStringLiteral("Folder"));
    folder->setPlaceholderText(QStringLiteral("//server/freigabe"));
    auto* user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("UserName"));
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("Password"));
    TCapsLockNotice::MakeSecretField(*password);
    auto* failure = new QLabel(&dialog);
    failure->setObjectName(QStringLiteral("Failure"));
    failure->setWordWrap(true);
    failure->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Ordner:"), folder);
    form->addRow(QStringLiteral("&Benutzername:"), user);
    form->addRow(QStringLiteral("&Kennwort:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Verbinden"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(failure);
    layout->addWidget(buttons);

    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The accepted signal is not wired to accept, so Verbinden closes the dialog only after a
    // successful connection. The lambda captures locals by reference, which holds because it only
    // runs inside exec(). Spaces in the password are kept as part of it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const quint32 result =
            TNetwork::ConnectToNetworkResource(folder->text().trimmed(), user->text().trimmed(),
                                               password->text(), QString(), cConnectTemporary);
        if (result == 0)
        {
            dialog.accept();
            return;
        }
        failure->setText(SysErrorMessage(result));
        failure->show();
    });
    return dialog.exec() == QDialog::Accepted;
}

bool ShowNetConnectionDialog(QWidget* pOwner)
{
    return TNetConnectionDialog::Execute(pOwner);
}
