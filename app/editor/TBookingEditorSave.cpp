// Reading the editor into a booking, checking it with the booking rules and saving it; new,
// duplicated and deleted bookings.
#include "app/editor/TBookingEditor.h"

#include "app/cards/TECCardOnTheFlyParser.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TDialog.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "files/ui/TErrorListForm.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TTemplateStore.h"
#include "payments/storage/TTransactionGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <optional>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
// Hands out the shared options as a reference, so the checks below read as Options().X().
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

// Restores a flag or runs a step on every way out of a save.
class TFinally
{
public:
    // The step is moved in and kept until the object dies. A TFinally is used as a named const
    // local, so the step runs at the end of its scope, both on return and on an exception.
    explicit TFinally(std::function<void()> pRun) : fRun(std::move(pRun)) {}
    // A destructor is noexcept by default, so a step that throws here ends the program through
    // std::terminate.
    ~TFinally() { fRun(); }
    // Copying and assigning are deleted, so one step can never run twice from two objects.
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    std::function<void()> fRun;
};

// True for either storage exception type. PostTransaction uses it to turn such a failure in the
// mandate update into a refused save, while every other exception is thrown on.
bool IsDatabaseError(const std::exception& pError)
{
    return dynamic_cast<const EDatabaseError*>(&pError) ||
           dynamic_cast<const EMultiUserDatabaseException*>(&pError);
}
} // namespace

// Switches the dataset's before-scroll save off if it was on, and returns the step that switches
// it back on. Given to TFinally, a handler that was off at the start stays off at the end.
std::function<void()> TBookingEditor::PauseScrollHandling()
{
    const bool scrolling = fScrollHandling;
    if (scrolling)
        DisableDatasetScrollHanding();
    // The earlier state is captured by value, so the step still does the right thing if
    // fScrollHandling changes before it runs.
    return [this, scrolling] {
        if (scrolling)
            EnableDatasetScrollHandling();
    };
}

// ---------------------------------------------------------------------------------------------
// Empty tests

bool TBookingEditor::IsFormEmpty() const
{
    bool amountEmpty;
    // When purposes, amount and date are all kept for the next booking, the amount is left out of
    // the test. A form holding only a carried-over amount then still counts as empty.
    if (Options().VwzTerminRestore() && !Options().OnlyKeepPurposeInsteadOfPurposeAmountAndDate())
        amountEmpty = true;
    else
        amountEmpty = edt_betrag->text().trimmed().isEmpty() || AmountValue().IsZero();
    // Purpose lines are not looked at here, so a form with only purposes filled counts as empty.
    return edt_empname->text().trimmed().isEmpty() && edt_empkto->text().trimmed().isEmpty() &&
           edt_empblz->text().trimmed().isEmpty() && amountEmpty;
}

