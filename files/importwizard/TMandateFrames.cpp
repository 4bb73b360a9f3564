/*
 * Builds the import-wizard pages that choose how imported debits get SEPA mandates and how DTA
 * purpose lines become mandate references, end-to-end references or the imported purpose text.
 * Each frame keeps a shared IImportSettings. User edits go straight into it through signal
 * handlers, while ReadSettingsAndUpdateFrame copies the settings back into the controls with those
 * handlers blocked by TSignalsBlocked. TDTAPurposeCutFrame builds the common line, start and
 * length controls and reaches the settings only through eight virtual accessors, which
 * TDTAMandateReferenceFrame and TDTAEndToEndIDFrame map to their own settings. Controls that only
 * matter for one radio choice are kept in fDependents and are enabled or disabled together.
 */
#include "files/importwizard/TMandateFrames.h"

#include "files/import/IImportSettings.h"
#include "files/importwizard/TAccountFrames.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Builds a word-wrapped label for the long explanatory texts, so they break at the frame width
// instead of widening the page.
QLabel* Info(const QString& pText, QWidget* pParent)
{
    auto* label = new QLabel(pText, pParent);
    label->setWordWrap(true);
    return label;
}

// The range is set before the value because setValue clamps to the current range, so the start
// value is checked against the limits given here rather than against the spin box's default range.
QSpinBox* Spin(int pMinimum, int pMaximum, int pValue, QWidget* pParent)
{
    auto* spin = new QSpinBox(pParent);
    spin->setRange(pMinimum, pMaximum);
    spin->setValue(pValue);
    return spin;
}

// Blocks the signals of every given object while it lives.
class TSignalsBlocked
{
public:
    // Holds one heap-allocated QSignalBlocker per object. When the vector is destroyed at scope
    // end, each blocker restores its object's earlier blocked state, so an object that was already
    // blocked stays blocked afterwards.
    explicit TSignalsBlocked(std::initializer_list<QObject*> pObjects)
    {
        for (QObject* object : pObjects)
            fBlockers.emplace_back(std::make_unique<QSignalBlocker>(object));
    }

private:
    std::vector<std::unique_ptr<QSignalBlocker>> fBlockers;
};
} // namespace

TMultiDebitsFrame::TMultiDebitsFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Lastschriften aus der Datei importieren als:"), this));
    ImportAsMultiDebits_RadioButton =
        new QRadioButton(QStringLiteral("Mehrfachlastschriften"), this);
    ImportAsMultiDebits_Label = new QLabel(this);
    ImportAsMultiDebits_Label->setIndent(20);
    ImportAsSingleDebits_RadioButton =
        new QRadioButton(QStringLiteral("Einzellastschriften"), this);
    auto* singleLabel =
        new QLabel(QStringLiteral("Es werden Einzelmandate für die Lastschriften angelegt."), this);
    singleLabel->setIndent(20);
    layout->addWidget(ImportAsMultiDebits_RadioButton);
    layout->addWidget(ImportAsMultiDebits_Label);
    layout->addWidget(ImportAsSingleDebits_RadioButton);
    layout->addWidget(singleLabel);
    layout->addStretch(1);
    layout->addWidget(Info(
        QStringLiteral(
            "Um eine Lastschrift im SEPA-Verfahren einziehen zu können, wird ein Lastschriftmandat "
            "benötigt.\n\nMit dem Lastschriftmandat ermächtigt der Zahlungspflichtige den "
            "Zahlungsempfänger zum Einzug einer oder mehrerer Lastschriften.\nMit einem "
            "Einzelmandat darf einmalig eine Einzellastschrift vom Konto des Zahlungspflichtigen "
            "eingezogen werden.\nMit einem Mehrfachmandat dürfen beliebig viele "
            "Mehrfachlastschriften eingezogen werden. Mehrfachmandate werden für wiederkehrende "
            "Zahlungen wie beispielsweise monatlich fällige Mitgliedsbeiträge für einen Verein "
            "verwendet."),
        this));
    // QRadioButtons with the same parent are auto-exclusive, so a switch toggles both buttons and
    // this handler runs twice. It reads the multi button rather than the toggled flag, so both
    // calls write the same value.
    for (QRadioButton* button : {ImportAsMultiDebits_RadioButton, ImportAsSingleDebits_RadioButton})
        connect(button, &QRadioButton::toggled, this, [this] {
            fImportSettings->SetMandateMulti(ImportAsMultiDebits_RadioButton->isChecked());
        });
    // The handlers above are already connected, so this first load relies on the blocking inside
    // ReadSettingsAndUpdateFrame to avoid writing the just-read value back into the settings.
    ReadSettingsAndUpdateFrame();
}

