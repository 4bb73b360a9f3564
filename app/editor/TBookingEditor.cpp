/*
 * Edits the current row of the bookings record set through a form of line edits, date edits and
 * combo boxes. ReadFromRow copies the row into the widgets while fLoading is set. User edits reach
 * the row through signal handlers, WriteEditToRow and WriteField, which start an edit or an append
 * first and set fTransactionChanged. A listener on the record set rereads the row when it scrolls
 * or changes. AdjustEditorToBookingType reshapes labels, colours, accepted characters and the
 * mandate fields to suit the account and the booking type. fLoading is the shared guard that keeps
 * text set by the code from being written back. Handlers run inside Guarded, so an exception
 * becomes a message and does not leave the editor.
 */
#include "app/editor/TBookingEditor.h"

#include "app/dialogs/PurposeEdits.h"
#include "app/editor/TVorlagenForm.h"
#include "app/startup/TProgramApplication.h"
#include "core/errors/Exceptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TDialog.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "files/ui/TErrorListForm.h"
#include "payments/dialogs/TBLZForm.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TLatinText.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/controls/TQuorDateEdit.h"
#include "ui/input/TCapsLockNotice.h"

namespace
{
// PanelHeight uses these: 20 pixels per purpose line on top of the fixed part.
constexpr int cPanelLineHeight = 20;
constexpr int cPanelBaseHeight = 294;

TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

// Characters accepted before AdjustEditorToBookingType swaps in the set for the account.
QString NameCharsDefault()
{
    return QStringLiteral(" $%&*+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                          "ÄÖÜßäöü");
}

// The upper-case set plus its lower-case form, so lower-case typing is accepted. WriteEditToRow
// upper-cases the text for accounts that are not SEPA.
QString DTAChars()
{
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-/+&*$%ÄÖÜß ");
    return upper + QLocale().toLower(upper);
}

QString AlphaNum()
{
    return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

// The rule applies only while a widget's dynamic property faulty is true. SetMarked sets that
// property and restyles the widget.
QString MarkStyle()
{
    return QStringLiteral("TQuorDBFilterEdit[faulty=\"true\"], QDateEdit[faulty=\"true\"] "
                          "{ background-color: #ffd7d7; border: 2px solid #c00000; }");
}
} // namespace

// The widgets are built first, then the actions, then the connections, because each step uses what
// the step before created. The listener makes record-set changes reread the form. ReadFromRow runs
// last and shows the current row.
TBookingEditor::TBookingEditor(TDatamodBookings& pDatamod, QWidget* pParent)
    : QWidget(pParent), fDatamod(pDatamod), fSmartAccount(std::make_shared<TSmartAccountData>())
{
    setObjectName(QStringLiteral("PanelTransactionForm"));
    BuildLayout();
    BuildActions();
    ConnectFields();
    fListener = fDatamod.BetterADODataSetBuchungen().AddListener(
        [this](TRecordSet::TChangeKind pKind, int) { OnDataSetChanged(pKind); });
    AdjustVerwendungszwecke();
    ReadFromRow();
}

// The listener is removed first because its lambda captures this and must not run on an editor
// being destroyed. The templates form is owned here and deleted explicitly.
TBookingEditor::~TBookingEditor()
{
    fDatamod.BetterADODataSetBuchungen().RemoveListener(fListener);
    DisableDatasetScrollHanding();
    delete fTemplatesForm;
}

void TBookingEditor::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    // The item order must match TBookingType. AdjustEditorToBookingType selects item int(pType),
    // and lab_h1_cbSelect turns the chosen index back into a TBookingType.
    lab_h1_cb = new QComboBox(this);
    lab_h1_cb->setObjectName(QStringLiteral("lab_h1_cb"));
    lab_h1_cb->addItems({QStringLiteral("Überweisungsauftrag an"),
                         QStringLiteral("Lastschriftauftrag an"),
                         QStringLiteral("Lohn-/Gehaltszahlung an"),
                         QStringLiteral("Vermögenswirksame Leistungen an")});
    QFont bold = lab_h1_cb->font();
    bold.setBold(true);
    lab_h1_cb->setFont(bold);
    top->addWidget(lab_h1_cb);
    top->addStretch();
    outer->addLayout(top);
    chk_vwzbeh = new QCheckBox(
        QStringLiteral("Aktuellen Verwendungszweck, Betrag und Termin fixieren"), this);
    chk_vwzbeh->setObjectName(QStringLiteral("chk_vwzbeh"));
    // Both boxes start from the stored options, and ConnectFields writes every toggle back.
    chk_vwzbeh->setChecked(Options().VwzTerminRestore());
    outer->addWidget(chk_vwzbeh);
    chk_vorlage = new QCheckBox(QStringLiteral("Als Vorlage-Buchung speichern"), this);
    chk_vorlage->setObjectName(QStringLiteral("chk_vorlage"));
    chk_vorlage->setChecked(Options().VorlageRestore());
    outer->addWidget(chk_vorlage);

    ShapeFormBG = new QFrame(this);
    ShapeFormBG->setObjectName(QStringLiteral("ShapeFormBG"));
    ShapeFormBG->setFrameShape(QFrame::StyledPanel);
    ShapeFormBG->setAutoFillBackground(true);
    outer->addWidget(ShapeFormBG);
    outer->addStretch();

    auto* grid = new QGridLayout(ShapeFormBG);
    grid->setContentsMargins(10, 8, 10, 10);
    grid->setVerticalSpacing(2);
    int row = 0;
    const auto label = [this](const char* pName, const QString& pText) {
        auto* result = new QLabel(pText, ShapeFormBG);
        result->setObjectName(QString::fromLatin1(pName));
        return result;
    };
    const auto edit = [this](const char* pName, const QString& pValid, int pMaxLength) {
        auto* result = new TQuorDBFilterEdit(ShapeFormBG);
        result->setObjectName(QString::fromLatin1(pName));
        result->SetValidChars(pValid);
        result->setMaxLength(pMaxLength);
        return result;
    };

    lab_empname = label("lab_empname", QStringLiteral("Empfänger: Name, Vorname / Firma "));
    grid->addWidget(lab_empname, row++, 0, 1, 4);
    // 70 is only the starting length. AdjustEditorToBookingType sets the length and character set
    // again for each account.
    edt_empname = edit("edt_empname", NameCharsDefault(), 70);
    // Letters the field does not take are written as an import writes them ("Ş" as "S").
    edt_empname->SetTransliteration(&TLatinText::Spelling);
    cmb_TemplateByName = new QComboBox(ShapeFormBG);
    cmb_TemplateByName->setObjectName(QStringLiteral("cmb_TemplateByName"));
    cmb_TemplateByName->setToolTip(
        QStringLiteral("Vorlagen können in der Liste ausgewählt werden"));
    cmb_TemplateByName->setFocusPolicy(Qt::NoFocus);
    // The width is taken from the height, so the drop-down arrow sits in a square next to the
    // name.
    cmb_TemplateByName->setFixedWidth(cmb_TemplateByName->sizeHint().height() + 8);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(edt_empname, 1);
    nameRow->addWidget(cmb_TemplateByName);
    grid->addLayout(nameRow, row++, 0, 1, 4);

    lab_empkto = label("lab_empkto", QStringLiteral("IBAN / Kto.-Nr. des Empfängers "));
    lab_empblz = label("lab_empblz", QStringLiteral("BIC / BLZ"));
    grid->addWidget(lab_empkto, row, 0, 1, 2);
    grid->addWidget(lab_empblz, row++, 2, 1, 2);
    edt_empkto = edit("edt_empkto", AlphaNum(), 34);
    // Account number and bank code drop any spaces typed or pasted into them.
    edt_empkto->SetRemoveSpaces(true);
    edt_empblz = edit("edt_empblz", AlphaNum(), 11);
    edt_empblz->SetRemoveSpaces(true);
    BlzSearchBtn = new QPushButton(QStringLiteral("..."), ShapeFormBG);
    BlzSearchBtn->setObjectName(QStringLiteral("BlzSearchBtn"));
    BlzSearchBtn->setToolTip(QStringLiteral("Bankleitzahlen suchen"));
    BlzSearchBtn->setFixedWidth(BlzSearchBtn->sizeHint().height() + 4);
    grid->addWidget(edt_empkto, row, 0, 1, 2);
    auto* bankRow = new QHBoxLayout;
    bankRow->setSpacing(2);
    bankRow->addWidget(edt_empblz, 1);
    bankRow->addWidget(BlzSearchBtn);
    grid->addLayout(bankRow, row++, 2, 1, 2);
    lab_inst = label("lab_inst", QString());
    grid->addWidget(lab_inst, row++, 0, 1, 4);

    Lab_SEPAMandate1 = label("Lab_SEPAMandate1", QStringLiteral("Mandatsreferenz "));
    Lab_SEPAMandate2 = label("Lab_SEPAMandate2", QStringLiteral("Ausstellungsdatum"));
    lab_sepa_debittype = label("lab_sepa_debittype", QStringLiteral("Mandatsart"));
    grid->addWidget(Lab_SEPAMandate1, row, 0, 1, 2);
    grid->addWidget(Lab_SEPAMandate2, row, 2);
    grid->addWidget(lab_sepa_debittype, row++, 3);
    edt_debtorMandateRef = edit(
        "edt_debtorMandateRef",
        QStringLiteral("'()+,-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
        35);
    edt_debtorMandateRef->SetWaterMark(QStringLiteral("wird automatisch erstellt"));
    edt_debtorMandateRef->setToolTip(QStringLiteral("SEPA-Mandatsreferenz des Zahlungspflichtigen; "
                                                    "wird auf Wunsch automatisch erzeugt."));
    dtp_debtorMandateRef = new TQuorDateEdit(ShapeFormBG);
    dtp_debtorMandateRef->setObjectName(QStringLiteral("dtp_debtorMandateRef"));
    dtp_debtorMandateRef->setCalendarPopup(true);
    dtp_debtorMandateRef->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp_debtorMandateRef->setToolTip(QStringLiteral("Datum der Erteilung des SEPA-Mandats"));
    debitTypeComboBox = new TQuorComboBoxEx(ShapeFormBG);
    debitTypeComboBox->setObjectName(QStringLiteral("debitTypeComboBox"));
    debitTypeComboBox->addItems(
        {QStringLiteral("Einzel"), QStringLiteral("Erst"), QStringLiteral("Folge")});
    debitTypeComboBox->setToolTip(QStringLiteral("Art der Lastschrift"));
    BitBtnMandateManager = new QPushButton(QStringLiteral("..."), ShapeFormBG);
    BitBtnMandateManager->setObjectName(QStringLiteral("BitBtnMandateManager"));
    BitBtnMandateManager->setFixedWidth(BitBtnMandateManager->sizeHint().height() + 4);
    BitBtnMandateManager->setToolTip(
        QStringLiteral("Zeigt alle zur IBAN des Zahlungspflichtigen gespeicherten Mandate an\n"
                       "oder öffnet die SEPA-Mandatsverwaltung, wenn keine weiteren Mandate "
                       "vorliegen"));
    grid->addWidget(edt_debtorMandateRef, row, 0, 1, 2);
    grid->addWidget(dtp_debtorMandateRef, row, 2);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(2);
    typeRow->addWidget(debitTypeComboBox, 1);
    typeRow->addWidget(BitBtnMandateManager);
    grid->addLayout(typeRow, row++, 3);

    lab_betrag = label("lab_betrag", QStringLiteral("Betrag "));
    grid->addWidget(lab_betrag, row++, 0, 1, 2);
    // The amount edit takes digits and the locale's decimal separator only. edt_betragChange
    // cleans the rest.
    edt_betrag =
        edit("edt_betrag", QStringLiteral("0123456789") + FormatSettings()->DecimalSeparator, 12);
    edt_betrag->setAlignment(Qt::AlignRight);
    auto* currency = label("lab_currency", QStringLiteral("E U R"));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(edt_betrag, 1);
    amountRow->addWidget(currency);
    grid->addLayout(amountRow, row++, 0, 1, 2);

    Label1 = label("Label1", QStringLiteral("Verwendungszweck"));
    Button1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), QString(),
                              ShapeFormBG);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Alle Verwendungszwecke löschen"));
    Button1->setFlat(true);
    grid->addWidget(Label1, row, 0, 1, 3);
    grid->addWidget(Button1, row++, 3, Qt::AlignRight);
    // All cPurposeLines edits exist even when the options show fewer. AdjustVerwendungszwecke
    // hides the rest, and ReadFromRow and SetPurposeLines still fill the hidden ones. Their object
    // names run edt_vwz1, edt_vwz2, and so on.
    for (int line = 1; line <= cPurposeLines; ++line)
    {
        auto* purpose = edit(QStringLiteral("edt_vwz%1").arg(line).toLatin1().constData(),
                             NameCharsDefault(), cPurposeLineLength);
        purpose->SetRemoveInvalidChars(true);
        purpose->SetTransliteration(&TLatinText::Spelling);
        purpose->setToolTip(QStringLiteral("Geben Sie hier den Verwendungszweck ein. Hinweis: Sie "
                                           "können die Anzahl der Verwendungszwecke in den "
                                           "Optionen einstellen."));
        // Key presses reach VwzKeyPress through eventFilter. That is where a full line runs into
        // the next one and Enter and Backspace move between lines.
        purpose->installEventFilter(this);
        VwzEdits << purpose;
        grid->addWidget(purpose, row++, 0, 1, 4);
    }
    EndToEndId_Label = label("EndToEndId_Label", QStringLiteral("Ende-zu-Ende-Referenz"));
    grid->addWidget(EndToEndId_Label, row++, 0, 1, 4);
    EndToEndId_DBEdit = edit(
        "EndToEndId_DBEdit",
        QStringLiteral(" '()+,-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
        35);
    EndToEndId_DBEdit->SetRemoveInvalidChars(true);
    EndToEndId_DBEdit->SetTransliteration(&TLatinText::Spelling);
    grid->addWidget(EndToEndId_DBEdit, row++, 0, 1, 4);

    lab_gebname = label("lab_gebname", QStringLiteral("Auftraggeber: Name, Vorname / Firma "));
    grid->addWidget(lab_gebname, row++, 0, 1, 4);
    dbl_auftragg = label("dbl_auftragg", QString());
    grid->addWidget(dbl_auftragg, row++, 0, 1, 4);
    lab_gebkto = label("lab_gebkto", QStringLiteral("Konto-Nr. / IBAN "));
    lab_termin = label("lab_termin", QStringLiteral("Ausführungstermin "));
    grid->addWidget(lab_gebkto, row, 0, 1, 2);
    grid->addWidget(lab_termin, row++, 2, 1, 2);
    dbl_ktonr = label("dbl_ktonr", QString());
    dbl_IBAN = label("dbl_IBAN", QString());
    auto* ownRow = new QHBoxLayout;
    ownRow->addWidget(dbl_ktonr);
    ownRow->addWidget(dbl_IBAN);
    grid->addLayout(ownRow, row, 0, 1, 2);
    dtp_termin = new TQuorDateEdit(ShapeFormBG);
    dtp_termin->setObjectName(QStringLiteral("dtp_termin"));
    dtp_termin->setCalendarPopup(true);
    dtp_termin->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp_termin->setToolTip(QStringLiteral("Einen Termin für die Buchung auswählen"));
    grid->addWidget(dtp_termin, row++, 2, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 2);

    // The mandate and end-to-end fields stay hidden until AdjustEditorToBookingType finds an
    // account and booking type that use them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             edt_debtorMandateRef, dtp_debtorMandateRef, debitTypeComboBox, BitBtnMandateManager,
             Lab_SEPAMandate1, Lab_SEPAMandate2, lab_sepa_debittype, EndToEndId_Label,
             EndToEndId_DBEdit})
        hidden->setVisible(false);
    // Setting the sheet on the editor lets the faulty rule reach every descendant edit and date
    // edit.
    setStyleSheet(MarkStyle());

    // The tab order follows the form from top to bottom.
    QList<QWidget*> order{edt_empname,          edt_empkto,        edt_empblz, edt_debtorMandateRef,
                          dtp_debtorMandateRef, debitTypeComboBox, edt_betrag};
    for (TQuorDBFilterEdit* purpose : std::as_const(VwzEdits))
        order << purpose;
    order << EndToEndId_DBEdit << dtp_termin;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The amount edit swallows a second separator, and the name edit handles Enter and
    // Alt+Up/Down, both in eventFilter.
    edt_betrag->installEventFilter(this);
    edt_empname->installEventFilter(this);
}

