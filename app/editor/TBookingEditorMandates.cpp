// The mandate of a debit in the editor: the store brought in line with the fields, the generated
// reference, the type box, the mandate picker and the mandate of a pasted debit.
#include "app/editor/TBookingEditor.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/EMandatePredictableException.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
// The span between a mandate's last use and its expiry: MandateHint goes back by it from the
// stored expiry to show the last use, and a pasted debit's new mandate expires this many months
// after today.
constexpr int cExpiryMonths = 36;

// Formats in the user's locale, so the hint's dates read the way the rest of the desktop does.
QString ShortDate(TDateTime pDate)
{
    return QLocale().toString(DateTimeToQDate(pDate), QLocale::ShortFormat);
}

// Unused means the first-use date does not convert to a valid date, falls in the year 1899, or is
// zero or below. A one-off mandate that fails this test is not offered by AddUsableMandates, and
// is reset when UpdatemandateUI moves it to a new reference.
bool NeverUsed(const std::shared_ptr<IMandateData>& pMandate)
{
    const QDate first = DateTimeToQDate(pMandate->GetFirstDate());
    return !first.isValid() || first.year() == 1899 || pMandate->GetFirstDate() <= 0;
}

// The buttons of a mandate choice: caption, hint and the reference each stands for.
struct TMandateButtons
{
    // Entries at the same index belong to the same button; the dialog's answer minus
    // mrFirstCustomButton is that index.
    QStringList Captions;
    QStringList Hints;
    QStringList References;
};

// Three lines joined by CR LF: the grant date, the last use derived from the expiry, and the
// type's German name.
QString MandateHint(const std::shared_ptr<IMandateData>& pMandate)
{
    // The store keeps the expiry date, 36 months after the last use.
    return QStringLiteral("Ausstellungsdatum: ") + ShortDate(pMandate->GetGrantDate()) +
           QStringLiteral("\r\nZuletzt verwendet: ") +
           QLocale().toString(DateTimeToQDate(pMandate->GetExpiryDate()).addMonths(-cExpiryMonths),
                              QLocale::ShortFormat) +
           QStringLiteral("\r\nMandatsart: ") +
           TBookingEditor::MandateTypeName(pMandate->GetMandateType());
}

// A button for every stored mandate of pReferences that can still be used: not expired, and not
// a one-off mandate used already.
void AddUsableMandates(TMandateManager& pManager, const QStringList& pReferences,
                       TMandateButtons& pButtons)
{
    // Today comes from the record clock, the same clock ChooseMandateForPastedDebit uses for its
    // dates.
    const QDate today = DateTimeToQDate(TRecordClock::Today());
    for (const QString& reference : pReferences)
    {
        const auto stored = pManager.GetMandateByRef(reference);
        // Skipped: a reference with no stored mandate, a mandate whose positive expiry date lies
        // before today, and a one-off mandate with a first use. An expiry of zero or below counts
        // as no expiry, so such a mandate stays usable.
        if (!stored ||
            (stored->GetExpiryDate() > 0 && DateTimeToQDate(stored->GetExpiryDate()) < today) ||
            (stored->GetMandateType() == mtOneOff && !NeverUsed(stored)))
            continue;
        // Caption, hint and reference are appended together so the three lists keep the same
        // length.
        pButtons.Captions << QStringLiteral("Mandatsreferenz: ") + reference;
        pButtons.Hints << MandateHint(stored);
        pButtons.References << reference;
    }
}
} // namespace

// Null without an account; otherwise the manager looked up by the account's creditor ID.
// BitBtnMandateManagerClick and ChooseMandateForPastedDebit dereference the result without a
// check.
TMandateManager* TBookingEditor::MandateManager() const
{
    const auto account = Account();
    if (!account)
        return nullptr;
    return TMandateManager::GetInstance(account->GetCreditorID());
}

// Every enum value has a name; a value outside the enum falls out of the switch and reads as
// unknown.
QString TBookingEditor::MandateTypeName(TMandateType pType)
{
    switch (pType)
    {
    case mtOneOff:
        return QStringLiteral("Einzellastschrift");
    case mtFirst:
        return QStringLiteral("Erstlastschrift");
    case mtRecurrent:
        return QStringLiteral("Folgelastschrift");
    case mtFinal:
        return QStringLiteral("Letztlastschrift");
    }
    return QStringLiteral("Unbekannt");
}