void TMultiDebitsFrame::ReadSettingsAndUpdateFrame()
{
    // Without the blocker, each setChecked would fire the toggled handlers and write the settings
    // while they are being read.
    const TSignalsBlocked blocked{ImportAsMultiDebits_RadioButton,
                                  ImportAsSingleDebits_RadioButton};
    ImportAsMultiDebits_RadioButton->setChecked(fImportSettings->GetMandateMulti());
    ImportAsSingleDebits_RadioButton->setChecked(!fImportSettings->GetMandateMulti());
    // Picks the account whose PAIN version decides the label. When the settings take the account
    // from the file, that is the current account; otherwise it is the account SelectedAccountOf
    // finds in the settings.
    const std::shared_ptr<ISettingsAccountData> account = fImportSettings->GetUseAccountFromFile()
                                                              ? TCurrentAccount::GetInstance()
                                                              : SelectedAccountOf(*fImportSettings);
    // Only an existing account whose PAIN version equals ss00100103 gets the follow-up-mandate
    // text (Folgemandate). A null account or any other version gets the first-mandate text
    // (Erstmandate).
    ImportAsMultiDebits_Label->setText(
        account && account->GetPAINVersion() == ss00100103
            ? QStringLiteral("Es werden Folgemandate für die Lastschriften angelegt oder bereits "
                             "vorhandene verwendet.")
            : QStringLiteral("Es werden Erstmandate für die Lastschriften angelegt oder bereits "
                             "vorhandene Erst- oder Folgemandate verwendet."));
}

// ---------------------------------------------------------------------------------------------

TOverwriteMandatesFrame::TOverwriteMandatesFrame(QWidget* pOwner,
                                                 std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    OverwriteMandates_CheckBox =
        new QCheckBox(QStringLiteral("Vorhandene SEPA-Lastschriftmandate überschreiben"), this);
    // The box is set before the toggled handler is connected, so reading the setting does not
    // write it back.
    OverwriteMandates_CheckBox->setChecked(fImportSettings->GetOverWriteExistingMandateReference());
    layout->addWidget(OverwriteMandates_CheckBox);
    layout->addStretch(1);
    layout->addWidget(Info(
        QStringLiteral(
            "In der Regel sollte dieser Haken NICHT gesetzt sein, um keine Mandatsinformationen "
            "durch das Überschreiben zu verlieren.\nDiese Einstellung ist nur relevant, wenn Sie "
            "Lastschriften zusammen mit Mandatsreferenzen importieren.\n\nOption aktiviert:\nWenn "
            "beim Import von SEPA-Lastschriften eine Mandatsreferenz erkannt wird, die bereits in "
            "der Mandatsverwaltung von Remitra gespeichert ist, wird das zugehörige Mandat "
            "überschrieben.\n\nOption deaktiviert:\nWenn beim Import von SEPA-Lastschriften eine "
            "Mandatsreferenz erkannt wird, die bereits in der Mandatsverwaltung von Remitra "
            "gespeichert ist, wird folgendermaßen verfahren: \nWenn das Mandat zur importierten "
            "Kontoverbindung passt, wird es verwendet.\nAndernfalls wird ein neues Mandat mit "
            "einer automatisch generierten Mandatsreferenz für die importierte Lastschrift "
            "angelegt."),
        this));
    // The new state is written straight through, so the setting follows every change, including
    // setChecked calls made on the box later.
    connect(OverwriteMandates_CheckBox, &QCheckBox::toggled, this, [this](bool pChecked) {
        fImportSettings->SetOverWriteExistingMandateReference(pChecked);
    });
}