// Each action runs its handler through Guarded. Added to the editor, its shortcut works while the
// editor's window is active.
void TBookingEditor::BuildActions()
{
    const auto action = [this](const char* pName, const QString& pText,
                               const QKeySequence& pShortcut, const QString& pHint,
                               std::function<void()> pRun) {
        auto* result = new QAction(pText, this);
        result->setObjectName(QString::fromLatin1(pName));
        if (!pShortcut.isEmpty())
            result->setShortcut(pShortcut);
        result->setToolTip(pHint);
        result->setStatusTip(pHint);
        connect(result, &QAction::triggered, this, [this, pRun] { Guarded(pRun); });
        addAction(result);
        return result;
    };
    DuplicateBuchungAction =
        action("DuplicateBuchungAction", QStringLiteral("Buchung &duplizieren"), {}, {},
               [this] { DuplicateBuchungActionExecute(); });
    ActionSmartPaste =
        action("ActionSmartPaste", QStringLiteral("Einfügen aus Zwischenablage"),
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
               QStringLiteral("Fügt eine Buchung aus der Zwischenablage in Remitra ein"),
               [this] { ActionSmartPasteExecute(); });
    ActionAddTemplate =
        action("ActionAddTemplate", QStringLiteral("Als Vorlage speichern"),
               QKeySequence(Qt::CTRL | Qt::Key_U),
               QStringLiteral("Legt eine Vorlage aus den eingegebenen Formular-Daten an"),
               [this] { ActionAddTemplateExecute(); });
    action("ABLZ", QStringLiteral("&Bankleitzahlen"), QKeySequence(Qt::CTRL | Qt::Key_B),
           QStringLiteral("Bankleitzahlen suchen"), [this] { ABLZExecute(); });
    // This action gets no trigger handler here. Actions() hands it to the caller, and
    // UpdatePrintActionCaption renames it for each booking type.
    ActionPrinting = new QAction(QStringLiteral("Übe&rweisungsträger bedrucken"), this);
    ActionPrinting->setObjectName(QStringLiteral("ActionPrinting"));
}