bool TBookingEditor::IsTransactionEmpty() const
{
    // Tests the stored row, not the edit fields. With no current row there is nothing to keep. Of
    // the purposes, only Vwz1 is checked.
    if (!HasRow())
        return true;
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    return set.AsString(QStringLiteral("EmpfaengerName")).isEmpty() &&
           set.AsCurrency(QStringLiteral("Betrag")).IsZero() &&
           set.AsString(QStringLiteral("EmpfaengerBLZ")).isEmpty() &&
           set.AsString(QStringLiteral("EmpfaengerKtoNr")).isEmpty() &&
           set.AsString(QStringLiteral("Vwz1")).isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Reading

TBookingType TBookingEditor::ReadBookingTypeFromEditField() const
{
    const int index = lab_h1_cb->currentIndex();
    // The combo index is taken to be the booking type value itself. An index outside
    // btTransfer..btCapitalForming, including -1 when nothing is selected, throws EInvalidCast.
    if (index < btTransfer || index > btCapitalForming)
        throw EInvalidCast(QStringLiteral("Unknown Booking Type."));
    return TBookingType(index);
}

std::shared_ptr<IBookingData> TBookingEditor::ReadBookingFromEditFields()
{
    // Null stands for "nothing typed", which callers can tell apart from a booking that has
    // faults.
    if (IsFormEmpty())
        return nullptr;
    return ReadBookingFromEditFieldsCore();
}

// Builds the booking even from an empty form. It is used where a booking object is needed for its
// error list.
std::shared_ptr<IBookingData> TBookingEditor::ReadBookingFromEditFieldsCore()
{
    const auto account = Account();
    const bool convert = account && account->GetConvertToIBAN();
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData(edt_empkto->text(), edt_empblz->text(), edt_empname->text(), convert, false);
    const TBookingType type = ReadBookingTypeFromEditField();
    std::shared_ptr<IMandateData> mandate;
    // A mandate is attached only to debits on an account whose debit type is SEPA.
    if (type == btDebit && account && IsSEPADebitType(account->GetDebitType()))
    {
        const QString reference = edt_debtorMandateRef->text();
        // A mandate found by its reference in the manager is used as it is stored.
        if (!reference.isEmpty() && MandateManager())
            mandate = MandateManager()->GetMandateByRef(reference);
        if (!mandate)
        {
            auto raw = std::make_shared<TSmartMandateData>();
            // If no mandate was found, one is built from the edit fields. An empty reference is
            // replaced by one generated from the other account's IBAN, but only when a mandate
            // manager exists. With an empty reference and no manager, the mandate keeps an empty
            // reference.
            const QString used = reference.isEmpty() && MandateManager()
                                     ? MandateManager()->GenerateReference(other->GetIBAN())
                                     : reference;
            raw->FillRawData(account->GetCreditorID(), other->GetIBAN(), used,
                             ReadMandateTypeFromEdtiField(),
                             QDateToDateTime(dtp_debtorMandateRef->date()), -1, -1);
            mandate = raw;
        }
    }
    QStringList purpose;
    // Reads exactly AnzVwz() purpose lines from VwzEdits, in their order.
    for (int line = 0; line < AnzVwz(); ++line)
        purpose << VwzEdits[line]->text();
    auto booking = std::make_shared<TSmartBookingData>();
    booking->FillRawData(account, other, AmountValue(), QDateToDateTime(dtp_termin->date()),
                         purpose, type, mandate, EndToEndId_DBEdit->text(), false, QString());
    return booking;
}

// ---------------------------------------------------------------------------------------------
// Checks without saving

int TBookingEditor::ValidateCurrentTransaction()
{
    // Result codes: 0 means nothing blocks the save (an empty form gives 0 too), 2 means the
    // execution date is faulty, and 3 means other blocking faults. With the grid disabled the
    // answer is 3 without reading the form.
    if (GridEnabled && !GridEnabled())
        return 3;
    const auto booking = ReadBookingFromEditFields();
    if (!booking)
        return 0;
    const TErrors errors = booking->GetErrors();
    // A faulty execution date gives 2 even when other errors are present as well.
    if (errors.Contains(deExecutionDate))
        return 2;
    const bool convert = Account() && Account()->GetConvertToIBAN();
    TErrors alone;
    // alone holds the single purpose-altered error that matches the account's format, and that
    // error on its own is tolerated. On a non-converting account, errors = {dePurposeSEPAAltered}
    // gives 0, while the same error plus any other gives 3.
    alone.Include(convert ? dePurposeDTAAltered : dePurposeSEPAAltered);
    if (!errors.IsEmpty() && errors != alone)
        return 3;
    // Faults of the other account or of the mandate count as well, even when the booking's own
    // list is empty.
    if (booking->GetOtherAccount() && booking->GetOtherAccount()->GetHasErrors())
        return 3;
    if (booking->GetMandate() && booking->GetMandate()->GetHasErrors())
        return 3;
    return 0;
}

bool TBookingEditor::ValidateBuchung()
{
    // Clearing the template origin means a later card swipe decides on a new record from the name
    // and account fields alone.
    fCreatedFromTamplate = false;
    // Before-scroll saving stays off for the whole check and is switched back on at every return.
    const TFinally restore(PauseScrollHandling());
    // Stripe characters collected so far belong to no card once a booking is checked.
    ECCardParser().ResetBuffer();
    const QChar separator = FormatSettings()->DecimalSeparator;
    QString amount = edt_betrag->text();
    // Both '.' and ',' in the amount become the locale's decimal separator before anything reads
    // it. With ',' as the separator, '12.50' becomes '12,50'.
    SetEditText(edt_betrag, amount.replace(u'.', separator).replace(u',', separator));
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // An inactive set fails the check. A set without a current row passes it.
    if (!set.Active())
        return false;
    if (!HasRow())
        return true;
    // An empty row or form is removed instead of checked, and the check passes.
    if (IsTransactionEmpty() || IsFormEmpty())
    {
        DeleteTransaction();
        return true;
    }
    if (GridEnabled && !GridEnabled())
        return false;
    // fSyncEnabled is cleared for the rest of the check, and syncBack puts the old value back on
    // every return.
    const bool sync = std::exchange(fSyncEnabled, false);
    const TFinally syncBack([this, sync] { fSyncEnabled = sync; });
    if (Editing())
        InstSuchenExecute();
    const int result = ValidateCurrentTransaction();
    // Only codes 2 and 3 lead on to the error list; 0 passes the check.
    if (result != 2 && result != 3)
        return true;
    // The Core reader is used because the form was found non-empty above, so a booking object
    // always comes back.
    const auto booking = ReadBookingFromEditFieldsCore();
    // Faults are collected in the order mandate, booking, other account, and the error list
    // receives them in that order.
    QList<std::pair<std::shared_ptr<IBaseData>, TErrors>> faults;
    if (booking->GetMandate())
        faults.append({booking->GetMandate(), booking->GetMandate()->GetErrors()});
    faults.append({booking, booking->GetErrors()});
    if (booking->GetOtherAccount())
        faults.append({booking->GetOtherAccount(), booking->GetOtherAccount()->GetErrors()});
    // Fields are marked from the booking's and the other account's errors only. Mandate errors
    // appear in the list alone.
    MarkFaultyFields(booking->GetErrors() + booking->GetOtherAccount()->GetErrors());
    ShowErrorList(faults);
    return false;
}

bool TBookingEditor::ValidateBeforePost(bool pSilentMode, bool pBaloonTipNeeded)
{
    // With no row content there is nothing to post.
    if (IsTransactionEmpty())
        return false;
    // Outside silent mode, the answer is the full interactive check.
    if (!pSilentMode)
        return ValidateBuchung();
    // Silent mode never shows the list. It clears the changed flag, and only when a balloon tip is
    // wanted does it pass anything but code 3.
    fTransactionChanged = false;
    if (!pBaloonTipNeeded)
        return false;
    return ValidateCurrentTransaction() != 3;
}

bool TBookingEditor::ValidateNumerics()
{
    // The shared fSmartAccount is refilled from the account and bank fields without a name, so
    // both of its derived forms can be compared.
    fSmartAccount->FillRawData(edt_empkto->text(), edt_empblz->text(), QString(), true, false);
    // A typed account is refused when either its IBAN or its account number comes out empty. An
    // empty field is not tested.
    if (!edt_empkto->text().isEmpty() &&
        (fSmartAccount->GetIBAN().isEmpty() || fSmartAccount->GetKTO().isEmpty()))
    {
        TRemitraDialog::ShowError(QStringLiteral("Bitte überprüfen Sie Kontonummer/IBAN bzw. "
                                                 "BLZ/BIC oder löschen Sie diese Buchung."));
        return false;
    }
    if (!edt_empblz->text().isEmpty() &&
        (fSmartAccount->GetBIC().isEmpty() || fSmartAccount->GetBLZ().isEmpty()))
    {
        TRemitraDialog::ShowError(QStringLiteral("Bitte überprüfen Sie Bankleitzahl oder BIC "
                                                 "oder löschen Sie diese Buchung."));
        return false;
    }
    // The limit is 99999999999 cents, that is 999,999,999.99. An empty amount field skips this
    // test.
    if (!edt_betrag->text().isEmpty() && AmountValue() > Currency::FromCents(99999999999))
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Bitte überprüfen Sie den Betrag oder löschen Sie diese Buchung."));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

TErrorListForm& TBookingEditor::ErrorList()
{
    // The form is made on first use with the window as its parent and is kept for later calls.
    if (!fErrorList)
        fErrorList = new TErrorListForm(window());
    return *fErrorList;
}

void TBookingEditor::ShowErrorList(
    const QList<std::pair<std::shared_ptr<IBaseData>, TErrors>>& pFaults)
{
    TErrorListForm& list = ErrorList();
    // Null records and records without errors are skipped.
    for (const auto& [record, errors] : pFaults)
        if (record && !errors.IsEmpty())
            list.AddErrors(record, errors);
    // With a handler set, the handler gets the list and its import errors are cleared afterwards.
    // Otherwise the list is shown modally when it has entries, and then cleared.
    if (OnShowErrorList)
    {
        OnShowErrorList(list);
        list.DeleteAllImportErrors();
    }
    else
        list.ShowModalIfNeededAndClear();
}

namespace
{
// What the user is told when the rules moved a booking's date later than typed; empty when they
// did not.
QString MovedDateText(const IBookingData& pTyped, const IBookingData& pStored)
{
    const QDate typed = DateTimeToQDate(pTyped.GetExecutionDate());
    const QDate stored = DateTimeToQDate(pStored.GetExecutionDate());
    // Nothing is said when either date is invalid or the stored date is not later. Typed 03.05.
    // with stored 03.05. gives an empty text.
    if (!typed.isValid() || !stored.isValid() || stored <= typed)
        return {};
    const QString what = pStored.GetBookingType() == btDebit ? QStringLiteral("der Lastschrift")
                                                             : QStringLiteral("der Überweisung");
    const QString name =
        pStored.GetOtherAccount() ? pStored.GetOtherAccount()->GetName().trimmed() : QString();
    // The payee part is left out when there is no other account or its trimmed name is empty.
    const QString whom = name.isEmpty() ? QString() : QStringLiteral(" an \"%1\"").arg(name);
    // The reason depends on the typed date alone: a date before today is called past, any other
    // date is called a day the bank cannot use.
    const QString reason = typed < DateTimeToQDate(TRecordClock::Today())
                               ? QStringLiteral("liegt in der Vergangenheit")
                               : QStringLiteral("ist kein Tag, an dem die Bank sie ausführen "
                                                "kann");
    // Placeholders: %1 typed date, %2 kind of booking, %3 payee, %4 amount, %5 reason, %6 stored
    // date.
    return QStringLiteral("Das Ausführungsdatum %1 %2%3 über %4 € %5. Die Buchung wurde auf den "
                          "%6 verschoben, den frühesten möglichen Termin.")
        .arg(typed.toString(QStringLiteral("dd.MM.yyyy")), what, whom,
             FormatCurr(QStringLiteral("#,0.00"), pStored.GetAmount()), reason,
             stored.toString(QStringLiteral("dd.MM.yyyy")));
}
} // namespace

bool TBookingEditor::AskExecutionDateCorrection(const std::shared_ptr<IBookingData>& pBooking)
{
    const auto account = Account();
    // Without an account the offset counts as 1 and the debit type as -1, so a debit gets the
    // second wording.
    const int offset = account ? account->GetExecutionDateOffset() : 1;
    const qint8 debitType = account ? static_cast<qint8>(account->GetDebitType()) : -1;
    QString detail;
    if (pBooking->GetBookingType() == btDebit)
    {
        // With offset 1, the first wording asks for 2 bank days. The second asks for 3 on
        // follow-up debits and 6 on first and one-off debits.
        if (debitType == 3 || debitType == 4 || (debitType == 2 && IsPAIN3()))
            detail = QStringLiteral("Das Ausführungsdatum muss mindestens %1 Bankarbeitstage in "
                                    "der Zukunft liegen.")
                         .arg(offset + 1);
        else
            detail = QStringLiteral("Das Ausführungsdatum muss für Folgelastschriften mindestens "
                                    "%1 Bankarbeitstage in der Zukunft liegen. Bei Erst- und "
                                    "Einzellastschriften muss das Ausführungsdatum mindestens %2 "
                                    "Bankarbeitstage in der Zukunft liegen.")
                         .arg(offset + 2)
                         .arg(offset + 5);
    }
    else
        detail = QStringLiteral("Das Ausführungsdatum darf nicht in der Vergangheit liegen oder "
                                "auf ein Wochenende oder einen Feiertag fallen.");
    // The answer can be remembered under the key ExecutionDateAutoCorrection. Anything but Yes
    // leaves the settings alone.
    const TQuorDialogResult answer = TDialog::ShowDoNotAskAgainDialog(
        QStringLiteral("Das Ausführungsdatum ist ungültig.") + QStringLiteral("\r\n") + detail +
            QStringLiteral("\r\n") +
            QStringLiteral("Jetzt und in Zukunft automatisch korrigieren?") +
            QStringLiteral("\r\n"),
        QString(), diWarning, {dbYes, dbNo}, drYes, QStringLiteral("ExecutionDateAutoCorrection"));
    if (answer != drYes)
        return false;
    // The account corrects its dates from now on; it is read again on next use.
    fDatamod.UpdateBetterADODataSetEinst(QStringLiteral("ExecutionDateAutoCorrection"), 1);
    TCurrentAccount::DestroyInstance();
    return true;
}

// Posts the current row, then writes back what the booking rules made of it. Returns true only
// when the booking came out valid and that write succeeded.
bool TBookingEditor::PostTransaction(bool pSilentMode, bool pStoreTemplate)
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (!set.Active())
        return false;
    // 1. An empty editor is never stored: its row goes.
    if ((pSilentMode && IsTransactionEmpty() && IsFormEmpty()) || (!pSilentMode && IsFormEmpty()))
    {
        DeleteTransaction();
        return false;
    }
    // 2. The mandate store follows the editor first.
    try
    {
        // A database error while the mandates are updated refuses the save with nothing posted.
        // Any other exception is thrown on.
        UpdatemandateUI();
    }
    catch (const std::exception& error)
    {
        if (IsDatabaseError(error))
            return false;
        throw;
    }
    // 3. The editor does not follow the row while it is written.
    const bool sync = std::exchange(fSyncEnabled, false);
    // sync, scrolling and saving keep the earlier values, so a save nested in another restores the
    // flags instead of forcing them.
    const bool scrolling = fScrollHandling;
    if (scrolling)
        DisableDatasetScrollHanding();
    const bool saving = std::exchange(fSaving, true);
    const TFinally restore([this, sync, scrolling, saving] {
        fSaving = saving;
        fSyncEnabled = sync;
        if (scrolling)
            EnableDatasetScrollHandling();
    });

    // 4. The booking rules.
    const auto account = Account();
    // Fresh settings for each save. Auto correction is on only where the account allows it, and
    // the name change and the format's purpose change count as ignorable.
    auto settings = std::make_shared<TBookingSettings>();
    settings->SetExecutionDateAutoCorrection(account && account->GetExecutionDateAutoCorrection());
    if (account)
    {
        settings->SetExecutionDateDeadline(account->GetExecutionDateDeadline());
        settings->SetExecutionDateOffset(account->GetExecutionDateOffset());
    }
    // Mandate handling starts at mhFindOnly and is switched to mhIgnore only for the corrected
    // second run.
    settings->SetMandateHandling(mhFindOnly);
    TErrors ignorable;
    ignorable.Include(deNameAltered);
    ignorable.Include(account && account->GetConvertToIBAN() ? dePurposeDTAAltered
                                                             : dePurposeSEPAAltered);
    settings->SetIgnorableErrors(ignorable);
    auto processor = std::make_shared<TBookingProcessor>();
    const auto raw = ReadBookingFromEditFields();
    processor->FillRawData(raw, settings);
    // The rules run only when the processor has not marked the input deEmpty.
    if (!processor->GetErrors().Contains(deEmpty))
        processor->Process();

    // 5, 6. The execution date may be corrected now and from now on.
    if (!pSilentMode && processor->GetErrors().Contains(deExecutionDate) &&
        AskExecutionDateCorrection(processor->GetOutput() ? processor->GetOutput() : raw))
    {
        settings->SetExecutionDateAutoCorrection(true);
        settings->SetMandateHandling(mhIgnore);
        // A new processor starts again from the same raw booking, so nothing of the first run
        // carries over.
        processor = std::make_shared<TBookingProcessor>();
        processor->FillRawData(raw, settings);
        processor->Process();
    }

    // 7 to 10 are one change of the file: a failure leaves the booking as it was stored
    // before, and a save costs one write to the disk instead of one per step.
    std::optional<TTransactionGuard> transaction;
    transaction.emplace(TDatamod::GetInstance().Connection(),
                        QStringLiteral("TBookingEditor.PostTransaction"));
    // refused rolls back the whole write and requeries the bookings, so the editor sees the stored
    // state again. Every multi-user conflict after this point ends through it with false.
    const auto refused = [this, &transaction] {
        transaction->Rollback();
        fDatamod.DoBuchungsRequery();
        return false;
    };
    // 7, 8. The row is stored in any case, with a corrected date.
    QString movedText;
    try
    {
        // A row still being edited is posted first, so the typed values are stored even when the
        // rules reject the booking.
        if (Editing())
            fDatamod.DoPost();
        const auto output = processor->GetOutput();
        // A date that could not be read is never replaced: the user types one.
        if (!processor->GetErrors().Contains(deEmpty) && output && raw &&
            !raw->GetErrors().Contains(deExecutionDateNotRecognized) &&
            DateOf(output->GetExecutionDate()) != DateOf(raw->GetExecutionDate()))
        {
            fDatamod.DoEdit();
            set.SetValue(QStringLiteral("Datum"),
                         DateTimeToQDate(output->GetExecutionDate()).startOfDay());
            fDatamod.DoPost();
            // The text is built now, but it is shown only after the commit.
            movedText = MovedDateText(*raw, *output);
        }
    }
    catch (const EMultiUserDatabaseException&)
    {
        return refused();
    }

    // 9, 10. A valid booking gets what the rules made of it.
    TErrors endToEndOnly;
    endToEndOnly.Include(deEndToEndId);
    const TErrors errors = processor->GetErrors();
    // A booking counts as valid with no errors, or with deEndToEndId as its only error.
    const bool valid = errors.IsEmpty() || errors == endToEndOnly;
    bool result = false;
    const auto output = processor->GetOutput();
    if (valid && output)
    {
        // The grid is switched off during the writes only if it was on, and switched back on only
        // in that case.
        const bool gridOn = !GridEnabled || GridEnabled();
        if (gridOn && OnEnableGrid)
            OnEnableGrid(false);
        const TFinally gridBack([this, gridOn] {
            if (gridOn && OnEnableGrid)
                OnEnableGrid(true);
        });
        try
        {
            fDatamod.DoEdit();
            // Mandate reference, date and type are written only for debits whose mandate did not
            // mismatch.
            if (output->GetBookingType() == btDebit && !errors.Contains(deMandateMismatch) &&
                output->GetMandate())
            {
                set.SetValue(QStringLiteral("SEPAMandateReference"),
                             output->GetMandate()->GetReference());
                set.SetValue(QStringLiteral("SEPAMandateDate"),
                             DateTimeToQDate(output->GetMandate()->GetGrantDate()).startOfDay());
                SetMandateTypeEdit(output->GetMandate()->GetMandateType());
            }
            const auto other = output->GetOtherAccount();
            // The rules' version of the name replaces the typed one. The account is stored in the
            // account's format: IBAN and BIC when converting, otherwise account number and bank
            // code.
            set.SetValue(QStringLiteral("EmpfaengerName"), other->GetName());
            if (account && account->GetConvertToIBAN())
            {
                set.SetValue(QStringLiteral("EmpfaengerKtoNr"), other->GetIBAN());
                set.SetValue(QStringLiteral("EmpfaengerBLZ"), other->GetBIC());
                // The end-to-end id is taken over only when the account lets it be edited and it
                // is not NOTPROVIDED, compared without regard to case.
                if (account->GetEndToEndIdEditable() &&
                    output->GetEndToEndId().compare(QStringLiteral("NOTPROVIDED"),
                                                    Qt::CaseInsensitive) != 0)
                    set.SetValue(QStringLiteral("EndToEndId"), output->GetEndToEndId());
            }
            else
            {
                set.SetValue(QStringLiteral("EmpfaengerKtoNr"), other->GetKTO());
                set.SetValue(QStringLiteral("EmpfaengerBLZ"), other->GetBLZ());
            }
            fDatamod.DoPost();
            result = true;
        }
        catch (const EMultiUserDatabaseException&)
        {
            return refused();
        }
    }
    // The commit is reached for an invalid booking too, so the row posted in step 7 stays stored.
    transaction->Commit();
    // fSaving is given back before ReadFromRow rather than only at scope exit, so the reread runs
    // with the flag as it was before the save.
    fSaving = saving;
    ReadFromRow();
    // A date the rules moved is said, with the booking and the new date, once it is stored: the
    // user must not find the payment on another day than the one typed without knowing why.
    if (!movedText.isEmpty() && !SilentMode())
        TDialog::Show(movedText, dtInformation, TQuorDialogButtons{dbOk}, drOk);
    // 11.
    if (result)
    {
        // Only a valid save clears the changed flag. After an invalid one it stays set, so a later
        // silent save tries again.
        fTransactionChanged = false;
        if (pStoreTemplate && Options().VorlageRestore())
            AddOrUpdateTemplate(false);
    }
    // 12. The faults are shown last, and marked in the editor.
    if (!errors.IsEmpty() && output)
        MarkFaultyFields(errors + output->GetOtherAccount()->GetErrors());
    if (!pSilentMode && !errors.IsEmpty())
        ShowErrorList({{output ? output : raw, errors}});
    return result;
}

void TBookingEditor::ABuchungAbschlussExecute()
{
    // Nothing after the save runs when the save is refused or the booking is invalid.
    if (!PostTransaction(false, true))
        return;
    // The saved row stays current; the list is read again only where others may have changed
    // it, and the templates only when this save stored one.
    const bool templates = std::exchange(fTemplateStored, false);
    {
        // Sync is off while the current booking is refreshed, and it is restored as the block
        // ends.
        const bool sync = std::exchange(fSyncEnabled, false);
        const TFinally restore([this, sync] { fSyncEnabled = sync; });
        fDatamod.RefreshCurrentBooking();
    }
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    // Lastschrift equal to 1 marks a debit row, as it does in NewBooking. Only such a row with a
    // reference shows its mandate type.
    if (HasRow() && MandateManager() && bookings.AsInteger(QStringLiteral("Lastschrift")) == 1)
    {
        const QString reference = bookings.AsString(QStringLiteral("SEPAMandateReference"));
        if (!reference.isEmpty())
            ShowMandateTypeOfMandate(MandateManager()->GetMandateByRef(reference));
    }
    if (templates)
        VorlagenLaden();
    if (OnSelectCurrentAccount)
        OnSelectCurrentAccount();
    const auto account = Account();
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // A debit form is printed only for debit rows that have an account, with debit type 0 or 2 and
    // above, and only when a print handler is set.
    if (Options().PrintDebtOrderImmediately() && HasRow() &&
        set.AsInteger(QStringLiteral("Lastschrift")) == 1 && account)
    {
        const qint8 debitType = static_cast<qint8>(account->GetDebitType());
        if ((debitType == 0 || debitType >= 2) && OnPrintDebitForm)
            OnPrintDebitForm();
    }
}

// ---------------------------------------------------------------------------------------------
// Silent saves

void TBookingEditor::EnableDatasetScrollHandling()
{
    fScrollHandling = true;
    // The hook saves a changed booking silently before the set leaves its row.
    fDatamod.BetterADODataSetBuchungen().BeforeScroll = [this](TRecordSet&) { PostIfChanged(); };
}

void TBookingEditor::DisableDatasetScrollHanding()
{
    fScrollHandling = false;
    // Clearing the hook stops that save. fScrollHandling mirrors whether the hook is set.
    fDatamod.BetterADODataSetBuchungen().BeforeScroll = nullptr;
}

void TBookingEditor::PostIfChanged()
{
    // Silent save without storing a template, and only when something changed.
    if (fTransactionChanged)
        PostTransaction(true, false);
}

void TBookingEditor::SaveBeforeLeaving()
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (!set.Active())
        return;
    // A row left while it is still being edited counts as changed, so the silent save runs. Any
    // edit state left afterwards is posted, so the typed values are stored even when the rules
    // refused them.
    if (fTransactionChanged || Editing())
    {
        // A booking typed and then left is saved as typed; its faults show when it is next
        // checked.
        fTransactionChanged = true;
        PostTransaction(true, false);
        if (Editing())
            fDatamod.DoPost();
    }
}