// ---------------------------------------------------------------------------------------------

TDTAPurposeCutFrame::TDTAPurposeCutFrame(QWidget* pOwner,
                                         std::shared_ptr<IImportSettings> pSettings,
                                         const QString& pFirstCaption, const QString& pUseCaption,
                                         const QString& pLineSuffix, const QString& pInfo)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QGridLayout(this);
    First_RadioButton = new QRadioButton(pFirstCaption, this);
    UsePurpose_RadioButton = new QRadioButton(pUseCaption, this);
    PurposeLine_SpinEdit = Spin(1, 14, 1, this);
    StartAtChar_SpinEdit = Spin(1, 26, 1, this);
    AmountOfChars_SpinEdit = Spin(1, 27, 27, this);
    auto* lineLabel = new QLabel(QStringLiteral("Benutze Verwendungszweckzeile"), this);
    auto* lineSuffix = new QLabel(pLineSuffix, this);
    auto* startLabel = new QLabel(QStringLiteral("Beginne bei Zeichen"), this);
    auto* amountLabel = new QLabel(QStringLiteral("Zu verwendende Zeichen"), this);
    layout->addWidget(First_RadioButton, 0, 0, 1, 3);
    layout->addWidget(UsePurpose_RadioButton, 1, 0, 1, 3);
    layout->addWidget(lineLabel, 2, 0);
    layout->addWidget(PurposeLine_SpinEdit, 2, 1);
    layout->addWidget(lineSuffix, 2, 2);
    layout->addWidget(startLabel, 3, 0);
    layout->addWidget(StartAtChar_SpinEdit, 3, 1);
    layout->addWidget(amountLabel, 4, 0);
    layout->addWidget(AmountOfChars_SpinEdit, 4, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(5, 1);
    layout->addWidget(Info(pInfo, this), 6, 0, 1, 3);
    // These spin boxes and their labels are enabled only while the purpose radio button is
    // checked. Both radio buttons and the info label stay enabled.
    fDependents = {
        PurposeLine_SpinEdit, StartAtChar_SpinEdit, AmountOfChars_SpinEdit, lineLabel, lineSuffix,
        startLabel,           amountLabel};
    // Any change writes all four values at once. A radio switch fires toggled on both buttons, so
    // WriteSettings runs twice with the same values.
    for (QRadioButton* button : {First_RadioButton, UsePurpose_RadioButton})
        connect(button, &QRadioButton::toggled, this, [this] { WriteSettings(); });
    for (QSpinBox* spin : {PurposeLine_SpinEdit, StartAtChar_SpinEdit, AmountOfChars_SpinEdit})
        connect(spin, &QSpinBox::valueChanged, this, [this] { WriteSettings(); });
}

void TDTAPurposeCutFrame::ReadSettingsAndUpdateFrame()
{
    // All five inputs are blocked so that setting them does not run WriteSettings. Otherwise,
    // after the first setValue, WriteSettings would store the new value together with old numbers
    // still shown in the other spin boxes.
    const TSignalsBlocked blocked{First_RadioButton, UsePurpose_RadioButton, PurposeLine_SpinEdit,
                                  StartAtChar_SpinEdit, AmountOfChars_SpinEdit};
    UsePurpose_RadioButton->setChecked(GetUse());
    First_RadioButton->setChecked(!GetUse());
    PurposeLine_SpinEdit->setValue(GetLine());
    StartAtChar_SpinEdit->setValue(GetStart());
    AmountOfChars_SpinEdit->setValue(GetAmount());
    // Blocked signals also skip the enabling done in WriteSettings, so it is applied here
    // directly.
    UpdateEnabling();
}

