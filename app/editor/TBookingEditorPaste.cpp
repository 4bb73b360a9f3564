// A booking from pasted text.
#include "app/editor/TBookingEditor.h"

#include "app/editor/TClipboardParser.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/TDialog.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
constexpr int cPasteLimit = 30000;
// Contents remembered as taken; older ones may make a booking again.
constexpr int cRememberedContents = 50;

// What the options keep of a content that became a booking: never the text itself, which holds
// names and IBANs.
QString Fingerprint(const QString& pText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(pText.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool AlreadyTaken(const QString& pText)
{
    return TGlobalOptions::GetInstance()->SmartPastedContents().contains(Fingerprint(pText));
}

// Written at once: a restart, or a crash, must not make the same booking again.
void RememberTaken(const QString& pText)
{
    const auto options = TGlobalOptions::GetInstance();
    const QString fingerprint = Fingerprint(pText);
    QStringList taken = options->SmartPastedContents();
    taken.removeAll(fingerprint);
    taken.prepend(fingerprint);
    while (taken.size() > cRememberedContents)
        taken.removeLast();
    options->SetSmartPastedContents(taken);
    options->WriteOptions();
}
} // namespace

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
    if (!ReadClipboard(text) || text.isEmpty())
        return;
    // Asked for by the user, so the user is told why no booking came of it.
    switch (ParseClipboard(text))
    {
    case poTaken:
    case poCancelled:
    case poBlocked:
        return;
    case poTakenBefore:
        TDialog::Show(QStringLiteral("Dieser Inhalt der Zwischenablage wurde bereits als Buchung "
                                     "übernommen."),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
        return;
    case poNotRecognised:
        TDialog::Show(QStringLiteral("In der Zwischenablage wurde keine vollständige Zahlung "
                                     "erkannt. Eine Buchung entsteht nur aus einem Text mit "
                                     "Empfänger, IBAN und Betrag."),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
}

void TBookingEditor::SmartPasteNewClipboardText()
{
    // A text offered once (taken or not) is not offered again at the next return to the window,
    // and a text taken once never again.
    QString text;
    if (ReadClipboard(text) && !text.isEmpty() && text != fLastSmartPastedText)
        ParseClipboard(text);
}

TBookingEditor::TPasteOutcome TBookingEditor::ParseClipboard(const QString& pData)
{
    if ((IsActiveWindow && !IsActiveWindow()) || (IsExporting && IsExporting()))
        return poBlocked;
    fLastSmartPastedText = pData;
    if (AlreadyTaken(pData))
        return poTakenBefore;
    int debitChoice = debitTypeComboBox->currentIndex();
    const TClipboardParser::TResult parsed =
        TClipboardParser::Parse(pData, FormatSettings()->DecimalSeparator, IsPAIN3());
    if (!parsed.Recognised)
        return poNotRecognised;
    try
    {
        BuchungenNewExecute();
        EnsureEditing();
    }
    catch (const EMultiUserDatabaseException&)
    {
        return poBlocked;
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
    if (!ChooseMandateForPastedDebit())
    {
        // "Abbrechen": the pasted booking goes again, nothing of it is stored.
        DeleteTransaction();
        return poCancelled;
    }
    // Stored even with faults (they show in the list), so the content counts as taken.
    PostTransaction(true, true);
    RememberTaken(pData);
    return poTaken;
}