// Index 0 is one-off and 2 is recurrent. Index 1 is first, or recurrent under PAIN3, where the box
// offers no separate first debit. Any other index, including -1 for no selection, throws
// EInvalidCast; UpdatemandateUI catches this and falls back to one-off.
TMandateType TBookingEditor::ReadMandateTypeFromEdtiField() const
{
    switch (debitTypeComboBox->currentIndex())
    {
    case 0:
        return mtOneOff;
    case 1:
        return IsPAIN3() ? mtRecurrent : mtFirst;
    case 2:
        return mtRecurrent;
    default:
        throw EInvalidCast(QStringLiteral("Unknown Mandate Type."));
    }
}

// The inverse of ReadMandateTypeFromEdtiField: under PAIN3 a recurrent mandate is shown on index
// 1, so reading the box back gives recurrent again. mtFinal has no entry and throws, like any
// value outside the enum.
void TBookingEditor::SetMandateTypeEdit(TMandateType pType)
{
    switch (pType)
    {
    case mtOneOff:
        debitTypeComboBox->setCurrentIndex(0);
        return;
    case mtFirst:
        debitTypeComboBox->setCurrentIndex(1);
        return;
    case mtRecurrent:
        debitTypeComboBox->setCurrentIndex(IsPAIN3() ? 1 : 2);
        return;
    case mtFinal:
        break;
    }
    throw EInvalidCast(QStringLiteral("Unknown Mandate Type."));
}

// The box is disabled during the change and re-enabled on both paths: after success, and before an
// exception from SetMandateTypeEdit is rethrown. A null mandate leaves the index as it is.
void TBookingEditor::ShowMandateTypeOfMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    debitTypeComboBox->setEnabled(false);
    try
    {
        if (pMandate)
            SetMandateTypeEdit(pMandate->GetMandateType());
    }
    catch (...)
    {
        debitTypeComboBox->setEnabled(true);
        throw;
    }
    debitTypeComboBox->setEnabled(true);
}

// The account setting decides whether an old account number and bank code may be converted to
// IBAN. Nothing is written when the typed data was already SEPA without errors, when the booking's
// account is not SEPA, or when the result is no valid SEPA connection. Otherwise IBAN, BIC and
// name go into the row first and then into the three edits.
void TBookingEditor::ConvertEditorAccountToSEPA()
{
    const auto account = Account();
    const bool convert = account && account->GetConvertToIBAN();
    fSmartAccount->FillRawData(edt_empkto->text(), edt_empblz->text(), edt_empname->text(), convert,
                               false);
    if (fSmartAccount->GetRawDataWasSEPA() && !fSmartAccount->GetHasErrors())
        return;
    if (!AccountIsSEPA() || !fSmartAccount->GetIsValidSEPA())
        return;
    WriteField(QStringLiteral("EmpfaengerKtoNr"), fSmartAccount->GetIBAN());
    WriteField(QStringLiteral("EmpfaengerBLZ"), fSmartAccount->GetBIC());
    WriteField(QStringLiteral("EmpfaengerName"), fSmartAccount->GetName());
    SetEditText(edt_empkto, fSmartAccount->GetIBAN());
    SetEditText(edt_empblz, fSmartAccount->GetBIC());
    SetEditText(edt_empname, fSmartAccount->GetName());
}