void TDTAPurposeCutFrame::WriteSettings()
{
    // Goes through the virtual setters, so the same controls feed whichever settings the subclass
    // maps them to. All four values are written even when the first radio button is chosen and the
    // spin boxes are disabled.
    SetUse(UsePurpose_RadioButton->isChecked());
    SetLine(PurposeLine_SpinEdit->value());
    SetStart(StartAtChar_SpinEdit->value());
    SetAmount(AmountOfChars_SpinEdit->value());
    UpdateEnabling();
}

void TDTAPurposeCutFrame::UpdateEnabling()
{
    for (QWidget* widget : fDependents)
        widget->setEnabled(UsePurpose_RadioButton->isChecked());
}

// Leaves the controls at the defaults from Spin. They show the stored values only after
// ReadSettingsAndUpdateFrame is called.
TDTAMandateReferenceFrame::TDTAMandateReferenceFrame(QWidget* pOwner,
                                                     std::shared_ptr<IImportSettings> pSettings)
    : TDTAPurposeCutFrame(
          pOwner, std::move(pSettings),
          QStringLiteral(
              "Mandatsreferenz automatisch anhand der IBAN generieren, wenn nicht bereits "
              "passende Mandate vorliegen"),
          QStringLiteral("Verwendungszweck als Mandatsreferenz nutzen"),
          QStringLiteral("als Mandatsreferenz"),
          QStringLiteral(
              "Um eine Lastschrift im SEPA-Verfahren einziehen zu können, wird ein "
              "Lastschriftmandat benötigt.\nMandate werden über ihre eindeutige Mandatsreferenz "
              "identifiziert.\n\nSie können Mandatsreferenzen aus einem Teil des "
              "Verwendungszwecks erstellen lassen. Dies ist sinnvoll, wenn zu jeder Buchung in "
              "Ihrer DTA-Datei im Verwendungszweck ein eindeutiger Text, wie beispielsweise eine "
              "Kunden- oder Rechnungsnummer, gespeichert ist.\n\nWenn Sie die Mandatsreferenz "
              "nicht aus dem Verwendungszweck erstellen lassen, geht Remitra folgendermaßen vor:\n"
              "Wenn bereits ein Mandat zu einem Zahlungspflichtigen in der Mandatsverwaltung von "
              "Remitra gespeichert ist, wird dieses Mandat verwendet. Wenn zu einem "
              "Zahlungspflichtigen kein Mandat gespeichert ist, wird ein neues Mandat mit einer "
              "automatisch generierten Mandatsreferenz angelegt."))
{}

// These eight overrides map the base frame's generic use, line, start and length onto the settings
// that make a mandate reference from the purpose text.
bool TDTAMandateReferenceFrame::GetUse() const
{
    return fImportSettings->GetPurposeAsMandateReference();
}
int TDTAMandateReferenceFrame::GetLine() const
{
    return fImportSettings->GetPurposeAsMandateReferenceLine();
}
int TDTAMandateReferenceFrame::GetStart() const
{
    return fImportSettings->GetPurposeAsMandateReferenceStart();
}
int TDTAMandateReferenceFrame::GetAmount() const
{
    return fImportSettings->GetPurposeAsMandateReferenceAmountOfChars();
}
void TDTAMandateReferenceFrame::SetUse(bool pValue)
{
    fImportSettings->SetPurposeAsMandateReference(pValue);
}
void TDTAMandateReferenceFrame::SetLine(int pValue)
{
    fImportSettings->SetPurposeAsMandateReferenceLine(pValue);
}
void TDTAMandateReferenceFrame::SetStart(int pValue)
{
    fImportSettings->SetPurposeAsMandateReferenceStart(pValue);
}
void TDTAMandateReferenceFrame::SetAmount(int pValue)
{
    fImportSettings->SetPurposeAsMandateReferenceAmountOfChars(pValue);
}

