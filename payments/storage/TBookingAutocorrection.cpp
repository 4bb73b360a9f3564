/*
 * Runs stored bookings through the booking processor, with automatic correction of the execution
 * date, and records which columns the processor's output would change. Check handles the record
 * set's current row, and CheckAll calls it for every row, reporting progress to a callback that
 * can stop the walk. Apply takes those results and writes the changes with one bound UPDATE per
 * correctable booking that has changes. Where a mandate is marked for storing, Apply also stores
 * it.
 */
#include "payments/storage/TBookingAutocorrection.h"

#include "core/rtl/DateTime.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"

namespace
{
// The columns a correction may write, in the order the statement binds them.
const QStringList& CorrectedFields()
{
    static const QStringList fields{
        QStringLiteral("Datum"),           QStringLiteral("EndToEndId"),
        QStringLiteral("SEPAMandateDate"), QStringLiteral("SEPAMandateReference"),
        QStringLiteral("EmpfaengerBLZ"),   QStringLiteral("EmpfaengerKtoNr"),
        QStringLiteral("EmpfaengerName")};
    return fields;
}

// Stored dates are ISO text with or without a time; a correction compares the day.
QVariant Day(const QVariant& pStored)
{
    if (pStored.isNull())
        return pStored;
    return QDate::fromString(pStored.toString().left(10), Qt::ISODate);
}

std::shared_ptr<TBookingSettings> CorrectionSettings(const ISettingsAccountData& pAccount)
{
    auto settings = std::make_shared<TBookingSettings>();
    settings->SetExecutionDateAutoCorrection(true);
    settings->SetExecutionDateDeadline(pAccount.GetExecutionDateDeadline());
    settings->SetExecutionDateOffset(pAccount.GetExecutionDateOffset());
    // These errors do not make a booking uncorrectable. Which altered-purpose error is ignored
    // depends on whether the account converts to IBAN.
    TErrors ignorable{deNameAltered, deMandateFirstBeforeGrant};
    ignorable.Include(pAccount.GetConvertToIBAN() ? dePurposeDTAAltered : dePurposeSEPAAltered);
    settings->SetIgnorableErrors(ignorable);
    settings->SetMandateHandling(mhFindOrInsert);
    return settings;
}
} // namespace

TBookingAutocorrection::TBookingAutocorrection(std::shared_ptr<ISettingsAccountData> pAccount)
    : fAccount(std::move(pAccount))
{}

TBookingCorrection TBookingAutocorrection::Check(const TRecordSet& pRows) const
{
    TBookingCorrection correction;
    // These are filled before any early return, so a row that cannot be read or corrected still
    // reports its ID, name, amount, account and bank.
    correction.ID = pRows.AsInteger(QStringLiteral("ID"));
    correction.Name = pRows.AsString(QStringLiteral("EmpfaengerName"));
    correction.Amount = Currency::FromRaw(pRows.Value(QStringLiteral("Betrag")).toLongLong());
    correction.Account = pRows.AsString(QStringLiteral("EmpfaengerKtoNr"));
    correction.Bank = pRows.AsString(QStringLiteral("EmpfaengerBLZ"));
    const auto booking = TTemporaryDataSetAdaptor::GetBookingFromDataset(pRows, true);
    if (!booking)
        return correction;
    TBookingProcessor processor;
    processor.FillRawData(booking, CorrectionSettings(*fAccount));
    // A booking the processor finds empty returns here without being processed, with no changes.
    if (processor.GetErrors().Contains(deEmpty))
        return correction;
    processor.Process();
    const std::shared_ptr<IBookingData> output = processor.GetOutput();
    if (!output)
        return correction;

    const std::shared_ptr<IAccountData> other = output->GetOtherAccount();
    const std::shared_ptr<IMandateData> mandate = output->GetMandate();
    // The processor's set, not the records' own: it holds the date that could not be read
    // (which the output record no longer shows) and calls a booking empty only when all of it is.
    correction.Correctable = !processor.GetHasErrors();
    if (!correction.Correctable)
    {
        correction.Faults = processor.GetErrors();
        return correction;
    }

    // Old and new values are compared as text, with null as empty text, so a change from null to
    // "" is not recorded. For dates the stored value is cut to its day first, so a stored time
    // alone is not a change.
    const auto change = [&](const QString& pField, const QVariant& pAfter, bool pDate = false) {
        QVariant before = pRows.Value(pField);
        if (pDate)
            before = Day(before);
        const QString beforeText = before.isNull() ? QString() : before.toString();
        const QString afterText = pAfter.isNull() ? QString() : pAfter.toString();
        if (beforeText != afterText)
            correction.Changes.append({pField, before, pAfter});
    };
    change(QStringLiteral("Datum"), DateTimeToQDate(output->GetExecutionDate()), true);
    // The end-to-end id is compared only when the row already has one, so a blank id is never
    // filled in.
    if (!pRows.AsString(QStringLiteral("EndToEndId")).isEmpty())
        change(QStringLiteral("EndToEndId"), output->GetEndToEndId());
    if (mandate)
    {
        change(QStringLiteral("SEPAMandateDate"), DateTimeToQDate(mandate->GetGrantDate()), true);
        change(QStringLiteral("SEPAMandateReference"), mandate->GetReference());
        // Only a mandate carrying this error is kept for Apply to store.
        if (mandate->GetErrors().Contains(deMandateFirstBeforeGrant))
            correction.MandateToStore = mandate;
    }
    if (other)
    {
        // With IBAN conversion the bank code and account number columns receive the BIC and IBAN.
        const bool sepa = fAccount->GetConvertToIBAN();
        change(QStringLiteral("EmpfaengerBLZ"), sepa ? other->GetBIC() : other->GetBLZ());
        change(QStringLiteral("EmpfaengerKtoNr"), sepa ? other->GetIBAN() : other->GetKTO());
        change(QStringLiteral("EmpfaengerName"), other->GetName());
    }
    return correction;
}