// ---------------------------------------------------------------------------------------------
// New booking

void TBookingEditor::BuchungenNewExecute()
{
    // An empty form is kept as the new booking instead of being saved and replaced.
    if (IsFormEmpty())
        return;
    PostTransaction(true, true);
    NewBooking(true);
}

void TBookingEditor::NewBooking(bool pCreateNewRecord, const QString& pAccount,
                                const QString& pBank)
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // Scroll saving is off while the row is set up. finish switches it back on, marks the new row
    // changed and sets the editor to the row's booking type, using transfer when reading the type
    // throws.
    DisableDatasetScrollHanding();
    const TFinally finish([this] {
        EnableDatasetScrollHandling();
        fTransactionChanged = true;
        TBookingType type = btTransfer;
        try
        {
            // Lastschrift 1 gives a debit. Otherwise the type comes from the payment key, and with
            // no row it is a transfer.
            type = HasRow() ? (fDatamod.BetterADODataSetBuchungen().AsInteger(
                                   QStringLiteral("Lastschrift")) == 1
                                   ? btDebit
                                   : TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
                                         fDatamod.BetterADODataSetBuchungen().AsString(
                                             QStringLiteral("Zahlungsschluessel"))))
                            : btTransfer;
        }
        catch (const std::exception&)
        {}
        AdjustEditorToBookingType(type);
        // Focus moves only when the editor is visible. Because finish runs last, this placement
        // wins over the focus set on the mandate field below.
        if (isVisible())
            FocusNameOrAmount();
    });
    Currency amount;
    QDate date = Today();
    QStringList purposes;
    bool kept = false;
    // filled is taken before any save, so the carried values are those of the booking being left.
    const bool filled = !IsFormEmpty();
    // With the keep-purposes box checked, the purposes are carried over. Amount and date are
    // carried too, unless the option keeps purposes only.
    if (filled && pCreateNewRecord && chk_vwzbeh->isChecked())
    {
        kept = true;
        for (const TQuorDBFilterEdit* purpose : std::as_const(VwzEdits))
            purposes << purpose->text();
        if (!Options().OnlyKeepPurposeInsteadOfPurposeAmountAndDate())
        {
            amount = AmountValue();
            date = dtp_termin->date();
        }
    }
    if (filled && pCreateNewRecord)
    {
        // The old booking is saved first. Its payment key and debit flag are then copied to the
        // appended row, so a new booking keeps the kind of the last one.
        PostTransaction(true, true);
        const QString key = set.AsString(QStringLiteral("Zahlungsschluessel"));
        const qint64 debit = set.AsInteger(QStringLiteral("Lastschrift"));
        // fLoading is raised only around the Append call itself.
        fLoading = true;
        set.Append();
        fLoading = false;
        set.SetValue(QStringLiteral("Zahlungsschluessel"), key);
        set.SetValue(QStringLiteral("Lastschrift"), debit);
    }
    else
        EnsureEditing();

    if (!pAccount.isEmpty() || !pBank.isEmpty())
    {
        // Cards carry a short bank number in place of the bank code.
        fSmartAccount->FillRawData(pAccount, pBank, QString(), true, true);
        const auto account = Account();
        // dta is true for an account with debit type 0 or 1 that does not convert to IBAN.
        const bool dta = account && static_cast<qint8>(account->GetDebitType()) <= 1 &&
                         !account->GetConvertToIBAN();
        // IBAN and BIC are stored when the data is valid SEPA, except on a dta account where
        // account number and bank code are both known. A dta account with both filled stores those
        // two instead.
        const bool useIBAN =
            fSmartAccount->GetIsValidSEPA() &&
            !(dta && !fSmartAccount->GetKTO().isEmpty() && !fSmartAccount->GetBLZ().isEmpty());
        set.SetValue(QStringLiteral("EmpfaengerKtoNr"),
                     useIBAN ? fSmartAccount->GetIBAN() : fSmartAccount->GetKTO());
        set.SetValue(QStringLiteral("EmpfaengerBLZ"),
                     useIBAN ? fSmartAccount->GetBIC() : fSmartAccount->GetBLZ());
        // A missing name is filled from the newest template with the same bank data. Failing that,
        // it becomes "Kunde " plus account number and bank code on dta accounts, or "Kunde " plus
        // the IBAN otherwise.
        if (set.AsString(QStringLiteral("EmpfaengerName")).isEmpty())
        {
            const QString name =
                TTemplateStore(TDatamod::GetInstance().Connection())
                    .NewestNameForBankData(fSmartAccount->GetKTO(), fSmartAccount->GetBLZ(),
                                           fSmartAccount->GetIBAN(), fSmartAccount->GetBIC());
            set.SetValue(QStringLiteral("EmpfaengerName"),
                         !name.isEmpty() ? name
                         : dta ? QStringLiteral("Kunde ") + fSmartAccount->GetKTO() + u' ' +
                                     fSmartAccount->GetBLZ()
                               : QStringLiteral("Kunde ") + fSmartAccount->GetIBAN());
        }
    }
    if (kept)
    {
        // The carried purposes fill Vwz1 up to Vwz of cPurposeLines, in order.
        for (int line = 0; line < cPurposeLines; ++line)
            set.SetValue(QStringLiteral("Vwz%1").arg(line + 1), purposes[line]);
        set.SetCurrency(QStringLiteral("Betrag"), amount);
    }
    // The booking date is always set: to today unless a date was carried over. The mandate date is
    // always set to today.
    set.SetValue(QStringLiteral("Datum"), date.startOfDay());
    set.SetValue(QStringLiteral("SEPAMandateDate"), Today().startOfDay());
    ReadFromRow();
    const auto account = Account();
    // On SEPA debits the focus first goes to the mandate reference field.
    if (lab_h1_cb->currentIndex() == btDebit && account && IsSEPADebitType(account->GetDebitType()))
        edt_debtorMandateRef->setFocus();
    InstSuchenExecute();
}