TDTAEndToEndIDFrame::TDTAEndToEndIDFrame(QWidget* pOwner,
                                         std::shared_ptr<IImportSettings> pSettings)
    : TDTAPurposeCutFrame(
          pOwner, std::move(pSettings), QStringLiteral("Keine Ende-zu-Ende-Referenz importieren"),
          QStringLiteral("Verwendungszweck als Ende-zu-Ende-Referenz nutzen"),
          QStringLiteral("als Ende-zu-Ende-Referenz"),
          QStringLiteral("Im SEPA-Verfahren kann einer Buchung eine Ende-zu-Ende-Referenz als "
                         "eindeutige Kennung zugeordnet werden.\nHier können Sie einen Teil des "
                         "Verwendungszwecks als Ende-zu-Ende-Referenz setzen lassen.\nDie Angabe "
                         "einer Ende-zu-Ende-Referenz ist optional."))
{
    // Called here rather than in the base constructor because the virtual getters dispatch to
    // these overrides only once the derived part is built. From TDTAPurposeCutFrame's constructor
    // they would reach the pure virtuals.
    ReadSettingsAndUpdateFrame();
}

// These overrides give the same mapping as the mandate-reference frame, onto the settings for the
// end-to-end reference.
bool TDTAEndToEndIDFrame::GetUse() const
{
    return fImportSettings->GetPurposeAsEndToEndID();
}
int TDTAEndToEndIDFrame::GetLine() const
{
    return fImportSettings->GetPurposeAsEndToEndIDLine();
}
int TDTAEndToEndIDFrame::GetStart() const
{
    return fImportSettings->GetPurposeAsEndToEndIDStart();
}
int TDTAEndToEndIDFrame::GetAmount() const
{
    return fImportSettings->GetPurposeAsEndToEndIDAmountOfChars();
}
void TDTAEndToEndIDFrame::SetUse(bool pValue)
{
    fImportSettings->SetPurposeAsEndToEndID(pValue);
}
void TDTAEndToEndIDFrame::SetLine(int pValue)
{
    fImportSettings->SetPurposeAsEndToEndIDLine(pValue);
}
void TDTAEndToEndIDFrame::SetStart(int pValue)
{
    fImportSettings->SetPurposeAsEndToEndIDStart(pValue);
}
void TDTAEndToEndIDFrame::SetAmount(int pValue)
{
    fImportSettings->SetPurposeAsEndToEndIDAmountOfChars(pValue);
}

// ---------------------------------------------------------------------------------------------