QList<QAction*> TBookingEditor::Actions() const
{
    return {DuplicateBuchungAction, ActionSmartPaste, ActionAddTemplate, ActionPrinting};
}

void TBookingEditor::ConnectFields()
{
    // Text fields are tied to textEdited, which fires only for user input. Text the code sets with
    // setText therefore never writes back through these connections.
    const QList<QPair<QLineEdit*, QString>> bound{
        {edt_empname, QStringLiteral("EmpfaengerName")},
        {edt_empkto, QStringLiteral("EmpfaengerKtoNr")},
        {edt_empblz, QStringLiteral("EmpfaengerBLZ")},
        {edt_debtorMandateRef, QStringLiteral("SEPAMandateReference")},
        {EndToEndId_DBEdit, QStringLiteral("EndToEndId")}};
    for (const auto& [field, name] : bound)
    {
        QLineEdit* edit = field;
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit] { Guarded([this, edit] { WriteEditToRow(edit); }); });
    }
    for (int line = 0; line < cPurposeLines; ++line)
    {
        QLineEdit* edit = VwzEdits[line];
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit] { Guarded([this, edit] { WriteEditToRow(edit); }); });
    }
    // Amount, account and bank code react to every change, including ones the code makes. So they
    // check fLoading, which ReadFromRow and SetEditText set while filling.
    connect(edt_betrag, &QLineEdit::textChanged, this, [this] {
        if (!fLoading)
            Guarded([this] { edt_betragChange(); });
    });
    connect(edt_empkto, &QLineEdit::textChanged, this, [this] {
        if (!fLoading)
            Guarded([this] { edt_empktoChange(); });
    });
    // Leaving the account field may fill an empty bank code from the IBAN; see edt_empktoExit.
    connect(edt_empkto, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { edt_empktoExit(); }); });
    connect(edt_empblz, &QLineEdit::textChanged, this, [this] {
        if (!fLoading)
            Guarded([this] { InstSuchenExecute(); });
    });
    connect(edt_empname, &QLineEdit::textEdited, this, [this] {
        // Completion runs after the key reached the edit, as a key-up handler would.
        Guarded([this] { edt_empnameKeyUp(0); });
    });
    // The date edits write straight to the row, as midnight of the chosen day, unless the change
    // comes from ReadFromRow.
    connect(dtp_termin, &QDateEdit::dateChanged, this, [this](const QDate& pDate) {
        if (fLoading)
            return;
        Guarded([this, pDate] { WriteField(QStringLiteral("Datum"), pDate.startOfDay()); });
    });
    connect(dtp_debtorMandateRef, &QDateEdit::dateChanged, this, [this](const QDate& pDate) {
        if (fLoading)
            return;
        Guarded([this, pDate] {
            WriteField(QStringLiteral("SEPAMandateDate"), pDate.startOfDay());
            MandateFieldChanged([this] { dtp_debtorMandateRefChange(); });
        });
    });
    // editingFinished also fires when focus leaves, so the mandate is checked only while the
    // editor is visible and not being filled.
    connect(edt_debtorMandateRef, &QLineEdit::editingFinished, this, [this] {
        if (!fLoading && isVisible())
            Guarded([this] { MandateFieldChanged({}); });
    });
    // activated fires only for a user's choice. The index changes AdjustEditorToBookingType makes
    // do not trigger a mandate update.
    connect(debitTypeComboBox, &QComboBox::activated, this, [this] {
        Guarded([this] { MandateFieldChanged([this] { debitTypeComboBoxChange(); }); });
    });
    connect(lab_h1_cb, &QComboBox::activated, this,
            [this](int pIndex) { Guarded([this, pIndex] { lab_h1_cbSelect(pIndex); }); });
    connect(cmb_TemplateByName, &QComboBox::activated, this,
            [this](int pIndex) { Guarded([this, pIndex] { cmb_TemplateByNameChange(pIndex); }); });
    // The choice is stored in the options at once, and an open templates form is told of it too.
    connect(chk_vwzbeh, &QCheckBox::toggled, this, [this](bool pOn) {
        Options().SetVwzTerminRestore(pOn);
        if (fTemplatesForm)
            fTemplatesForm->SetUseOnlyAccountData(pOn);
    });
    connect(chk_vorlage, &QCheckBox::toggled, this,
            [](bool pOn) { Options().SetVorlageRestore(pOn); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(BlzSearchBtn, &QPushButton::clicked, this,
            [this] { Guarded([this] { ABLZExecute(); }); });
    connect(BitBtnMandateManager, &QPushButton::clicked, this,
            [this] { Guarded([this] { BitBtnMandateManagerClick(); }); });
}

// Only std::exception is caught. Errors that TakeDatabaseError accepts are not shown a second time
// here, and other exceptions pass on to the caller.
void TBookingEditor::Guarded(const std::function<void()>& pAction)
{
    // Every handler is a boundary: what it raised is shown and the editor stays usable.
    try
    {
        pAction();
    }
    catch (const std::exception& e)
    {
        if (!TProgramApplication::TakeDatabaseError(e))
            TDialog::ShowError(e, QString());
    }
}

std::shared_ptr<ISettingsAccountData> TBookingEditor::Account() const
{
    // An account that cannot be read counts as no account. Every caller checks for null.
    try
    {
        return TCurrentAccount::GetInstance();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool TBookingEditor::AccountIsSEPA() const
{
    // An account counts as SEPA when its debit type is a SEPA one or it converts to IBAN.
    const auto account = Account();
    return account && (IsSEPADebitType(account->GetDebitType()) || account->GetConvertToIBAN());
}

int TBookingEditor::AnzVwz() const
{
    // The option is kept between 1 and cPurposeLines. A stored 0 gives one line, and a value above
    // the count gives all of them.
    return std::clamp(Options().AnzVwz(), 1, cPurposeLines);
}

bool TBookingEditor::IsPAIN3() const
{
    const auto account = Account();
    return account && account->GetPAINVersion() == ss00100103;
}

QDate TBookingEditor::Today() const
{
    // Today on the records' clock, which the default dates use.
    return DateTimeToQDate(TRecordClock::Today());
}

QComboBox& TBookingEditor::TypeBox() const
{
    return *lab_h1_cb;
}

QComboBox& TBookingEditor::TemplateBox() const
{
    return *cmb_TemplateByName;
}

// ---------------------------------------------------------------------------------------------
// The bound row

bool TBookingEditor::HasRow() const
{
    // A row exists while the set is open and either inserting or placed on a record; RecNo is
    // negative when it is on none.
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    return set.Active() && (set.State() == TRecordSet::dsInsert || set.RecNo() >= 0);
}

bool TBookingEditor::Editing() const
{
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    return set.State() == TRecordSet::dsEdit || set.State() == TRecordSet::dsInsert;
}

// EnsureEditing is called before every write, so typing into an empty form creates the booking.
void TBookingEditor::EnsureEditing()
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (Editing())
        return;
    if (!set.Active())
        set.Open();
    // Typing into an editor without a row starts a new booking.
    if (set.IsEmpty())
    {
        // fLoading is raised so that the listener's row-inserted notice does not reread the fresh
        // row into the form and wipe what is being typed.
        const bool loading = std::exchange(fLoading, true);
        set.Append();
        fLoading = loading;
        // The dates the editor shows, on the records' clock.
        set.SetValue(QStringLiteral("Datum"), dtp_termin->date().startOfDay());
        set.SetValue(QStringLiteral("SEPAMandateDate"), dtp_debtorMandateRef->date().startOfDay());
    }
    else
        fDatamod.DoEdit();
    SyncStateChange();
}

void TBookingEditor::SyncStateChange()
{
    // fTransactionChanged is set only while synchronisation is on and the row is in edit or insert
    // state.
    if (fSyncEnabled && Editing())
        fTransactionChanged = true;
}

void TBookingEditor::WriteField(const QString& pField, const QVariant& pValue)
{
    EnsureEditing();
    fDatamod.BetterADODataSetBuchungen().SetValue(pField, pValue);
    fTransactionChanged = true;
}

// Empty when there is no row, so callers can test fields without checking HasRow first.
QString TBookingEditor::RowText(const QString& pField) const
{
    if (!HasRow())
        return {};
    return fDatamod.BetterADODataSetBuchungen().AsString(pField);
}

void TBookingEditor::SetEditText(QLineEdit* pEdit, const QString& pText)
{
    // An unchanged text is left alone, which fires no signals and keeps the cursor where it is.
    if (pEdit->text() == pText)
        return;
    // The previous fLoading is restored instead of cleared, so a call nested in ReadFromRow keeps
    // the outer guard up.
    const bool loading = std::exchange(fLoading, true);
    pEdit->setText(pText);
    fLoading = loading;
}

// Copies one edit into its row field, tidying case and spaces first. The code calls it directly
// after a setText, because setText does not fire textEdited.
void TBookingEditor::WriteEditToRow(QLineEdit* pEdit)
{
    if (fLoading)
        return;
    // Letters of a DTA account are upper case, as its files carry them.
    if (pEdit == edt_empname || VwzEdits.contains(pEdit))
    {
        // In practice only accounts that are not SEPA upper-case. An account that converts to IBAN
        // is always SEPA, so its text keeps its case on every line.
        const bool upper = !(Account() && Account()->GetConvertToIBAN()) ||
                           (pEdit != edt_empname && VwzEdits.indexOf(pEdit) >= 5);
        if (upper && !AccountIsSEPA())
        {
            // setText puts the cursor at the end, so the caret is saved and put back.
            const int caret = pEdit->cursorPosition();
            SetEditText(pEdit, QLocale().toUpper(pEdit->text()));
            pEdit->setCursorPosition(caret);
        }
    }
    if (pEdit == edt_empkto || pEdit == edt_empblz)
    {
        QString text = pEdit->text();
        if (text.contains(u' '))
        {
            const int caret = pEdit->cursorPosition();
            SetEditText(pEdit, text.remove(u' '));
            // Removing spaces shortens the text, so the caret is capped at the new length. For
            // example, caret 7 in "DE12 34" (7 chars) becomes 6.
            pEdit->setCursorPosition(std::min<int>(caret, int(text.size())));
        }
    }
    static const QHash<QString, QString> fields{
        {QStringLiteral("edt_empname"), QStringLiteral("EmpfaengerName")},
        {QStringLiteral("edt_empkto"), QStringLiteral("EmpfaengerKtoNr")},
        {QStringLiteral("edt_empblz"), QStringLiteral("EmpfaengerBLZ")},
        {QStringLiteral("edt_debtorMandateRef"), QStringLiteral("SEPAMandateReference")},
        {QStringLiteral("EndToEndId_DBEdit"), QStringLiteral("EndToEndId")}};
    // Edits outside the table and outside the purpose lines, such as the amount, write nothing
    // here. A purpose line at index 2 writes Vwz3.
    QString field = fields.value(pEdit->objectName());
    // The cast only lets indexOf compare pointers. No member of the edit is used.
    const int line = VwzEdits.indexOf(static_cast<TQuorDBFilterEdit*>(pEdit));
    if (line >= 0)
        field = QStringLiteral("Vwz%1").arg(line + 1);
    if (!field.isEmpty())
        WriteField(field, pEdit->text());
}

void TBookingEditor::OnDataSetChanged(int pKind)
{
    // Changes the editor makes itself, while loading or saving, must not reread the row over the
    // form.
    if (fLoading || fSaving)
        return;
    if (pKind == TRecordSet::ckScrolled || pKind == TRecordSet::ckReset ||
        pKind == TRecordSet::ckRowDeleted || pKind == TRecordSet::ckRowInserted ||
        pKind == TRecordSet::ckRowChanged)
    {
        ReadFromRow();
        // Only moving to another row, a reset or a delete can change the booking type shown. Edits
        // within a row leave the layout as it is.
        if (fSyncEnabled && (pKind == TRecordSet::ckScrolled || pKind == TRecordSet::ckReset ||
                             pKind == TRecordSet::ckRowDeleted))
            LastschriftAction();
    }
}

void TBookingEditor::ReadFromRow()
{
    // The widgets are filled under fLoading, so their change signals write nothing back.
    const bool loading = std::exchange(fLoading, true);
    ClearMarks();
    const bool row = HasRow();
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    const auto text = [&](const char* pField) {
        return row ? set.AsString(QString::fromLatin1(pField)) : QString();
    };
    edt_empname->setText(text("EmpfaengerName"));
    edt_empkto->setText(text("EmpfaengerKtoNr"));
    edt_empblz->setText(text("EmpfaengerBLZ"));
    edt_debtorMandateRef->setText(text("SEPAMandateReference"));
    EndToEndId_DBEdit->setText(text("EndToEndId"));
    for (int line = 0; line < cPurposeLines; ++line)
        VwzEdits[line]->setText(row ? set.AsString(QStringLiteral("Vwz%1").arg(line + 1))
                                    : QString());
    const Currency amount = row ? set.AsCurrency(QStringLiteral("Betrag")) : Currency();
    // A zero amount shows as an empty field, not as a zero.
    edt_betrag->setText(
        amount.IsZero() ? QString() : amount.ToString(FormatSettings()->DecimalSeparator, QChar()));
    const QDateTime date = row ? set.AsDateTime(QStringLiteral("Datum")) : QDateTime();
    // A row without a date, and the empty form, show today.
    dtp_termin->setDate(date.isValid() ? date.date() : Today());
    const QDateTime granted = row ? set.AsDateTime(QStringLiteral("SEPAMandateDate")) : QDateTime();
    dtp_debtorMandateRef->setDate(granted.isValid() ? granted.date() : Today());
    fLoading = loading;
    // The bank lookup runs only when this call was not itself nested in a load, because
    // InstSuchenExecute writes BLZUnknown to the row.
    if (!fLoading)
    {
        const QSignalBlocker block(lab_inst);
        InstSuchenExecute();
    }
    // The ordering account's name, number and IBAN come from the account, not the row, so they are
    // set even without a row.
    const auto account = Account();
    dbl_auftragg->setText(account ? account->GetName() : QString());
    dbl_ktonr->setText(account ? account->GetKTO() : QString());
    dbl_IBAN->setText(account ? account->GetIBAN() : QString());
}

// ---------------------------------------------------------------------------------------------
// Layout

void TBookingEditor::UpdatePrintActionCaption(TBookingType pType)
{
    const auto account = Account();
    // For debits the caption follows the account's debit type. Without an account, or for a type
    // not listed, the debit caption stays as it was.
    if (pType == btDebit)
    {
        if (!account)
            return;
        switch (static_cast<qint8>(account->GetDebitType()))
        {
        case 0:
            ActionPrinting->setText(QStringLiteral("Einz&ugsermächtigung drucken"));
            ActionPrinting->setToolTip(
                QStringLiteral("Drucken einer Einzugsermächtigung für Lastschriften"));
            break;
        case 1:
            ActionPrinting->setText(QStringLiteral("Abb&uchungsauftrag drucken"));
            ActionPrinting->setToolTip(
                QStringLiteral("Drucken eines Abbuchungsauftrages für Lastschriften"));
            break;
        case 3:
            ActionPrinting->setText(QStringLiteral("Lastschriftmandat drucken"));
            ActionPrinting->setToolTip(
                QStringLiteral("Drucken eines SEPA-Mandats für Firmenlastschriften"));
            break;
        case 2:
        case 4:
            ActionPrinting->setText(QStringLiteral("Lastschriftmandat drucken"));
            ActionPrinting->setToolTip(
                QStringLiteral("Drucken eines SEPA-Mandats für Basislastschriften"));
            break;
        default:
            break;
        }
        return;
    }
    ActionPrinting->setText(QStringLiteral("Übe&rweisungsträger bedrucken"));
    ActionPrinting->setToolTip(
        QStringLiteral("Druckt die Überweisungsdaten in Überweisungsformulare"));
}

// Fits the form to the booking type and the account. This sets the caption, the accepted
// characters, the visible own-account field, the mandate fields and their debit kinds, the
// end-to-end field, the labels and the colours. It then shows the type in the type box.
void TBookingEditor::AdjustEditorToBookingType(TBookingType pType)
{
    UpdatePrintActionCaption(pType);
    const auto account = Account();
    const bool convert = account && account->GetConvertToIBAN();
    const bool sepa = AccountIsSEPA();
    const qint8 debitType = account ? static_cast<qint8>(account->GetDebitType()) : -1;
    // Accounts that convert to IBAN take 70 name characters from the SEPA set. All others take one
    // purpose line's length from the DTA set.
    if (convert)
    {
        edt_empname->setMaxLength(70);
        edt_empname->SetValidChars(SEPANameCharacters());
        // Every line, not only the first ones: a sixth line took no parentheses.
        for (TQuorDBFilterEdit* purpose : std::as_const(VwzEdits))
            purpose->SetValidChars(SEPANameCharacters());
    }
    else
    {
        edt_empname->setMaxLength(cPurposeLineLength);
        edt_empname->SetValidChars(DTAChars());
        for (TQuorDBFilterEdit* purpose : std::as_const(VwzEdits))
            purpose->SetValidChars(DTAChars());
    }
    dbl_IBAN->setVisible(sepa);
    dbl_ktonr->setVisible(!sepa);

    // The mandate fields show only for debits when the account's debit type value is above 1.
    // Without an account the value is -1, so they stay hidden.
    const bool mandate = debitType > 1 && pType == btDebit;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             edt_debtorMandateRef, dtp_debtorMandateRef, debitTypeComboBox, Lab_SEPAMandate1,
             Lab_SEPAMandate2, lab_sepa_debittype, BitBtnMandateManager})
        widget->setVisible(mandate);

    const QStringList items = IsPAIN3()
                                  ? QStringList{QStringLiteral("Einzel"), QStringLiteral("Folge")}
                                  : QStringList{QStringLiteral("Einzel"), QStringLiteral("Erst"),
                                                QStringLiteral("Folge")};
    // The list is rebuilt only when its length must change, and the index is kept where it still
    // fits. For example, going from three kinds to two with index 2 ("Folge") selected clamps to
    // 1, which is "Folge" in the shorter list.
    if (debitTypeComboBox->count() != items.size())
    {
        const int remembered = std::max(0, debitTypeComboBox->currentIndex());
        debitTypeComboBox->clear();
        debitTypeComboBox->addItems(items);
        debitTypeComboBox->setCurrentIndex(remembered < items.size() ? remembered
                                                                     : int(items.size()) - 1);
    }

    const bool endToEnd = account && account->GetEndToEndIdEditable() && sepa;
    EndToEndId_Label->setVisible(endToEnd);
    EndToEndId_DBEdit->setVisible(endToEnd);

    if (pType == btDebit)
    {
        lab_empname->setText(QStringLiteral("Zahlungspflichtiger: Name, Vorname / Firma"));
        lab_empkto->setText(QStringLiteral("Konto-Nr. / IBAN des Zahlungspfl."));
        lab_gebname->setText(QStringLiteral("Empfänger: Name, Vorname / Firma"));
        if (std::exchange(fShownColours, btDebit) != btDebit)
            ShapeFormBG->setStyleSheet(
                QStringLiteral("#ShapeFormBG { background: rgb(255,198,198); border: 1px solid "
                               "rgb(224,89,89); }"));
        if (mandate)
        {
            // Without a reference in the row, the manager may find one by the debtor's account
            // number. A stored mandate then sets the kind shown, and otherwise the first kind is
            // taken when none is selected.
            QString reference = RowText(QStringLiteral("SEPAMandateReference"));
            if (reference.isEmpty() && MandateManager())
                MandateManager()->TryFindMandate(RowText(QStringLiteral("EmpfaengerKtoNr")),
                                                 reference);
            const auto stored = reference.isEmpty() || !MandateManager()
                                    ? nullptr
                                    : MandateManager()->GetMandateByRef(reference);
            if (stored)
                ShowMandateTypeOfMandate(stored);
            else if (debitTypeComboBox->currentIndex() < 0)
                debitTypeComboBox->setCurrentIndex(0);
        }
    }
    else
    {
        lab_empname->setText(QStringLiteral("Empfänger: Name, Vorname / Firma"));
        lab_empkto->setText(QStringLiteral("Konto-Nr. / IBAN des Empfängers"));
        lab_gebname->setText(QStringLiteral("Auftraggeber: Name, Vorname / Firma"));
        // Restyling every child costs more than the rest of a save; only a change repaints.
        if (std::exchange(fShownColours, btTransfer) != btTransfer)
            ShapeFormBG->setStyleSheet(
                QStringLiteral("#ShapeFormBG { background: rgb(255,204,154); border: 1px solid "
                               "rgb(228,147,30); }"));
    }
    {
        // Signals are blocked so that showing the type is not taken as a choice.
        const QSignalBlocker block(lab_h1_cb);
        lab_h1_cb->setCurrentIndex(int(pType));
    }
    // Repainted at once, so the new heading shows before any long work that follows.
    lab_h1_cb->repaint();
}