void TBookingEditor::UpdatemandateUI()
{
    // 1. Only a debit of an account with SEPA debits, shown with its row.
    const auto account = Account();
    // Any of these ends the sync: an empty form or booking, no account, an account debit type
    // below 2, a hidden type box, sync switched off, or a disabled grid. An unset GridEnabled hook
    // counts as enabled.
    if (IsFormEmpty() || IsTransactionEmpty() || !account ||
        static_cast<qint8>(account->GetDebitType()) < 2 || !debitTypeComboBox->isVisibleTo(this) ||
        !fSyncEnabled || (GridEnabled && !GridEnabled()))
        return;
    // Only reached with an account, so the manager lookup has a creditor ID.
    TMandateManager* manager = MandateManager();
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // The field takes what is typed at once, so the row's reference is the one it was read
    // with.
    const QString rowReference =
        Editing() ? set.OldValue(QStringLiteral("SEPAMandateReference")).toString()
                  : set.AsString(QStringLiteral("SEPAMandateReference"));
    // 2. A reference the user cleared is cleared in the row.
    if (edt_debtorMandateRef->hasFocus() && edt_debtorMandateRef->text().isEmpty() &&
        !rowReference.isEmpty())
    {
        // Only the row's reference is cleared; the stored mandate of the old reference stays in
        // the store.
        WriteField(QStringLiteral("SEPAMandateReference"), QString());
        return;
    }
    // 3. The editor and the row must agree.
    if (set.AsString(QStringLiteral("EmpfaengerKtoNr")) != edt_empkto->text())
        return;
    // 4, 5.
    ConvertEditorAccountToSEPA();
    // Read again after the conversion, with conversion forced on and no name, so iban below is the
    // IBAN of what the edits now show.
    fSmartAccount->FillRawData(edt_empkto->text(), edt_empblz->text(), QString(), true, false);
    if (!fSmartAccount->GetIsValidSEPA())
        return;
    const QString iban = fSmartAccount->GetIBAN();

    // 6. The reference: typed and normalised, or generated.
    TSmartMandateData typed;
    // Only the normalised reference and its error flag are used from this object; the type and the
    // -1 dates are not read.
    typed.FillRawData(QString(), QString(), edt_debtorMandateRef->text().trimmed(), mtOneOff, -1,
                      -1, -1);
    // A reference with errors counts as empty, so a new one is generated from the account text and
    // always counts as changed. Otherwise it counts as changed only when it differs from the row's
    // reference as read.
    QString reference =
        typed.GetErrors().Contains(deMandateReference) ? QString() : typed.GetReference();
    bool changed;
    if (reference.isEmpty())
    {
        reference = manager->GenerateReference(edt_empkto->text());
        changed = true;
    }
    else
        changed = reference != rowReference;

    // 7, 8.
    auto old = rowReference.isEmpty() ? nullptr : manager->GetMandateByRef(rowReference);
    const auto current = manager->GetMandateByRef(reference);
    TMandateType type;
    TDateTime granted = -1;
    TDateTime first = -1;
    TDateTime expiry = -1;
    if (const auto known = current ? current : old)
    {
        ShowMandateTypeOfMandate(known);
        type = known->GetMandateType();
        granted = known->GetGrantDate();
        first = known->GetFirstDate();
        expiry = known->GetExpiryDate();
    }
    else
    {
        // No stored mandate: the grant date comes from the date edit and the type from the box.
        // Only a recurrent debit gets a first date, namely the execution date.
        granted = QDateToDateTime(dtp_debtorMandateRef->date());
        try
        {
            type = ReadMandateTypeFromEdtiField();
        }
        catch (const EInvalidCast&)
        {
            type = mtOneOff;
        }
        switch (type)
        {
        case mtOneOff:
        case mtFirst:
            first = -1;
            break;
        case mtRecurrent:
            first = QDateToDateTime(dtp_termin->date());
            break;
        case mtFinal:
            throw EInvalidCast(QStringLiteral("Unknown Mandate Type."));
        }
        expiry = -1;
    }
    // Under PAIN3 a first debit is stored as recurrent, matching how the type box maps index 1.
    if (IsPAIN3() && type == mtFirst)
        type = mtRecurrent;
    // 9.
    auto mandate = std::make_shared<TSmartMandateData>();
    // Errors from this fill are checked only in step 12; the row is still written in step 13.
    mandate->FillRawData(account->GetCreditorID(), iban, reference, type, granted, first, expiry);

    // 10. A changed reference moves or replaces the old mandate when only this booking used it.
    bool oldRemoved = false;
    // uses counts the stored bookings of the old reference. A zero count can mean the booking is
    // not stored yet, so a pending edit is posted and the count taken again.
    if (changed && old)
    {
        TStorageDB& storage = *TStorageDB::GetInstance();
        int uses = storage.NumberOfBookingsPerMandate(old->GetReference());
        if (uses == 0)
        {
            if (Editing())
                fDatamod.DoPost();
            uses = storage.NumberOfBookingsPerMandate(old->GetReference());
        }
        // Only this booking uses the old mandate. When the new reference already has a mandate,
        // the old one is deleted. Otherwise, with the same IBAN, it is renamed. With a different
        // IBAN it is left untouched, and step 12 then inserts nothing because old is set.
        if (uses == 1)
        {
            if (current)
            {
                manager->DeleteMandate(old->GetReference());
                oldRemoved = true;
            }
            else if (old->GetDebitorIBAN() == iban)
            {
                manager->ModifyMandate(old->GetReference(), QStringLiteral("mandate_ref"),
                                       reference, true);
                // A renamed one-off mandate that was used starts again as single-use with no first
                // date, so the new reference can be offered again.
                if (old->GetMandateType() == mtOneOff && !NeverUsed(old))
                {
                    manager->ModifyMandate(reference, QStringLiteral("multi"), false, true);
                    manager->ModifyMandate(reference, QStringLiteral("frst_date"), 0, true);
                }
                old = manager->GetMandateByRef(reference);
            }
        }
        else if (uses == 2)
        {
            // With two bookings on the old reference, the manager's capitalisation update runs and
            // old is read again under the new reference.
            manager->UpdateCapitalizationOfExistingMandateReference(mandate, old);
            old = manager->GetMandateByRef(reference);
        }
    }
    // 11. The same reference with another IBAN: the user decides once per IBAN.
    else if (current && fCurrentBookingIBAN != iban && !SilentMode())
    {
        // The IBAN is remembered before the dialog, so further syncs of the same IBAN do not ask
        // again. The default answer is the second button, which leaves the mandate as it is.
        fCurrentBookingIBAN = iban;
        fCurrentMandateIBAN = current->GetDebitorIBAN();
        if (fCurrentBookingIBAN != fCurrentMandateIBAN &&
            TDialog::ShowTaskDialog(
                QStringLiteral(
                    "Für die Mandatsreferenz '%1' existiert bereits ein Mandat\r\nmit der "
                    "IBAN: %2.\r\nWenn sich die Kontoverbindung des Mandanten geändert "
                    "hat, \r\nkönnen Sie das bestehende Mandat ändern.")
                    .arg(reference, current->GetDebitorIBAN()),
                QStringLiteral("Mandatsverwaltung"), QApplication::applicationName(), diWarning, {},
                {QStringLiteral("Das bestehende Mandat ändern."),
                 QStringLiteral("Das bestehende Mandat nicht ändern.")},
                {QStringLiteral("Mandatsreferenz: %1\r\nAlte IBAN: %2\r\nNeue IBAN: %3")
                     .arg(reference, current->GetDebitorIBAN(), iban),
                 QStringLiteral("Bei Bedarf können Sie eine andere Mandatsreferenz angeben.")},
                mrFirstCustomButton + 1) == mrFirstCustomButton)
            manager->InsertOrUpdateMandate(iban, reference, current->GetGrantDate(),
                                           current->GetIsMulti(), true, true);
    }
    // 12.
    if (((!old && !current) || oldRemoved) && !mandate->GetHasErrors())
        manager->InsertMandate(mandate);
    // 13.
    TDatamodBookings::EnsureDataSetInEditMode(set);
    // The row is put in edit state and the window's state synced before the reference and grant
    // date are written; the date is written as the start of that day.
    SyncStateChange();
    set.SetValue(QStringLiteral("SEPAMandateReference"), mandate->GetReference());
    set.SetValue(QStringLiteral("SEPAMandateDate"),
                 DateTimeToQDate(mandate->GetGrantDate()).startOfDay());
    SetEditText(edt_debtorMandateRef, mandate->GetReference());
    // fLoading is held true while the date edit is set and restored to its prior value afterwards.
    // An invalid grant date leaves the date edit unchanged.
    const bool loading = std::exchange(fLoading, true);
    if (DateTimeToQDate(mandate->GetGrantDate()).isValid())
        dtp_debtorMandateRef->setDate(DateTimeToQDate(mandate->GetGrantDate()));
    fLoading = loading;
    ShowMandateTypeOfMandate(mandate);
}

