// A booking from pasted text.
#include "app/editor/TBookingEditor.h"

#include "app/editor/TClipboardParser.h"
#include "core/rtl/FormatSettings.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
constexpr int cPasteLimit = 30000;
}

bool TBookingEditor::ReadClipboard(QString& pText) const
{
    try
    {
        pText = ClipboardText ? ClipboardText() : QApplication::clipboard()->text();
    }
    catch (const std::exception&)
    {
        return false;
    }
    pText = pText.trimmed().left(cPasteLimit);
    return true;
}

void TBookingEditor::ActionSmartPasteExecute()
{
    QString text;
    if (ReadClipboard(text))
        ParseClipboard(text);
}

void TBookingEditor::SmartPasteNewClipboardText()
{
    // A text offered once (taken or not) is not offered again at the next return to the window.
    QString text;
    if (ReadClipboard(text) && !text.isEmpty() && text != fLastSmartPastedText)
        ParseClipboard(text);
}

void TBookingEditor::ParseClipboard(const QString& pData)
{
    if ((IsActiveWindow && !IsActiveWindow()) || (IsExporting && IsExporting()))
        return;
    fLastSmartPastedText = pData;
    int debitChoice = debitTypeComboBox->currentIndex();
    const TClipboardParser::TResult parsed =
        TClipboardParser::Parse(pData, FormatSettings()->DecimalSeparator, IsPAIN3());
    if (!parsed.Recognised)
        return;
    try
    {
        BuchungenNewExecute();
        EnsureEditing();
    }
    catch (const EMultiUserDatabaseException&)
    {
        return;
    }
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (!parsed.Name.isEmpty())
        set.SetValue(QStringLiteral("EmpfaengerName"), parsed.Name);
    if (!parsed.Account.isEmpty())
        set.SetValue(QStringLiteral("EmpfaengerKtoNr"), parsed.Account);
    if (!parsed.Bank.isEmpty())
        set.SetValue(QStringLiteral("EmpfaengerBLZ"), parsed.Bank);
    if (!parsed.Amount.isEmpty())
        set.SetCurrency(QStringLiteral("Betrag"),
                        Currency::Parse(parsed.Amount, FormatSettings()->DecimalSeparator)
                            .value_or(Currency())
                            .Rounded(2));
    if (!parsed.EndToEndId.isEmpty())
        set.SetValue(QStringLiteral("EndToEndId"), parsed.EndToEndId);
    if (!parsed.MandateReference.isEmpty())
        set.SetValue(QStringLiteral("SEPAMandateReference"), parsed.MandateReference);
    fTransactionChanged = true;
    ReadFromRow();
    if (parsed.BookingType >= 0)
    {
        lab_h1_cb->setCurrentIndex(parsed.BookingType);
        lab_h1_cbSelect(parsed.BookingType);
    }
    if (!parsed.DebitType.isEmpty())
        debitChoice = debitTypeComboBox->findText(parsed.DebitType);

    // Cleaned before they are cut: spelling out an umlaut makes a text longer, and a cut made
    // before would have to be made again inside a word.
    QStringList candidates;
    for (const QString& candidate : parsed.Purposes)
        candidates << TClipboardParser::CleanPurpose(candidate);
    TDeprecatedStuffContainer::ReArrangePurposes(candidates);
    EnsureEditing();
    for (int line = 1; line <= AnzVwz() && !candidates.isEmpty(); ++line)
    {
        const QString field = QStringLiteral("Vwz%1").arg(line);
        if (!set.AsString(field).isEmpty())
            continue;
        set.SetValue(field, candidates.takeFirst());
    }
    ReadFromRow();
    debitTypeComboBox->setCurrentIndex(debitChoice);
    ChooseMandateForPastedDebit();
    PostTransaction(true, true);
}
