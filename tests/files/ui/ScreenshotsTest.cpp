// Renders the error list, a list view and a base window with the input controls and containers
// to PNG files when REMITRA_SCREENSHOT_DIR names a folder (scripts/screenshots runs it under
// a virtual display at 100 % and 150 %); otherwise the test is skipped.
#include "core/cmdline/TProcessParameters.h"
#include "files/ui/TErrorListForm.h"
#include "files/ui/banking/TBankingQuestionDialog.h"
#include "files/ui/banking/TContactsPanel.h"
#include "files/ui/banking/TTanProcedureDialog.h"
#include "files/ui/banking/TFlickerWidget.h"
#include "files/ui/banking/TJustSendUI.h"
#include "files/ui/banking/TNewContactWizard.h"
#include "files/ui/banking/TTanDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "tests/files/ui/banking/TanChallengeSamples.h"
#include "ui/containers/TListViewNavigation.h"
#include "ui/containers/TQUORShadowPanel.h"
#include "ui/containers/TQuorPageControl.h"
#include "ui/controls/TQUOREdit.h"
#include "ui/controls/TQUORSpinEdit.h"
#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/controls/TQuorPrinterComboBox.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/forms/TQUORForm.h"
#include "tests/support/ScreenshotTest.h"
#include "ui/lists/TListViewEx.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
using Screenshots = TScreenshotTest<>;

// The rows mix umlauts, an ampersand and one long message, so the picture shows how each is drawn
// in the list.
TEST_F(Screenshots, ErrorList)
{
    TErrorListForm form;
    form.SetFileName(QStringLiteral("Lastschriften Dezember.csv"));
    form.AddError(QStringLiteral("Die IBAN ist ungültig."),
                  QStringLiteral("DE02120300000000202052"), QStringLiteral("Müller & Söhne GmbH"),
                  QStringLiteral("BYLADEM1001"));
    form.AddError(QStringLiteral("Das Mandat ist bereits ausgelaufen."),
                  QStringLiteral("DE89370400440532013000"), QStringLiteral("MREF-2024-0815"),
                  QStringLiteral("DE98ZZZ09999999999"));
    form.AddError(QStringLiteral("Der SEPA-Verwendungszweck wurde/wird verändert um den Vorgaben "
                                 "zu entsprechen."),
                  QStringLiteral("DE12500105170648489890"), QStringLiteral("Jürgen Weiß"),
                  QStringLiteral("INGDDEFFXXX"));
    // Called after the last AddError and before Save, so the saved picture holds all three rows.
    form.Update();
    Save(&form, QStringLiteral("errorlist"));
}

// Widgets made with new are parented to the window directly or through the layout, so the stack
// window deletes them when the test ends.
TEST_F(Screenshots, ListView)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Remitra - Buchungen"));
    auto* list = new TListViewEx(&window);
    list->setHeaderLabels({QStringLiteral("Empfänger"), QStringLiteral("Betrag"),
                           QStringLiteral("Ausführungsdatum"), QStringLiteral("Verwendungszweck")});
    // Amounts and dates are plain display strings; nothing here parses them.
    const QStringList rows[] = {
        {"Stadtwerke Köln", "1.234,50", "05.01.2024", "Abschlag Strom Januar"},
        {"Grundsteuer Gemeinde", "999,00", "15.02.2024", "Grundsteuer 1. Quartal"},
        {"Jürgen Weiß", "9,00", "31.12.2023", "Mitgliedsbeitrag"},
        {"Müller & Söhne GmbH", "10,00", "17.11.2023", "Rechnung 2023-114"}};
    for (const QStringList& texts : rows)
        new QTreeWidgetItem(list, texts);
    // The fixed widths add up to 570 pixels, which leaves room inside the 620-pixel window for the
    // frame and margins.
    list->setColumnWidth(0, 170);
    list->setColumnWidth(1, 80);
    list->setColumnWidth(2, 130);
    list->setColumnWidth(3, 190);
    // Sort direction and column are set after the items exist; column 1 is the amount column.
    list->SetSortDirection(sdDescending);
    list->SetSortColumn(1);
    // The second list gets no rows, so the message set below is all it has to show.
    auto* empty = new TListViewEx(&window);
    empty->setHeaderLabels({QStringLiteral("Datei"), QStringLiteral("Größe")});
    empty->SetEmptyListMessage(
        QStringLiteral("Es sind keine Buchungen vorhanden. Erfassen Sie eine neue Buchung oder "
                       "importieren Sie eine Datei."));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(empty);
    window.resize(620, 380);
    Save(&window, QStringLiteral("listview"));
}

