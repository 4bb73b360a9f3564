/*
 * Collects the access data for a new PIN/TAN contact over two wizard pages and creates the contact
 * when the user finishes. The first page is a local subclass that creates its line edits and hands
 * them back through reference parameters, so the wizard can read them. It holds the Next button
 * back until the bank code and user ID are usable. The second page chooses between the simulated
 * bank with an optional scenario file and the AqBanking backend with an optional server address.
 * accept() builds the contact, lets the banking layer fill and store it, optionally synchronises
 * it, and only then closes the wizard.
 */
#include "files/ui/banking/TNewContactWizard.h"

#include "core/log/TCommonMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace
{
// The first page may be left only with a bank code of eight digits and a user ID.
class TAccessPage : public QWizardPage
{
public:
    // Each reference parameter is assigned here, so the wizard's members point at this page's
    // edits once the constructor returns. The edits are children of the page and live as long as
    // it does.
    TAccessPage(QLineEdit*& pBankCode, QLineEdit*& pUserID, QLineEdit*& pCustomerID,
                QLineEdit*& pName)
    {
        setTitle(QStringLiteral("Zugangsdaten"));
        setSubTitle(QStringLiteral("Geben Sie die Zugangsdaten für Online-Banking (PIN/TAN) ein, "
                                   "die Sie von Ihrer Bank erhalten haben."));
        auto* form = new QFormLayout(this);
        pBankCode = new QLineEdit(this);
        pBankCode->setObjectName(QStringLiteral("BankCode"));
        // The validator admits up to eight digits, so partial input can be typed while a complete
        // bank code is exactly eight digits long.
        pBankCode->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,8}")), pBankCode));
        pUserID = new QLineEdit(this);
        pUserID->setObjectName(QStringLiteral("UserID"));
        pCustomerID = new QLineEdit(this);
        pCustomerID->setObjectName(QStringLiteral("CustomerID"));
        pCustomerID->setPlaceholderText(QStringLiteral("nur wenn von der Bank angegeben"));
        pName = new QLineEdit(this);
        pName->setObjectName(QStringLiteral("ContactName"));
        form->addRow(QStringLiteral("&Bankleitzahl:"), pBankCode);
        form->addRow(QStringLiteral("&Benutzerkennung:"), pUserID);
        form->addRow(QStringLiteral("&Kunden-ID:"), pCustomerID);
        form->addRow(QStringLiteral("&Name des Kontakts:"), pName);
        // The page keeps its own copies of the two pointers that isComplete reads.
        fBankCode = pBankCode;
        fUserID = pUserID;
        // Emitting completeChanged makes QWizard call isComplete again and enable or disable Next
        // to match.
        connect(pBankCode, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
        connect(pUserID, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    }

    bool isComplete() const override
    {
        // A seven-digit bank code, or a user ID of only spaces, keeps Next disabled. The bank code
        // needs no trimming because the validator admits digits only.
        return fBankCode->text().size() == 8 && !fUserID->text().trimmed().isEmpty();
    }

private:
    QLineEdit* fBankCode;
    QLineEdit* fUserID;
};
} // namespace

TNewContactWizard::TNewContactWizard(const QString& pBankCode, QWidget* pParent)
    : QWizard(pParent)
{
    // The title by which the wizard is known.
    setWindowTitle(QStringLiteral("HBCI/FinTS-Kontakt"));
    setObjectName(QStringLiteral("TNewContactWizard"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    // Our own button texts: the translated "Abschließen" would share its Alt+S with the
    // synchronise box.
    setButtonText(QWizard::BackButton, QStringLiteral("< &Zurück"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Fertig stellen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));

    // This must come before the next line, because the page constructor is what sets fBankCode.
    addPage(new TAccessPage(fBankCode, fUserID, fCustomerID, fName));
    // Pre-filling fires textChanged, so a passed eight-digit code already counts toward completing
    // the first page.
    fBankCode->setText(pBankCode.trimmed());

    auto* way = new QWizardPage(this);
    way->setTitle(QStringLiteral("Verbindung zur Bank"));
    way->setSubTitle(QStringLiteral("Wählen Sie, wie Remitra die Aufträge übermittelt."));
    auto* layout = new QVBoxLayout(way);
    fTestBank = new QRadioButton(QStringLiteral("&Offline-Testbank (keine Verbindung zur Bank, "
                                                "zum Ausprobieren)"),
                                 way);
    fTestBank->setObjectName(QStringLiteral("TestBank"));
    fServer = new QRadioButton(QStringLiteral("&FinTS-Server der Bank"), way);
    fServer->setObjectName(QStringLiteral("Server"));
    // The test bank is the default, so the scenario field and its button start enabled and the
    // server address starts disabled.
    fTestBank->setChecked(true);
    layout->addWidget(fTestBank);
    auto* scenarioRow = new QHBoxLayout();
    scenarioRow->setContentsMargins(24, 0, 0, 0);
    fScenario = new QLineEdit(way);
    fScenario->setObjectName(QStringLiteral("Scenario"));
    fScenario->setPlaceholderText(QStringLiteral("Szenariodatei (optional)"));
    auto* browse = new QToolButton(way);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Szenariodatei wählen"), GetSpecialFolderPath(SF_PERSONAL),
            QStringLiteral("Szenarien (*.json);;Alle Dateien (*)"));
        if (!file.isEmpty())
            fScenario->setText(file);
    });
    scenarioRow->addWidget(fScenario);
    scenarioRow->addWidget(browse);
    layout->addLayout(scenarioRow);
    layout->addWidget(fServer);
    fServerUrl = new QLineEdit(way);
    fServerUrl->setObjectName(QStringLiteral("ServerURL"));
    fServerUrl->setPlaceholderText(QStringLiteral("Adresse des FinTS-Servers (leer: aus den Bankdaten)"));
    fServerUrl->setEnabled(false);
    auto* serverRow = new QHBoxLayout();
    serverRow->setContentsMargins(24, 0, 0, 0);
    serverRow->addWidget(fServerUrl);
    layout->addLayout(serverRow);
    auto* note = new QLabel(QStringLiteral("FinTS mit PIN/TAN über AqBanking."), way);
    note->setWordWrap(true);
    note->setContentsMargins(24, 0, 0, 0);
    layout->addWidget(note);
    // Both radio buttons share one parent and are exclusive, so one toggle fires on each switch.
    // The three connections keep each field enabled only while its own button is checked.
    connect(fTestBank, &QRadioButton::toggled, fScenario, &QWidget::setEnabled);
    connect(fTestBank, &QRadioButton::toggled, browse, &QWidget::setEnabled);
    connect(fServer, &QRadioButton::toggled, fServerUrl, &QWidget::setEnabled);
    layout->addSpacing(12);
    fSynchronize = new QCheckBox(QStringLiteral("Nach dem Anlegen mit der Bank &synchronisieren"),
                                 way);
    fSynchronize->setObjectName(QStringLiteral("Synchronize"));
    // Synchronising after creation is on by default.
    fSynchronize->setChecked(true);
    layout->addWidget(fSynchronize);
    layout->addStretch();
    addPage(way);
    resize(560, 400);
}