// Any field change that touches the mandate runs through here. Predictable mandate errors are
// shown to the user and the booking still counts as changed; any other exception escapes before
// the flag is set.
void TBookingEditor::MandateFieldChanged(const std::function<void()>& pChange)
{
    try
    {
        if (pChange)
            pChange();
        UpdatemandateUI();
    }
    catch (const EMandatePredictableException& e)
    {
        TRemitraDialog::ShowError(e.Message());
    }
    fTransactionChanged = true;
}

// The grant date is written to the store only when the row's reference names a stored mandate.
void TBookingEditor::dtp_debtorMandateRefChange()
{
    const QString reference = RowText(QStringLiteral("SEPAMandateReference"));
    if (reference.isEmpty() || !MandateManager() || !MandateManager()->GetMandateByRef(reference))
        return;
    MandateManager()->ModifyMandate(reference, QStringLiteral("grant_date"),
                                    dtp_debtorMandateRef->date(), false);
}

// The box is matched by its visible text: "Einzel", "Erst" and "Folge". Any type but one-off marks
// the mandate multi. One-off, or first outside PAIN3, clears the first date, and recurrent sets it
// to the execution date. A first debit under PAIN3 changes only the multi flag.
void TBookingEditor::debitTypeComboBoxChange()
{
    const QString reference = RowText(QStringLiteral("SEPAMandateReference"));
    if (reference.isEmpty() || !MandateManager() || !MandateManager()->GetMandateByRef(reference))
        return;
    TMandateManager& manager = *MandateManager();
    const QString item = debitTypeComboBox->currentText();
    const bool oneOff = item == QLatin1String("Einzel");
    if (!oneOff)
        manager.ModifyMandate(reference, QStringLiteral("multi"), true, true);
    const QVariant execution = dtp_termin->date();
    if (oneOff || (!IsPAIN3() && item == QLatin1String("Erst")))
        manager.ModifyMandate(reference, QStringLiteral("frst_date"), 0, false);
    else if (item == QLatin1String("Folge"))
        manager.ModifyMandate(reference, QStringLiteral("frst_date"), execution, false);
}