void TBookingEditor::FocusNameOrAmount()
{
    // The name field gets the focus when it is empty, otherwise the amount field. Its text is
    // selected so that typing replaces it.
    QLineEdit* focus =
        edt_empname->text().isEmpty() ? static_cast<QLineEdit*>(edt_empname) : edt_betrag;
    focus->setFocus();
    focus->selectAll();
}

void TBookingEditor::ApplyECCardData(const QString& pAccount, const QString& pBank)
{
    // Both parts are needed. A swipe with either one empty is ignored.
    if (pAccount.isEmpty() || pBank.isEmpty())
        return;
    // Cards of this bank carry a code it no longer uses.
    const QString bank = pBank == QLatin1String("51100") ? QStringLiteral("51011") : pBank;
    fSmartAccount->FillRawData(pAccount, bank, QString(), true, true);
    // Card data goes to the ECCardReader log only when a log path is set. IBAN and BIC are added
    // for converting accounts and for debit types from 2 up.
    if (!Options().ECCardLogFilePath().isEmpty())
    {
        const auto account = Account();
        const bool sepa = account && (account->GetConvertToIBAN() ||
                                      static_cast<qint8>(account->GetDebitType()) >= 2);
        TCommonMessageManager::WriteDetail(
            sepa ? QStringLiteral("%1 - %2 - %3 - %4")
                       .arg(pAccount, bank, fSmartAccount->GetIBAN(), fSmartAccount->GetBIC())
                 : QStringLiteral("%1 - %2").arg(pAccount, bank),
            QStringLiteral("ECCardReader"));
    }
    // A new record is appended only when the current booking has a name and an account and did not
    // come from a template. Otherwise the current row is filled.
    NewBooking(!fCreatedFromTamplate && !edt_empname->text().isEmpty() &&
                   !edt_empkto->text().isEmpty(),
               pAccount, bank);
}