void TBookingEditor::AdjustVerwendungszwecke()
{
    const int count = AnzVwz();
    // SEPA accounts show at most five lines. With the option at 7, a SEPA account shows 5 and an
    // account that is not SEPA shows 7.
    const int shown = AccountIsSEPA() ? std::min(count, 5) : count;
    for (int line = 0; line < cPurposeLines; ++line)
        VwzEdits[line]->setVisible(line < shown);
    ShapeFormBG->setMinimumHeight(PanelHeight());

    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // Only the first line past the visible count is checked in every loaded booking. With count 4
    // that is Vwz5. The dialog can be switched off under its key.
    if (count >= cPurposeLines || !set.Active() || set.IsEmpty())
        return;
    const int field = set.FieldIndex(QStringLiteral("Vwz%1").arg(count + 1));
    bool found = false;
    for (int row = 0; row < set.RecordCount() && !found && field >= 0; ++row)
        found = !set.RowValue(row, field).toString().isEmpty();
    if (found)
        TDialog::ShowDoNotAskAgainDialog(
            QStringLiteral(
                "Einige Buchungen verwenden mehr Verwendungszweckzeilen als eingestellt. "
                "Diese überschüssigen Zeilen werden ignoriert. Die Anzahl der "
                "Verwendungszweckzeilen können Sie in den Einstellungen unter "
                "\"Allgemein\" erhöhen."),
            QStringLiteral("WarnOnInvisiblePurposes"), diWarning);
}