void TBookingEditor::BitBtnMandateManagerClick()
{
    // The IBAN and reference are read before the silent save. The current mandate is looked up
    // first by the typed reference and then by the field's text after the save.
    const QString iban = edt_empkto->text();
    const QString typedReference = edt_debtorMandateRef->text();
    PostTransaction(true, true);
    QStringList references;
    const auto openManager = [this] {
        if (OnOpenMandateManager)
            OnOpenMandateManager();
    };
    // With no account text, or fewer than two stored references for it, there is nothing to
    // choose, and the mandate manager opens directly.
    if (iban.isEmpty() || !TStorageDB::GetInstance()->TryFindMandate(iban, references) ||
        references.size() < 2)
    {
        openManager();
        return;
    }
    TMandateManager& manager = *MandateManager();
    auto current = manager.GetMandateByRef(typedReference);
    if (!current)
        current = manager.GetMandateByRef(edt_debtorMandateRef->text());
    TMandateButtons buttons;
    if (current)
    {
        buttons.Captions << QStringLiteral("Aktuell ausgewähltes Mandat mit Mandatsreferenz ") +
                                current->GetReference() + QStringLiteral(" beibehalten");
        buttons.Hints << MandateHint(current);
        buttons.References << current->GetReference();
        references.removeAll(current->GetReference());
    }
    AddUsableMandates(manager, references, buttons);
    QStringList& captions = buttons.Captions;
    QStringList& hints = buttons.Hints;
    const QStringList& choices = buttons.References;
    captions << QStringLiteral("Mandatsverwaltung öffnen");
    hints << QString();
    // At most one mandate button besides the last one also opens the manager. Example: a current
    // mandate plus two usable ones gives four captions: 0 keeps the current one, 1 and 2 are
    // mandates, and 3 opens the manager.
    if (captions.size() <= 2)
    {
        openManager();
        return;
    }
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Die folgenden Lastschriftmandate sind für die IBAN ") + iban +
            QStringLiteral(" in der Mandatsverwaltung von Remitra gespeichert.") +
            QStringLiteral("\r\n") +
            QStringLiteral("Bitte wählen Sie ein Mandat aus oder behalten Sie das aktuell "
                           "verwendete") +
            QStringLiteral(" mit der Referenz ") + edt_debtorMandateRef->text() + u'.',
        QStringLiteral("Aus vorhandenen Mandatsreferenzen für diese IBAN wählen"),
        QApplication::applicationName(), diQuestion, {dbCancel}, captions, hints, mrCancel);
    const int chosen = answer - mrFirstCustomButton;
    if (chosen == captions.size() - 1)
    {
        openManager();
        return;
    }
    // A cancel gives a negative index, and index 0 keeps what is there; both change nothing. So
    // does any index past the reference list.
    if (chosen <= 0 || chosen >= choices.size() + (current ? 0 : 1) || (current && chosen == 0))
        return;
    try
    {
        // The chosen reference goes into the edit and the row and is saved silently; a failure
        // leaves the stored mandate unchanged and is reported.
        const QString reference = choices.value(chosen);
        SetEditText(edt_debtorMandateRef, reference);
        WriteField(QStringLiteral("SEPAMandateReference"), reference);
        PostTransaction(true, true);
    }
    catch (const std::exception&)
    {
        TRemitraDialog::ShowError(QStringLiteral("Es ist ein Fehler beim Ändern des Mandats "
                                                 "aufgetreten. Das Mandat wurde nicht verändert."));
    }
}