// ---------------------------------------------------------------------------------------------
// Duplicate and delete

void TBookingEditor::DuplicateBuchungActionExecute()
{
    // Duplicating needs a filled form that passes the full check.
    if (IsFormEmpty() || !ValidateBuchung())
        return;
    const TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // Every value is read from the form or the row before NewBooking, which saves and leaves the
    // row they came from.
    const Currency amount = AmountValue();
    const QString name = edt_empname->text();
    const QString account = edt_empkto->text();
    const QString bank = edt_empblz->text();
    QStringList purposes;
    for (const TQuorDBFilterEdit* purpose : std::as_const(VwzEdits))
        purposes << purpose->text();
    const QDateTime date = set.AsDateTime(QStringLiteral("Datum"));
    const TBookingType type = ReadBookingTypeFromEditField();
    const QString reference = type == btDebit ? edt_debtorMandateRef->text() : QString();
    const QDate granted = dtp_debtorMandateRef->date();

    if (IsFormEmpty())
        NewBooking(false);
    else
    {
        PostTransaction(true, true);
        NewBooking(true);
    }
    TRecordSet& target = fDatamod.BetterADODataSetBuchungen();
    EnsureEditing();
    // Mandate reference and grant date are copied only for debits with a debit type beyond the
    // first combo entry and a typed reference.
    if (type == btDebit && debitTypeComboBox->currentIndex() > 0 && !reference.isEmpty())
    {
        target.SetValue(QStringLiteral("SEPAMandateReference"), reference);
        target.SetValue(QStringLiteral("SEPAMandateDate"), granted.startOfDay());
    }
    // The copy's template flag follows the option.
    target.SetValue(QStringLiteral("Vorlage"), Options().VorlageRestore());
    target.SetCurrency(QStringLiteral("Betrag"), amount);
    target.SetValue(QStringLiteral("EmpfaengerName"), name);
    target.SetValue(QStringLiteral("EmpfaengerKtoNr"), account);
    target.SetValue(QStringLiteral("EmpfaengerBLZ"), bank);
    for (int line = 0; line < cPurposeLines; ++line)
        target.SetValue(QStringLiteral("Vwz%1").arg(line + 1), purposes[line]);
    // Only the day of the date is copied; the time part is dropped.
    target.SetValue(QStringLiteral("Datum"), date.date().startOfDay());
    fDatamod.SetTransactiontype(type);
    ReadFromRow();
    AdjustEditorToBookingType(type);
    // The copy is stored at once, so that leaving it never loses it.
    fDatamod.DoPost();
    fTransactionChanged = false;
    edt_empname->setFocus();
}