int TBookingEditor::PanelHeight() const
{
    // At least three lines are always counted. For example, AnzVwz 2 gives 3 * 20 + 294 = 354.
    return std::max(AnzVwz(), 3) * cPanelLineHeight + cPanelBaseHeight;
}

void TBookingEditor::LastschriftAction()
{
    const auto account = Account();
    if (!account)
        return;
    // A new or empty booking takes the account's default type. A filled row takes debit from its
    // Lastschrift flag and otherwise the type from its DTA key. A field that cannot be read falls
    // back to transfer.
    TBookingType type = account->GetDefaultBookingType();
    if (HasRow() && !IsTransactionEmpty())
    {
        const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
        try
        {
            type = set.AsInteger(QStringLiteral("Lastschrift")) == 1
                       ? btDebit
                       : TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
                             set.AsString(QStringLiteral("Zahlungsschluessel")));
        }
        catch (const std::exception&)
        {
            type = btTransfer;
        }
    }
    AdjustEditorToBookingType(type);
}

bool TBookingEditor::AskToEnableDebits()
{
    const auto account = Account();
    const QString hint =
        account && account->GetConvertToIBAN()
            ? QStringLiteral("Öffnet die Einstellungen, um eine Lastschriftart auszuwählen.\n"
                             "Für SEPA-Lastschriften benötigen Sie eine Gläubiger-ID, die Sie von "
                             "Ihrer Bank oder der Bundesbank erhalten.")
            : QStringLiteral("Öffnet die Einstellungen, um eine Lastschriftart auszuwählen.");
    // The second button, which keeps debits off, is the default. Only the first button, and only
    // with a settings handler set, opens the settings.
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Bitte wählen Sie zunächst die gewünschte Lastschriftart in den "
                       "Einstellungen aus."),
        QStringLiteral("Lastschriften deaktiviert"), QApplication::applicationName(), diWarning, {},
        {QStringLiteral("Einstellungen öffnen"), QStringLiteral("Keine Lastschriften verwenden")},
        {hint, QStringLiteral("Wechselt zurück zur vorherigen Buchungsart.")},
        mrFirstCustomButton + 1);
    if (answer != mrFirstCustomButton || !OnShowSettings)
        return false;
    OnShowSettings(3);
    // The cached account is dropped so the next Account() reads the settings just saved. A debit
    // type of 0 or more then means debits are on.
    TCurrentAccount::DestroyInstance();
    const auto reread = Account();
    return reread && static_cast<qint8>(reread->GetDebitType()) >= 0;
}