TEST_F(Screenshots, BaseWindowWithControls)
{
    TQUORForm form;
    form.setObjectName(QStringLiteral("ScreenshotForm"));
    // Switched off before the form is laid out, so only what this test sets up shapes the picture.
    form.SetPreserveFormSettings(false);
    form.setWindowTitle(QStringLiteral("Remitra - Einstellungen"));
    auto* pages = new TQuorPageControl(&form);
    auto* navigation = new TListViewNavigation(&form);
    navigation->setFixedWidth(170);

    // Each page gets an object name matching its tab text, for all three tabs.
    auto* account = new TQUORShadowPanel;
    account->setObjectName(QStringLiteral("Kontodaten"));
    auto* fields = new QFormLayout(account);
    fields->setContentsMargins(24, 24, 24, 24);
    auto* name = new TQuorDBFilterEdit;
    name->SetWaterMark(QStringLiteral("Name des Empfängers"));
    fields->addRow(QStringLiteral("Empfänger:"), name);
    auto* iban = new TQUOREdit;
    iban->setText(QStringLiteral("DE02 1203 0000 0000 2020 51"));
    fields->addRow(QStringLiteral("IBAN:"), iban);
    auto* days = new TQUORSpinEdit;
    days->SetShowCheckBox(true);
    days->SetChecked(true);
    days->SetValue(2);
    fields->addRow(QStringLiteral("Vorlaufzeit (Tage):"), days);
    auto* kind = new TQuorComboBoxEx;
    kind->addItems({QStringLiteral("Überweisung"), QStringLiteral("Lastschrift"),
                    QStringLiteral("Gehalt"), QStringLiteral("Vermögenswirksame Leistung")});
    fields->addRow(QStringLiteral("Buchungsart:"), kind);
    fields->addRow(QStringLiteral("Drucker:"), new TQuorPrinterComboBox);
    pages->addTab(account, QStringLiteral("Kontodaten"));
    auto* export_ = new QLabel(QStringLiteral("Exporteinstellungen"));
    export_->setObjectName(QStringLiteral("Export"));
    pages->addTab(export_, QStringLiteral("Export"));
    auto* online = new QLabel(QStringLiteral("Online-Banking"));
    online->setObjectName(QStringLiteral("OnlineBanking"));
    pages->addTab(online, QStringLiteral("Online-Banking"));
    // The navigation gets the page control only after all three tabs exist, then one menu group
    // starting at page 0, and Loaded is called last, once pages and group are in place.
    navigation->SetPageControl(pages);
    navigation->MenuGroups().append({QStringLiteral("Konto"), 0, {}});
    navigation->Loaded();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Übernehmen")));
    buttons->addWidget(new QPushButton(QStringLiteral("Abbrechen")));
    auto* body = new QHBoxLayout;
    body->addWidget(navigation);
    // Stretch factor 1 gives the pages all the width that the fixed 170-pixel navigation leaves.
    body->addWidget(pages, 1);
    auto* layout = new QVBoxLayout(&form);
    layout->addLayout(body);
    layout->addLayout(buttons);
    form.resize(640, 340);
    Save(&form, QStringLiteral("quorform"));
}