void TBookingEditor::DeleteTransaction()
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // A row not yet stored is only cancelled and the editor reread. Nothing is deleted in the
    // database.
    if (set.State() == TRecordSet::dsInsert)
    {
        set.Cancel();
        ReadFromRow();
        return;
    }
    // With no current record there is nothing to delete.
    if (set.RecNo() < 0)
        return;
    const TFinally restore(PauseScrollHandling());
    // An edit in progress is cancelled, so its values are not posted by the delete.
    if (Editing())
        set.Cancel();
    fDatamod.DoDelete();
    fTransactionChanged = false;
}

void TBookingEditor::BuchungLoeschenExecute()
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    if (!set.Active())
        return;
    DisableDatasetScrollHanding();
    const TFinally restore([this] {
        fTransactionChanged = false;
        EnableDatasetScrollHandling();
    });
    try
    {
        // Pending edits are posted first. A multi-user conflict ends the delete with nothing done.
        if (Editing())
            fDatamod.DoPost();
    }
    catch (const EMultiUserDatabaseException&)
    {
        return;
    }
    // The row number is kept so that a neighbouring row can be selected after the requery.
    const int recNo = set.RecNo();
    // Only a remembered Yes is honoured.
    const auto remembered = Options().DoNotAskAgainList();
    int answer = 0;
    // Any other remembered answer is removed, so a remembered Cancel is dropped and the question
    // shows again.
    if (remembered->TryGetValue(QStringLiteral("DeleteSingleBooking"), answer) && answer != drYes)
        remembered->Remove(QStringLiteral("DeleteSingleBooking"));

    // An empty form is deleted without asking.
    if (IsFormEmpty())
    {
        if (set.RecNo() >= 0)
            fDatamod.DoDelete();
    }
    else
    {
        // Without a SelectedRows handler the list is empty, and the single-row question is used.
        const QList<int> selected = SelectedRows ? SelectedRows() : QList<int>();
        if (selected.size() <= 1)
        {
            const QString kind = set.AsInteger(QStringLiteral("Lastschrift")) == 1
                                     ? QStringLiteral("Lastschrift")
                                     : QStringLiteral("Überweisung");
            if (TDialog::ShowDoNotAskAgainDialog(
                    QStringLiteral("Wollen Sie diese %1 wirklich löschen?").arg(kind), QString(),
                    diQuestion, {dbYes, dbCancel}, drCancel,
                    QStringLiteral("DeleteSingleBooking")) != drYes)
                return;
            fDatamod.DoDelete();
        }
        else
        {
            if (TDialog::ShowDoNotAskAgainDialog(
                    QStringLiteral("Wollen Sie diese %1 wirklich löschen?")
                        .arg(QString::number(selected.size()) + QStringLiteral(" Buchungen")),
                    QString(), diQuestion, {dbYes, dbCancel}, drCancel,
                    QStringLiteral("DeleteSingleBooking")) != drYes)
                return;
            // Several selected rows are deleted by their ID values, joined with commas into one
            // storage call, for example "4,7,9".
            const int idField = set.FieldIndex(QStringLiteral("ID"));
            QStringList ids;
            for (int row : selected)
                ids << QString::number(set.RowValue(row, idField).toLongLong());
            TStorageDB::GetInstance()->DeleteBookings(ids.join(u','));
        }
    }
    if (OnEnableGrid)
        OnEnableGrid(false);
    fDatamod.DoBuchungsRequery();
    if (OnEnableGrid)
        OnEnableGrid(true);
    // The cursor goes back to the old row number, clamped to the new range. Old row 9 in a list
    // now holding 9 rows goes to row 8.
    if (set.RecordCount() > 0)
        set.MoveTo(std::min(std::max(recNo, 0), set.RecordCount() - 1));
    ReadFromRow();
}

