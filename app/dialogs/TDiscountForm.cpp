/*
 * Builds the cash-discount dialog, which keeps no amounts of its own: every read builds a
 * TDiscountCalculation afresh from the edits' texts, the one-line box and the purpose-line option.
 * Every text change and the box's toggle call UpdatePreview. UpdatePreview writes the computed net
 * back into the read-only net edit and fills six fixed-pitch labels with the purpose lines. The
 * amount getters and DiscountPurpose go through Calculation, so they always reflect the edits as
 * they stand. accept refuses to close while the net exceeds the largest amount or the percentage
 * exceeds 100.
 */
#include "app/dialogs/TDiscountForm.h"

#include "app/dialogs/PurposeEdits.h"
#include "core/rtl/FormatSettings.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "ui/controls/TQUOREdit.h"
#include "ui/forms/THelp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString& AmountCharacters()
{
    // The edits only filter characters. The texts go to TDiscountCalculation unchanged as
    // GrossText and PercentText, and their reading is left to it.
    static const QString characters = QStringLiteral("0123456789,.+-");
    return characters;
}

// Nine hundred ninety-nine million and so on: the largest amount a booking may carry.
constexpr Currency cLargestAmount = Currency::FromCents(99999999999);
} // namespace

TDiscountForm::TDiscountForm(QWidget* pOwner, bool pSEPA) : TQUORForm(pOwner)
{
    setObjectName(QStringLiteral("DiscountForm"));
    setWindowTitle(QStringLiteral("Skontoberechnung"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    THelp::SetHelpContext(this, cHelpContext);

    // Makes one edit. Purpose fields get the purpose character set through MakePurposeEdit with
    // the SEPA choice, and amount fields get AmountCharacters only. Every edit reruns
    // UpdatePreview on each text change, also when the code itself sets the text.
    const auto edit = [this, pSEPA](const char* pName, int pMaxLength, bool pPurpose) {
        auto* result = new TQUOREdit(this);
        result->setObjectName(QString::fromLatin1(pName));
        result->setMaxLength(pMaxLength);
        if (pPurpose)
            MakePurposeEdit(*result, pSEPA);
        else
            result->SetValidChars(AmountCharacters());
        connect(result, &QLineEdit::textChanged, this, &TDiscountForm::UpdatePreview);
        return result;
    };
    KdNrEd = edit("KdNrEd", 16, true);
    RnNrEd = edit("RnNrEd", 14, true);
    // Twelve characters hold nine integer digits, the decimal separator and two decimals, as in
    // 999999999,99. SetBetrag strips thousand separators so that its text stays within this
    // length.
    BruttoEd = edit("BruttoEd", 12, false);
    SkontoEd = edit("SkontoEd", 5, false);
    NettoEd = edit("NettoEd", 12, false);
    // Filled only by UpdatePreview. It is read-only and out of the tab order, so no net can be
    // typed that disagrees with gross and percentage.
    NettoEd->setReadOnly(true);
    NettoEd->setFocusPolicy(Qt::NoFocus);
    BuEd = edit("BuEd", 21, true);

    auto* inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Kundennummer:"), KdNrEd);
    inputs->addRow(QStringLiteral("Rechnungsnummer:"), RnNrEd);
    inputs->addRow(QStringLiteral("Brutto/ Betrag:"), BruttoEd);
    inputs->addRow(QStringLiteral("Skonto (%):"), SkontoEd);
    inputs->addRow(QStringLiteral("Netto:"), NettoEd);
    inputs->addRow(QStringLiteral("Buchungskonto:"), BuEd);

    SmallDiscountBox = new QCheckBox(
        QStringLiteral("Nur den Skontobetrag in eine Verwendungszweckzeile einfügen"), this);
    SmallDiscountBox->setObjectName(QStringLiteral("SmallDiscountBox"));
    SmallDiscountBox->setToolTip(QStringLiteral("Belegt nur eine Verwendungszweckzeile"));
    connect(SmallDiscountBox, &QCheckBox::toggled, this, &TDiscountForm::UpdatePreview);

    auto* preview = new QGroupBox(QStringLiteral("Verwendungszweck"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    // A fixed-pitch font lines the preview up column by column, as the purpose lines will be.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setBold(true);
    const auto label = [&](const char* pName) {
        auto* result = new QLabel(preview);
        result->setObjectName(QString::fromLatin1(pName));
        result->setFont(fixed);
        result->setTextFormat(Qt::PlainText);
        // Room for a full purpose line, so the preview does not jump while typing.
        result->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(
            QString(TDiscountCalculation::cLineLength + 1, u'W')));
        previewLayout->addWidget(result);
        return result;
    };
    KdNrLab = label("KdNrLab");
    RnLab = label("RnLab");
    BruttoLab = label("BruttoLab");
    SkontoLab = label("SkontoLab");
    NettoLab = label("NettoLab");
    BuLab = label("BuLab");

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                             this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Hilfe"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TDiscountForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TDiscountForm::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { THelp::ShowHelpContext(cHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(SmallDiscountBox);
    layout->addWidget(preview);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Fills the labels and the net edit once for the empty fields, since no text change has fired
    // yet.
    UpdatePreview();
}

TDiscountCalculation TDiscountForm::Calculation() const
{
    TDiscountCalculation calculation;
    calculation.CustomerNumber = KdNrEd->text();
    calculation.InvoiceNumber = RnNrEd->text();
    calculation.GrossText = BruttoEd->text();
    calculation.PercentText = SkontoEd->text();
    calculation.BookingAccount = BuEd->text();
    calculation.SmallDiscount = SmallDiscountBox->isChecked();
    // The option is clamped to 1..14, so zero or an out-of-range setting still gives the
    // calculation between one and fourteen lines.
    calculation.PurposeLines = qBound(1, TGlobalOptions::GetInstance()->AnzVwz(), 14);
    return calculation;
}

Currency TDiscountForm::Betrag() const
{
    return Calculation().Gross();
}

void TDiscountForm::SetBetrag(Currency pValue)
{
    // The edit gets the amount without thousand separators, which keeps even the largest amount
    // within its twelve characters.
    BruttoEd->setText(TDiscountCalculation::AmountText(pValue).remove(
        FormatSettings()->ThousandSeparator));
}

double TDiscountForm::Skonto()
{
    const double value = Calculation().Percent();
    // Reading the percentage also repairs the edit. A value such as 120 is replaced by 100 with
    // the locale's decimal separator, but 120 is still returned, so accept can still refuse it.
    if (value > 100)
        SkontoEd->setText(QStringLiteral("100") + FormatSettings()->DecimalSeparator + u'0');
    return value;
}

void TDiscountForm::SetSkonto(double pValue)
{
    // Uses up to six significant digits, then swaps '.' for the locale's separator, so 2.5 becomes
    // "2,5" where the separator is a comma.
    QString text = QString::number(pValue, 'g', 6);
    text.replace(u'.', FormatSettings()->DecimalSeparator);
    SkontoEd->setText(text);
}

bool TDiscountForm::SmallDiscount() const
{
    return SmallDiscountBox->isChecked();
}

void TDiscountForm::SetSmallDiscount(bool pValue)
{
    SmallDiscountBox->setChecked(pValue);
}

void TDiscountForm::UpdatePreview()
{
    // Edits can emit textChanged while the constructor runs, before the labels exist. BuLab is the
    // last label made, so once it is set all six exist.
    if (!BuLab)
        return;
    const TDiscountCalculation calculation = Calculation();
    KdNrLab->setText(calculation.CustomerLine());
    BuLab->setText(calculation.AccountLine());
    BruttoLab->setText(calculation.GrossLine());
    SkontoLab->setText(calculation.DiscountLine());
    const QString net = TDiscountCalculation::AmountText(calculation.Net());
    // Set only when it differs. setText emits textChanged, which calls UpdatePreview again, and
    // the equal text ends that second round.
    if (NettoEd->text() != net)
        NettoEd->setText(net);
    NettoLab->setText(calculation.NetLine());
    RnLab->setText(calculation.InvoiceLine());
}

void TDiscountForm::accept()
{
    // Both checks run, so the user learns of both faults at once.
    bool valid = true;
    // Checks the net after the discount, the amount the booking will carry.
    if (BetragNachAbzug() > cLargestAmount)
    {
        TRemitraDialog::ShowError(QStringLiteral("Der resultierende Betrag darf nicht größer als "
                                                 "999.999.999,99 sein. Bitte korrigieren Sie ihre "
                                                 "Eingaben"));
        valid = false;
    }
    // Skonto also rewrites an over-100 percentage in the edit, so the limit stands beside the
    // message.
    if (Skonto() > 100)
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Der Skonto-Betrag darf nicht größer als 100% sein."));
        valid = false;
    }
    if (valid)
        TQUORForm::accept();
}