TDTAPurposeLinesFrame::TDTAPurposeLinesFrame(QWidget* pOwner,
                                             std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QGridLayout(this);
    AllPurposeLines_RadioButton =
        new QRadioButton(QStringLiteral("Alle Verwendungszweckzeilen importieren"), this);
    NotAllPurposeLines_RadioButton =
        new QRadioButton(QStringLiteral("Importiere nur die Verwendungszweckzeilen"), this);
    // From defaults to 1 and To to 14, the full range of DTA purpose lines. ValueChanged and
    // ReadSettingsAndUpdateFrame raise To's minimum to From, so To cannot be set below From
    // through the controls.
    PurposeLinesFrom_SpinEdit = Spin(1, 14, 1, this);
    PurposeLinesTo_SpinEdit = Spin(1, 14, 14, this);
    auto* fromLabel = new QLabel(QStringLiteral("von Zeile"), this);
    auto* toLabel = new QLabel(QStringLiteral("bis einschließlich"), this);
    layout->addWidget(AllPurposeLines_RadioButton, 0, 0, 1, 5);
    layout->addWidget(NotAllPurposeLines_RadioButton, 1, 0);
    layout->addWidget(fromLabel, 1, 1);
    layout->addWidget(PurposeLinesFrom_SpinEdit, 1, 2);
    layout->addWidget(toLabel, 1, 3);
    layout->addWidget(PurposeLinesTo_SpinEdit, 1, 4);
    layout->setColumnStretch(5, 1);
    layout->setRowStretch(2, 1);
    layout->addWidget(
        Info(QStringLiteral(
                 "DTA-Dateien können pro Buchung bis zu 14 Zeilen mit je bis zu 27 Zeichen als "
                 "Verwendungszweck enthalten.\nIm SEPA-Format sind maximal 140 Zeichen als "
                 "Verwendungszweck erlaubt.\nHier können Sie die zu importierenden "
                 "Verwendungszweckzeilen einschränken, falls z. B. die erste "
                 "Verwendungszweckzeile Ihrer DTA-Datei keine relevanten Informationen enthält."),
             this),
        3, 0, 1, 6);
    // Only the range controls depend on the second radio button; with the first one every line is
    // imported and these controls are ignored.
    fDependents = {PurposeLinesFrom_SpinEdit, PurposeLinesTo_SpinEdit, fromLabel, toLabel};
    for (QRadioButton* button : {AllPurposeLines_RadioButton, NotAllPurposeLines_RadioButton})
        connect(button, &QRadioButton::toggled, this, [this] { ValueChanged(); });
    for (QSpinBox* spin : {PurposeLinesFrom_SpinEdit, PurposeLinesTo_SpinEdit})
        connect(spin, &QSpinBox::valueChanged, this, [this] { ValueChanged(); });
}

void TDTAPurposeLinesFrame::ReadSettingsAndUpdateFrame()
{
    const TSignalsBlocked blocked{AllPurposeLines_RadioButton, NotAllPurposeLines_RadioButton,
                                  PurposeLinesFrom_SpinEdit, PurposeLinesTo_SpinEdit};
    const bool all = fImportSettings->GetImportAllDTAPurposeLines();
    AllPurposeLines_RadioButton->setChecked(all);
    NotAllPurposeLines_RadioButton->setChecked(!all);
    PurposeLinesFrom_SpinEdit->setValue(fImportSettings->GetImportDTAPurposeLinesFrom());
    PurposeLinesTo_SpinEdit->setMinimum(PurposeLinesFrom_SpinEdit->value());
    PurposeLinesTo_SpinEdit->setValue(fImportSettings->GetImportDTAPurposeLinesTo());
    UpdateEnabling();
}

void TDTAPurposeLinesFrame::UpdateEnabling()
{
    for (QWidget* widget : fDependents)
        widget->setEnabled(NotAllPurposeLines_RadioButton->isChecked());
}

void TDTAPurposeLinesFrame::ValueChanged()
{
    {
        // Raising To's minimum can move its value up; From 5 with To 3 makes To 5. The blocker
        // keeps that change from re-entering ValueChanged through valueChanged.
        const QSignalBlocker blocker(PurposeLinesTo_SpinEdit);
        PurposeLinesTo_SpinEdit->setMinimum(PurposeLinesFrom_SpinEdit->value());
    }
    UpdateEnabling();
    // Writes after the clamp so the stored To matches the one shown.
    WriteSettings();
}

void TDTAPurposeLinesFrame::WriteSettings()
{
    // With all lines chosen, the stored range is set to 1..14 whatever the spin boxes show, so it
    // covers every DTA purpose line.
    if (AllPurposeLines_RadioButton->isChecked())
    {
        fImportSettings->SetImportDTAPurposeLinesFrom(1);
        fImportSettings->SetImportDTAPurposeLinesTo(14);
    }
    else
    {
        fImportSettings->SetImportDTAPurposeLinesFrom(PurposeLinesFrom_SpinEdit->value());
        fImportSettings->SetImportDTAPurposeLinesTo(PurposeLinesTo_SpinEdit->value());
    }
}