// ---------------------------------------------------------------------------------------------
// Reopening

void TBookingEditor::BuchungenReopen()
{
    TRecordSet& set = fDatamod.BetterADODataSetBuchungen();
    // Sync stays off through the reread. It is set back explicitly before LastschriftAction, and
    // again by restore at exit.
    const bool sync = std::exchange(fSyncEnabled, false);
    const TFinally restore([this, sync] { fSyncEnabled = sync; });
    const bool scrolling = fScrollHandling;
    if (scrolling)
        DisableDatasetScrollHanding();
    const bool gridOn = !GridEnabled || GridEnabled();
    if (gridOn && OnEnableGrid)
        OnEnableGrid(false);
    {
        // The inner block makes back run right after the requery, before the editor rereads the
        // row.
        const TFinally back([this, gridOn, scrolling] {
            if (gridOn && OnEnableGrid)
                OnEnableGrid(true);
            if (scrolling)
                EnableDatasetScrollHandling();
        });
        // The set returns to the remembered row by its key.
        fDatamod.DoBuchungsRequery();
    }
    ReadFromRow();
    if (HasRow() && MandateManager())
    {
        const QString reference = set.AsString(QStringLiteral("SEPAMandateReference"));
        // A row without a mandate reference passes null, so no mandate type is shown.
        ShowMandateTypeOfMandate(
            reference.isEmpty() ? nullptr : MandateManager()->GetMandateByRef(reference));
    }
    // Templates are always reloaded on reopening.
    VorlagenLaden();
    if (OnSelectCurrentAccount)
        OnSelectCurrentAccount();
    fSyncEnabled = sync;
    LastschriftAction();
}