TNewContactWizard::~TNewContactWizard() = default;

void TNewContactWizard::accept()
{
    const auto banking = GetBankingOnline();
    const QString bankCode = fBankCode->text().trimmed();
    const QString userID = fUserID->text().trimmed();
    // An empty contact name falls back to the user ID.
    QString name = fName->text().trimmed();
    if (name.isEmpty())
        name = userID;
    try
    {
        std::shared_ptr<IBACCustomer4> contact = TBACContact::Create();
        contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
        contact->SetProperty(QStringLiteral("SecurityProgID"),
                             QStringLiteral("DataDesign.BACSecurityTAN"));
        // The Backend property decides which bank the contact talks to. Only the field that
        // belongs to the chosen way is stored; the other one's text is ignored.
        if (fTestBank->isChecked())
        {
            contact->SetProperty(QStringLiteral("Backend"), TBACSimulatedBank::BackendName());
            contact->SetProperty(QStringLiteral("ScenarioFile"), fScenario->text().trimmed());
        }
        else
        {
            contact->SetProperty(QStringLiteral("Backend"), TBACAqBankingBackend::BackendName());
            contact->SetProperty(QStringLiteral("ServerURL"), fServerUrl->text().trimmed());
        }
        // Both banking calls get the trimmed bank code and the possibly substituted name. The
        // customer ID is passed trimmed and may be empty.
        banking->SetCustomerFields(contact, bankCode, name);
        banking->EnsureContactData(contact, name, userID, fCustomerID->text().trimmed(), bankCode);
        // fContact is set only after creation and both banking calls have succeeded.
        fContact = contact;
    }
    catch (const std::exception& e)
    {
        TDialog::ShowError(QStringLiteral("Der Kontakt konnte nicht angelegt werden.\r\n") +
                               QString::fromUtf8(e.what()),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        // On failure the wizard stays open on its last page with fContact unchanged, so the user
        // can correct the input and finish again.
        return;
    }
    // Synchronisation runs only when the box is checked. A failure only warns, because the contact
    // is already saved and is kept.
    if (fSynchronize->isChecked() && !banking->SynchronizeContact(fContact))
        TDialog::Show(QStringLiteral("Der Kontakt wurde gespeichert, die Synchronisierung mit der "
                                     "Bank ist jedoch fehlgeschlagen. Sie können sie später unter "
                                     "\"Homebanking Kontakte\" wiederholen."),
                      dtWarning, TQuorDialogButtons{dbOk}, drOk);
    // The base accept closes the wizard as accepted; it is reached only once a contact exists.
    QWizard::accept();
}