QList<TBookingCorrection>
TBookingAutocorrection::CheckAll(TRecordSet& pRows,
                                 const std::function<bool(int pDone)>& pProgress) const
{
    QList<TBookingCorrection> corrections;
    // The position and the controls are restored after the walk. If an exception is thrown, the
    // controls are re-enabled and the exception is rethrown, but the position is not restored.
    const int current = pRows.RecNo();
    pRows.DisableControls();
    try
    {
        for (int row = 0; row < pRows.RecordCount(); ++row)
        {
            pRows.MoveTo(row);
            corrections << Check(pRows);
            // The callback gets the number of rows done. If it returns false the walk stops, and
            // the corrections collected so far are returned.
            if (pProgress && !pProgress(row + 1))
                break;
        }
    }
    catch (...)
    {
        pRows.EnableControls();
        throw;
    }
    if (current >= 0)
        pRows.MoveTo(current);
    pRows.EnableControls();
    return corrections;
}

int TBookingAutocorrection::Apply(const QSqlDatabase& pConnection,
                                  const QList<TBookingCorrection>& pCorrections)
{
    // One statement for every booking: a null value keeps the stored column.
    QStringList assignments;
    for (const QString& field : CorrectedFields())
        assignments << QStringLiteral("%1 = COALESCE(:%1, %1)").arg(field);
    TQuorSqlQuery update(pConnection, QStringLiteral("UPDATE Buchungen SET ") +
                                          assignments.join(QStringLiteral(", ")) +
                                          QStringLiteral(" WHERE ID = :id"));
    int changed = 0;
    for (const TBookingCorrection& correction : pCorrections)
    {
        if (!correction.Correctable || !correction.HasChanges())
            continue;
        // Every field is reset to a null string before each booking, so a value bound for the
        // previous booking cannot leak into this one. A field this booking does not change keeps
        // its stored value.
        for (const QString& field : CorrectedFields())
            update.Bind(field, QVariant(QMetaType(QMetaType::QString)));
        for (const TBookingCorrection::TChange& change : correction.Changes)
            update.Bind(change.Field, change.After.isNull() ? QVariant(QStringLiteral(""))
                                                            : change.After);
        update.Bind(QStringLiteral("id"), correction.ID);
        update.Exec();
        // The mandate is stored after this booking's row is updated.
        if (correction.MandateToStore)
            TMandateManager::GetInstance(QString())
                ->InsertOrUpdateMandate(correction.MandateToStore, false, true);
        // This counts bookings updated, not columns.
        ++changed;
    }
    return changed;
}