void TBookingEditor::lab_h1_cbSelect(int pIndex)
{
    auto account = Account();
    if (!account)
        return;
    // A negative debit type means the account has debits switched off.
    if (pIndex == btDebit && static_cast<qint8>(account->GetDebitType()) < 0)
    {
        if (!AskToEnableDebits())
        {
            account = Account();
            TBookingType type = account->GetDefaultBookingType();
            // Declining debits also clears debit as the stored default type, so new bookings are
            // transfers.
            if (type == btDebit)
            {
                fDatamod.UpdateBetterADODataSetEinst(QStringLiteral("DefaultType"), 0);
                type = btTransfer;
            }
            if (HasRow())
            {
                fDatamod.SetTransactiontype(type);
                fTransactionChanged = true;
            }
            AdjustEditorToBookingType(type);
            return;
        }
        pIndex = btDebit;
    }
    // Indexes outside the booking types, such as -1 from an empty box, change nothing.
    if (pIndex < btTransfer || pIndex > btCapitalForming)
        return;
    // The choice becomes the default type for new bookings. It is written to the row when one
    // exists, or when the form is empty, in which case EnsureEditing appends one.
    fDatamod.UpdateBetterADODataSetEinst(QStringLiteral("DefaultType"), pIndex);
    if (HasRow() || IsFormEmpty())
    {
        EnsureEditing();
        fDatamod.SetTransactiontype(TBookingType(pIndex));
        fTransactionChanged = true;
    }
    AdjustEditorToBookingType(TBookingType(pIndex));
    // The name is selected so typing replaces it.
    edt_empname->setFocus();
    edt_empname->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Purpose lines

void TBookingEditor::SetPurposeLines(const QString& pText)
{
    EnsureEditing();
    QStringList lines;
    // Each line is taken from the text's CRLF breaks and trimmed.
    SplitTrimmed(pText, lines, QStringLiteral("\r\n"));
    if (AnzVwz() < 4 && !pText.isEmpty())
        TDialog::Show(QStringLiteral("Um Skonto im Verwendungszweck richtig darzustellen, müssen "
                                     "Sie mehr Zeilen anzeigen lassen.\r\nUnter 'Einstellungen' "
                                     "können Sie die Anzahl der Verwendungszweck-Zeilen erhöhen."),
                      dtInformation, {dbOk}, drOk);
    // Missing lines are padded with empties, so every line is overwritten, the hidden ones
    // included. Empty text clears all of them, which is what Button1Click relies on. Lines beyond
    // cPurposeLines are dropped.
    while (lines.size() < cPurposeLines)
        lines << QString();
    for (int line = 0; line < cPurposeLines; ++line)
    {
        VwzEdits[line]->setText(lines[line]);
        // setText fires no textEdited, so the row is written explicitly.
        WriteEditToRow(VwzEdits[line]);
    }
}

QString TBookingEditor::GetPurposeText() const
{
    // Hidden lines count too. Empty lines are skipped, so "A", "", "B" give "A\r\nB".
    QString result;
    for (const TQuorDBFilterEdit* purpose : VwzEdits)
        if (!purpose->text().isEmpty())
            result = ConcatWithSeparator(result, purpose->text(), QStringLiteral("\r\n"));
    return result;
}

void TBookingEditor::Button1Click()
{
    SetPurposeLines(QString());
}

void TBookingEditor::FocusFirstMissingField()
{
    // Focus goes to the first of these that is missing: name, bank code, account number, the
    // mandate reference whenever it is visible, a zero amount. With none missing it goes to the
    // first purpose line.
    const auto empty = [this](const char* pField) {
        return RowText(QString::fromLatin1(pField)).isEmpty();
    };
    if (empty("EmpfaengerName"))
        edt_empname->setFocus();
    else if (empty("EmpfaengerBLZ"))
        edt_empblz->setFocus();
    else if (empty("EmpfaengerKtoNr"))
        edt_empkto->setFocus();
    else if (edt_debtorMandateRef->isVisible())
        edt_debtorMandateRef->setFocus();
    else if (HasRow() &&
             fDatamod.BetterADODataSetBuchungen().AsCurrency(QStringLiteral("Betrag")).IsZero())
        edt_betrag->setFocus();
    else
        VwzEdits[0]->setFocus();
}

bool TBookingEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only key presses are handled here, and a true result keeps the key from the edit.
    if (pEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(pWatched, pEvent);
    auto* key = static_cast<QKeyEvent*>(pEvent);
    bool consumed = false;
    Guarded([&] {
        const int line = VwzEdits.indexOf(static_cast<TQuorDBFilterEdit*>(pWatched));
        if (line >= 0)
            consumed = VwzKeyPress(line + 1, key);
        else if (pWatched == edt_betrag)
            consumed = AmountKeyPress(key);
        else if (pWatched == edt_empname)
            consumed = NameKeyDown(key);
    });
    return consumed || QWidget::eventFilter(pWatched, pEvent);
}

bool TBookingEditor::VwzKeyPress(int pLine, QKeyEvent* pEvent)
{
    const bool enter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    const bool backspace = pEvent->key() == Qt::Key_Backspace;
    const QString typed = pEvent->text();
    // A character is a single printable key accepted by the first line's character set and pressed
    // without Ctrl. Other keys besides Enter and Backspace pass to the edit.
    const bool character = typed.size() == 1 && typed.at(0).unicode() >= 32 &&
                           VwzEdits[0]->IsValidChar(typed.at(0)) &&
                           !(pEvent->modifiers() & Qt::ControlModifier);
    if (!enter && !backspace && !character)
        return false;
    TQuorDBFilterEdit* current = VwzEdits[pLine - 1];
    // The next line counts only within the configured number of lines and while it is visible.
    TQuorDBFilterEdit* next = pLine < AnzVwz() ? VwzEdits[pLine] : nullptr;
    if (enter)
    {
        if (next && next->isVisible())
        {
            next->setFocus();
            return true;
        }
        return false;
    }
    // A key on a full line runs into the next line. Without a next line the key passes on, and the
    // edit's maximum length refuses it.
    if (character && current->text().size() >= cPurposeLineLength)
    {
        if (!next || !next->isVisible())
            return false;
        // The word being typed goes along, so that it stays whole in one line.
        QString line = current->text();
        // RunOnIntoNextLine shortens line in place and returns what moves, with the typed
        // character. Empty means nothing could move, and the key passes on.
        const QString moved = RunOnIntoNextLine(line, current->cursorPosition(), typed.at(0),
                                                next->text().size(), cPurposeLineLength);
        if (moved.isEmpty())
            return false;
        if (line.size() != current->text().size())
        {
            SetEditText(current, line);
            WriteEditToRow(current);
        }
        next->setFocus();
        QString text = moved + next->text();
        if (!AccountIsSEPA())
            text = QLocale().toUpper(text);
        next->setText(text);
        // The cursor lands after the moved text, where typing goes on.
        next->setCursorPosition(int(moved.size()));
        WriteEditToRow(next);
        return true;
    }
    // Backspace in an empty line goes back to the end of the previous line. If that line is full
    // it loses its last character, as a backspace there would remove it.
    if (backspace && pLine > 1 && current->text().isEmpty())
    {
        TQuorDBFilterEdit* previous = VwzEdits[pLine - 2];
        previous->setFocus();
        if (previous->text().size() > cPurposeLineLength - 1)
        {
            previous->setText(previous->text().left(cPurposeLineLength - 1));
            WriteEditToRow(previous);
        }
        previous->setCursorPosition(int(previous->text().size()));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Amount

bool TBookingEditor::AmountKeyPress(QKeyEvent* pEvent)
{
    // Caps Lock turns nothing of an amount into letters, but it is on for the fields that follow.
    if (!QApplication::activeModalWidget() && OnShowBalloonHint && TCapsLockNotice::IsDue(*pEvent))
        OnShowBalloonHint(*edt_betrag, TCapsLockNotice::Header());
    // A second separator is swallowed. With a selection it may replace the existing one, so it
    // goes through.
    const QChar separator = FormatSettings()->DecimalSeparator;
    return pEvent->text() == QString(separator) && edt_betrag->text().contains(separator) &&
           !edt_betrag->hasSelectedText();
}

// Cleans the typed amount and stores it. Empty or non-numeric text stores zero, and non-numeric
// text is also cleared with a message.
void TBookingEditor::edt_betragChange()
{
    QString text = edt_betrag->text();
    if (text.isEmpty())
    {
        WriteField(QStringLiteral("Betrag"), 0);
        return;
    }
    const QChar separator = FormatSettings()->DecimalSeparator;
    text.remove(QStringLiteral("€"));
    if (!text.isEmpty() && !IsNumeric(text, true))
    {
        SetEditText(edt_betrag, QString());
        WriteField(QStringLiteral("Betrag"), 0);
        TDialog::Show(QStringLiteral("Bitte überprüfen Sie den Betrag "), dtError, {dbOk}, drOk);
        return;
    }
    // Dot and comma both become the locale separator. More than one separator then empties the
    // text, so "1.5,2" is cleared and stores zero.
    text.replace(u'.', separator).replace(u',', separator);
    if (text.count(separator) > 1)
        text.clear();
    const QStringList parts = text.split(u',');
    // Decimals are cut to two. With a comma separator, "12.345" becomes "12,345" and then "12,34".
    if (parts.size() == 2 && parts[1].size() > 2)
        text = parts[0] + u',' + parts[1].left(2);
    if (text != edt_betrag->text())
    {
        const int caret = std::min<int>(edt_betrag->cursorPosition(), int(text.size()));
        SetEditText(edt_betrag, text);
        edt_betrag->setCursorPosition(caret);
    }
    // Unparsable text is stored as a zero amount.
    WriteField(QStringLiteral("Betrag"),
               Currency::Parse(text, separator).value_or(Currency()).Raw());
}

Currency TBookingEditor::AmountValue() const
{
    return Currency::Parse(edt_betrag->text().trimmed(), FormatSettings()->DecimalSeparator)
        .value_or(Currency());
}

// ---------------------------------------------------------------------------------------------
// Account and bank code

void TBookingEditor::edt_empktoChange()
{
    // Shows the bank name for the typed number and bank code as they are, in red when the bank is
    // unknown. Nothing is written to the row.
    QString text = edt_empkto->text();
    if (text.contains(u' '))
        SetEditText(edt_empkto, text.remove(u' '));
    TSmartAccountData account;
    account.FillRawData(text, edt_empblz->text(), QString(), true, false);
    lab_inst->setText(account.GetBankName());
    lab_inst->setStyleSheet(account.GetErrors().Contains(deBankUnknown)
                                ? QStringLiteral("color: rgb(255,0,0);")
                                : QString());
}

void TBookingEditor::edt_empktoExit()
{
    // Only an account number left with an empty bank code fills the code, using the BIC derived
    // from the number.
    if (!edt_empblz->text().isEmpty() || edt_empkto->text().isEmpty())
        return;
    TSmartAccountData account;
    account.FillRawData(edt_empkto->text(), QString(), QString(), true, false);
    if (account.GetErrors().Contains(deBIC) || account.GetBIC().isEmpty())
        return;
    // SetEditText keeps textChanged from running the lookup, so it is called here. The BIC reaches
    // the row only while a booking is already being edited.
    SetEditText(edt_empblz, account.GetBIC());
    InstSuchenExecute();
    if (Editing())
        fDatamod.BetterADODataSetBuchungen().SetValue(QStringLiteral("EmpfaengerBLZ"),
                                                      account.GetBIC());
}

void TBookingEditor::InstSuchenExecute()
{
    // fSmartAccount keeps the last check for the typed account and bank code.
    fSmartAccount->FillRawData(edt_empkto->text(), edt_empblz->text(), QString(), true, false);
    const TErrors errors = fSmartAccount->GetErrors();
    QString name;
    // The directory is asked only when the check found no BIC or bank-code error. Otherwise name
    // stays empty and the label shows "---".
    if (!errors.Contains(deBIC) && !errors.Contains(deBLZ))
        fDatamod.FindBank(QString(edt_empblz->text()).remove(u' '), name);
    if (name.isEmpty())
    {
        lab_inst->setText(QStringLiteral("---"));
        lab_inst->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    }
    else
    {
        lab_inst->setText(name);
        lab_inst->setStyleSheet(QString());
    }
    // BLZUnknown is written only while editing, because an unknown code must not start an edit.
    if (Editing() && !fLoading)
        fDatamod.BetterADODataSetBuchungen().SetValue(QStringLiteral("BLZUnknown"),
                                                      name.isEmpty() ? 1 : 0);
    // A bank name found by the account check replaces the directory's, in red when that check
    // found the bank unknown.
    if (!fSmartAccount->GetBankName().isEmpty())
    {
        lab_inst->setText(fSmartAccount->GetBankName());
        lab_inst->setStyleSheet(
            errors.Contains(deBankUnknown) ? QStringLiteral("color: rgb(255,0,0);") : QString());
    }
}

void TBookingEditor::ABLZExecute()
{
    TSmartAccountData account;
    account.FillRawData(edt_empkto->text(), QString(), QString(), true, false);
    // A number that checks as a valid SEPA account asks the search for a BIC, otherwise for a bank
    // code. OnShowBankSearch can replace the dialog.
    const QString chosen = OnShowBankSearch ? OnShowBankSearch(account.GetIsValidSEPA())
                                            : TBLZForm::SearchForBankDialog(account.GetIsValidSEPA());
    if (chosen.isEmpty())
        return;
    // The field is set even when another user holds the booking and the write fails.
    try
    {
        SetEditText(edt_empblz, chosen);
        WriteField(QStringLiteral("EmpfaengerBLZ"), chosen);
    }
    catch (const EMultiUserDatabaseException&)
    {
        // Another user holds the booking; the field keeps its value until the next read.
    }
    // The lookup runs either way, so the label matches the field.
    InstSuchenExecute();
}

// ---------------------------------------------------------------------------------------------
// Name completion

bool TBookingEditor::NameKeyDown(QKeyEvent* pEvent)
{
    // Alt+Up/Down opens the template list. The key is consumed even while the list is hidden.
    if ((pEvent->modifiers() & Qt::AltModifier) &&
        (pEvent->key() == Qt::Key_Down || pEvent->key() == Qt::Key_Up))
    {
        if (cmb_TemplateByName->isVisible())
        {
            cmb_TemplateByName->setFocus();
            cmb_TemplateByName->showPopup();
        }
        return true;
    }
    if (pEvent->key() != Qt::Key_Return && pEvent->key() != Qt::Key_Enter)
        return false;
    // Enter applies the current template only when its name equals the typed one, ignoring case
    // and surrounding spaces. Otherwise Enter goes on to the edit.
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    if (!templates.Active() || templates.RecNo() < 0)
        return false;
    if (edt_empname->text().trimmed().compare(
            templates.AsString(QStringLiteral("EmpfaengerName")).trimmed(), Qt::CaseInsensitive) !=
        0)
        return false;
    // The second argument is true when the fix-purpose option is off.
    VorlageEintragen(templates.AsInteger(QStringLiteral("ID")), !Options().VwzTerminRestore());
    FocusFirstMissingField();
    return true;
}

void TBookingEditor::edt_empnameKeyUp(int)
{
    // Only the text before the caret is matched, and anything after it is replaced.
    const QString prefix = edt_empname->text().left(edt_empname->cursorPosition());
    const qint64 id = FindTemplateIdByNamePrefix(prefix);
    if (id < 0)
        return;
    TRecordSet& templates = fDatamod.BetterADODataSetVorlagen();
    if (!templates.Active())
        templates.Open();
    if (!templates.Locate(QStringLiteral("ID"), id))
        return;
    const QString name = templates.AsString(QStringLiteral("EmpfaengerName"));
    if (name.size() <= prefix.size())
        return;
    // The typed part keeps its case and the rest comes from the template. With prefix "mül" and
    // template "Müller GmbH" the text becomes "müller GmbH", and the last 8 characters are
    // selected so the next key overwrites them.
    const QString completed = prefix + name.mid(prefix.size());
    SetEditText(edt_empname, completed);
    // Applying the template is left to Enter, in NameKeyDown.
    edt_empname->setSelection(int(prefix.size()), int(completed.size() - prefix.size()));
    WriteField(QStringLiteral("EmpfaengerName"), completed);
}

// ---------------------------------------------------------------------------------------------
// Marks

void TBookingEditor::MarkFaultyFields(TErrors pErrors)
{
    ClearMarks();
    const auto mark = [this](QWidget* pWidget) {
        SetMarked(*pWidget, true);
        // Marked fields are remembered by object name for ClearMarks and MarkedFields.
        fMarked << pWidget->objectName();
    };
    if (pErrors.Contains(deName) || pErrors.Contains(deAccountNameInvalid))
        mark(edt_empname);
    if (pErrors.Contains(deIBAN) || pErrors.Contains(deKTO) || pErrors.Contains(deIBANBICMismatch))
        mark(edt_empkto);
    if (pErrors.Contains(deBIC) || pErrors.Contains(deBLZ) || pErrors.Contains(deBankUnknown))
        mark(edt_empblz);
    if (pErrors.Contains(deAmount))
        mark(edt_betrag);
    if (pErrors.Contains(dePurposeMissing))
        mark(VwzEdits[0]);
    if (pErrors.Contains(deExecutionDate) || pErrors.Contains(deExecutionDateNotRecognized))
        mark(dtp_termin);
    if (pErrors.Contains(deMandateReference) || pErrors.Contains(deMandateMismatch) ||
        pErrors.Contains(deMandateExpired) || pErrors.Contains(deMandateUsedSingle))
        mark(edt_debtorMandateRef);
    if (pErrors.Contains(deEndToEndId))
        mark(EndToEndId_DBEdit);
}

void TBookingEditor::SetMarked(QWidget& pWidget, bool pMarked)
{
    // The style sheet reads the property only when the widget is styled again.
    pWidget.setProperty("faulty", pMarked);
    pWidget.style()->unpolish(&pWidget);
    pWidget.style()->polish(&pWidget);
}

void TBookingEditor::ClearMarks()
{
    // Names are looked up under ShapeFormBG, where every widget that can be marked lives. A name
    // not found is skipped.
    for (const QString& name : std::as_const(fMarked))
        if (auto* widget = ShapeFormBG->findChild<QWidget*>(name))
            SetMarked(*widget, false);
    fMarked.clear();
}

QStringList TBookingEditor::MarkedFields() const
{
    return fMarked;
}