// The banking windows with one contact of the offline test bank.
TEST_F(Screenshots, BankingWindows)
{
    // The sender reads its last choices from the options, which are never written here.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    // Installed before any banking window is built.
    TWidgetDialogService::InstallPlatformTranslation();
    // The store file is removed first, so it holds only the contact saved below, and again at the
    // end, so later tests start without it.
    QFile::remove(TBACContactStore::FilePath());
    auto contact = TBACContact::Create();
    contact->SetProperty(QStringLiteral("Contact"), QStringLiteral("Verein Lindenhof e.V."));
    contact->SetProperty(QStringLiteral("UserID"), QStringLiteral("VL4711"));
    contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    contact->SetProperty(QStringLiteral("BankName"), QStringLiteral("Commerzbank Köln"));
    // Points the contact at the simulated bank, the offline test bank named in the comment above.
    contact->SetProperty(QStringLiteral("Backend"), TBACSimulatedBank::BackendName());
    contact->SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("0"));
    auto account = std::make_shared<TBACAccount>();
    account->SetName1(QStringLiteral("Verein Lindenhof e.V."));
    account->SetAcctName(QStringLiteral("Girokonto"));
    account->SetIBAN(QStringLiteral("DE89370400440532013000"));
    account->SetBIC(QStringLiteral("COBADEFFXXX"));
    account->SetAccountNumber(QStringLiteral("532013000"));
    contact->AddAccount(account);
    contact->SetTanProcedures({{QStringLiteral("942"), QStringLiteral("chipTAN optisch")},
                               {QStringLiteral("902"), QStringLiteral("photoTAN-Verfahren")},
                               {QStringLiteral("920"), QStringLiteral("mobileTAN")}});
    // One of the three listed procedures is made current before the contact is saved.
    contact->SetTanProcedure(QStringLiteral("902"));
    // Saved before the windows are built; the contacts panel and the sender below are given no
    // contact object.
    contact->Save();

    TTanProcedureDialog procedures(*contact);
    Save(&procedures, QStringLiteral("banking-tan-procedure"));

    TBankingQuestionDialog pin(
        QStringLiteral("PIN-Eingabe"),
        QStringLiteral("Bitte geben Sie die PIN für den Online-Banking-Zugang Verein Lindenhof "
                       "e.V. (VL4711) ein."),
        QStringLiteral("PIN:"));
    pin.Entry().setText(QStringLiteral("12345"));
    Save(&pin, QStringLiteral("banking-pin"));

    TNewContactWizard wizard(QStringLiteral("37040044"));
    wizard.UserIDEdit().setText(QStringLiteral("VL4711"));
    Save(&wizard, QStringLiteral("banking-wizard-access"));
    // Each Save captures the wizard's current page: the access page with the user id filled in,
    // the page after next(), and the same page again once the radio button named Server is
    // checked.
    wizard.next();
    Save(&wizard, QStringLiteral("banking-wizard-connection"));
    wizard.findChild<QRadioButton*>(QStringLiteral("Server"))->setChecked(true);
    Save(&wizard, QStringLiteral("banking-wizard-server"));

    TContactsPanel panel;
    Save(&panel, QStringLiteral("banking-contacts"));

    TJustSendUI sender;
    Save(&sender, QStringLiteral("banking-sepa-sender"));
    QFile::remove(TBACContactStore::FilePath());
    // Undoes the shared state set at the start: the options instance is dropped and the process
    // parameters with /ForgetSettings are reset, so following tests do not inherit them.
    TGlobalOptions::DestroyInstance();
    TProcessParameters::Reset();
}
// The TAN question for each procedure, and for a picture the bank sent broken.
TEST_F(Screenshots, TanQuestions)
{
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    TWidgetDialogService::InstallPlatformTranslation();
    // One picture per challenge kind; the second member of each pair is the PNG file name.
    const std::pair<TBACTanChallenge::TKind, const char*> kinds[] = {
        {TBACTanChallenge::TKind::Text, "banking-tan-text"},
        {TBACTanChallenge::TKind::ChipTanOptical, "banking-tan-chiptan"},
        {TBACTanChallenge::TKind::Image, "banking-tan-image"},
        {TBACTanChallenge::TKind::Decoupled, "banking-tan-decoupled"}};
    for (const auto& [kind, name] : kinds)
    {
        TTanDialog dialog(SampleTanChallenge(kind));
        // Not every kind has a TAN entry or a flicker widget, so each accessor is checked for null
        // before use.
        if (dialog.TanEdit())
            dialog.TanEdit()->setText(QStringLiteral("123456"));
        // Past the sync pattern, so that the picture shows a half-byte.
        if (dialog.Flicker())
            while (dialog.Flicker()->FrameIndex() != 10)
                dialog.Flicker()->Step();
        Save(&dialog, QString::fromLatin1(name));
    }
    // Starts from a valid image sample and replaces only the image data with plain text, so every
    // other field stays as in the image case.
    TBACTanChallenge broken = SampleTanChallenge(TBACTanChallenge::TKind::Image);
    broken.Image = "kein Bild";
    TTanDialog dialog(broken);
    Save(&dialog, QStringLiteral("banking-tan-image-unreadable"));
    // Same teardown as in BankingWindows, so the /ForgetSettings parameters and options do not
    // reach later tests.
    TGlobalOptions::DestroyInstance();
    TProcessParameters::Reset();
}
} // namespace