bool TBookingEditor::ChooseMandateForPastedDebit()
{
    const auto account = Account();
    // Only a debit on an account that converts to IBAN needs a mandate; every other paste is
    // accepted as it is.
    if (!account || !account->GetConvertToIBAN() || lab_h1_cb->currentIndex() != btDebit)
        return true;
    const QString problem =
        QStringLiteral("Es gab ein Problem beim Erzeugen eines SEPA-Lastschriftmandats beim "
                       "Einlesen der Zwischenablage.\r\nBitte überprüfen Sie, ob die "
                       "Mandatsreferenz und die Mandatsart der eingefügten Lastschrift korrekt "
                       "übernommen wurde.");
    TSmartAccountData other;
    // The pasted account is read from the row, so its IBAN is the one the mandate is checked and
    // stored with.
    other.FillRawData(RowText(QStringLiteral("EmpfaengerKtoNr")),
                      RowText(QStringLiteral("EmpfaengerBLZ")),
                      RowText(QStringLiteral("EmpfaengerName")), true, false);
    if (other.GetHasErrors())
        TRemitraDialog::ShowError(problem);
    TMandateManager& manager = *MandateManager();
    const QString pasted = RowText(QStringLiteral("SEPAMandateReference")).trimmed();
    const QDate today = DateTimeToQDate(TRecordClock::Today());
    if (!pasted.isEmpty())
    {
        const auto stored = manager.GetMandateByRef(pasted);
        // A pasted reference that the store does not know is accepted without asking; the sync
        // later creates its mandate.
        if (!stored)
            return true;
        const QString item = debitTypeComboBox->currentText();
        const TMandateType type = item == QLatin1String("Erst")    ? mtFirst
                                  : item == QLatin1String("Folge") ? mtRecurrent
                                                                   : mtOneOff;
        TDateTime first = 0;
        // A recurrent debit takes the stored first date, or 14 days before today when none is
        // stored; other types get 0.
        if (type == mtRecurrent)
            first = stored->GetFirstDate() > 0 ? stored->GetFirstDate()
                                               : QDateToDateTime(today.addDays(-14));
        TDateTime granted = stored->GetGrantDate();
        // A grant date in the future, or after the first date, is moved to the first date, or to
        // today without one. Example: a stored grant date after a stored first date becomes that
        // first date.
        if (DateTimeToQDate(granted) > today || (first > 0 && granted > first))
            granted = first > 0 ? first : QDateToDateTime(today);
        auto mandate = std::make_shared<TSmartMandateData>();
        mandate->FillRawData(account->GetCreditorID(), other.GetIBAN(), pasted, type, granted,
                             first, QDateToDateTime(today.addMonths(cExpiryMonths)));
        if (mandate->GetHasErrors())
        {
            TRemitraDialog::ShowError(problem);
            return true;
        }
        // Nothing to ask when the IBAN and type agree with the store, or when running silently.
        if (mandate->GetDebitorIBAN() == stored->GetDebitorIBAN() &&
            mandate->GetMandateType() == stored->GetMandateType())
            return true;
        if (SilentMode())
            return true;
        const bool sameIBAN = mandate->GetDebitorIBAN() == stored->GetDebitorIBAN();
        const bool sameType = mandate->GetMandateType() == stored->GetMandateType();
        const QString hint =
            QStringLiteral("Mandatsreferenz: %1\r\nAlte IBAN: %2\r\nNeue IBAN: %3\r\nAlte "
                           "Mandatsart: %4\r\nNeue Mandatsart: %5")
                .arg(pasted, stored->GetDebitorIBAN(),
                     mandate->GetDebitorIBAN() + (sameIBAN ? QStringLiteral(" (unverändert)")
                                                           : QStringLiteral(" (weicht ab)")),
                     MandateTypeName(stored->GetMandateType()),
                     MandateTypeName(mandate->GetMandateType()) +
                         (sameType ? QStringLiteral(" (unverändert)")
                                   : QStringLiteral(" (weicht ab)")));
        // The default answer is not to overwrite; overwriting replaces the stored mandate with the
        // pasted IBAN, type and dates.
        if (TDialog::ShowTaskDialog(
                QStringLiteral(
                    "Für die Mandatsreferenz '%1' existiert bereits ein Mandat.\r\nMöchten "
                    "Sie das bestehende Mandat überschreiben?\r\n\r\nBitte beachten Sie, "
                    "dass Remitra danach nicht mehr überprüfen kann, ob beispielsweise "
                    "eine Einzellastschrift mit der selben Mandatsreferenz bereits "
                    "ausgeführt wurde.")
                    .arg(pasted),
                QStringLiteral("Mandatsverwaltung"), QApplication::applicationName(), diWarning, {},
                {QStringLiteral("Das bestehende Mandat überschreiben."),
                 QStringLiteral("Das bestehende Mandat nicht überschreiben.")},
                {hint, QStringLiteral("Dadurch wird das gespeicherte Mandat für diese Lastschrift "
                                      "verwendet und Mandatsart, Ausstellungsdatum und "
                                      "Ausführungstermin der eingefügten Lastschrift ggf. "
                                      "angepasst.")},
                mrFirstCustomButton + 1) == mrFirstCustomButton)
            manager.UpdateMandate(mandate, true, true);
        return true;
    }
    QStringList references;
    // With no stored mandate for the IBAN the booking is kept and left for the sync to give it a
    // reference.
    if (!TStorageDB::GetInstance()->TryFindMandate(other.GetIBAN(), references))
        return true;
    // The generated reference is button 0, followed by the usable stored mandates in the order the
    // store returns them.
    const QString generated = manager.GenerateReference(other.GetIBAN());
    TMandateButtons buttons;
    buttons.Captions << QStringLiteral("Neues Mandat mit generierter Mandatsreferenz ") +
                            generated + QStringLiteral(" verwenden");
    buttons.Hints << QStringLiteral("Mandatsart: ") + debitTypeComboBox->currentText() +
                         QStringLiteral("lastschrift");
    buttons.References << generated;
    AddUsableMandates(manager, references, buttons);
    const QStringList& captions = buttons.Captions;
    const QStringList& hints = buttons.Hints;
    const QStringList& choices = buttons.References;
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Die folgenden Lastschriftmandate sind für die IBAN ") + other.GetIBAN() +
            QStringLiteral(" in der Mandatsverwaltung von Remitra gespeichert.") +
            QStringLiteral("\r\n") +
            QStringLiteral("Bitte wählen Sie ein Mandat aus oder behalten Sie das automatisch "
                           "generierte") +
            QStringLiteral(" mit der Referenz ") + generated + u'.',
        QStringLiteral("Beim Einlesen der Lastschrift aus der Zwischenablage wurde keine "
                       "Mandatsreferenz gefunden"),
        QApplication::applicationName(), diQuestion, {dbCancel}, captions, hints, mrCancel);
    // Cancelling (or closing) takes nothing: no booking, no mandate.
    if (answer == mrCancel || answer == mrClose)
        return false;
    const int chosen = answer - mrFirstCustomButton;
    // An index outside the list falls back to the generated reference. Example: a generated
    // reference and two stored ones give indices 0 to 2, and index 2 takes the second stored
    // reference.
    const QString reference = chosen > 0 && chosen < choices.size() ? choices[chosen] : generated;
    SetEditText(edt_debtorMandateRef, reference);
    WriteField(QStringLiteral("SEPAMandateReference"), reference);
    return true;
}
