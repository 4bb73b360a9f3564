/*
 * Runs one DTA send. It checks the account's debit type and contact, then writes the bookings
 * through a TDTAExportRun into a temporary file. It sends that file with SendDTA and lets
 * TSendSEPAOnline::HBCIResultHandling show the answer and mark the bookings. The export claim is
 * taken inside the try, before the bookings are read, and is released right after the marking; a
 * scope guard removes the temporary file on every way out.
 */
#include "files/banking/TSendDTAOnline.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/files/TTemporaryFiles.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/banking/TSendSEPAOnline.h"
#include "files/export/EExportException.h"
#include "files/export/TDTAExportRun.h"
#include "files/export/TExportDTAManager.h"
#include "files/export/TExportSEPAManager.h"
#include "files/export/TLentClaim.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDebitType.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QDate>

#include <optional>

namespace
{
void ShowError(const QString& pMessage)
{
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbClose}, drClose);
}
} // namespace

TSendDTAOnline::TSendDTAOnline(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                               std::shared_ptr<ISettingsAccountData> pAccount)
    : fConnection(pConnection), fDatamod(pDatamod), fAccount(std::move(pAccount))
{}

bool TSendDTAOnline::Run(bool pDebit, bool pDeleteHistory, const QString& pPassphrase,
                         TRecordSet* pBookings)
{
    // The local copy of the shared pointer keeps the account alive until Run returns.
    const auto account = fAccount;
    const auto debitType = static_cast<qint8>(account->GetDebitType());
    // Only debits are checked. A debit type of 2 or more gets the SEPA notice and exit code 404
    // before the contact is looked at.
    if (pDebit && debitType >= 2)
    {
        ShowError(QStringLiteral(
            "Sie verwenden SEPA-Lastschriften und führen einen DTA-Vorgang aus. Bitte ändern Sie "
            "in den Einstellungen unter \"Lastschrift\" die \"Art der Lastschrift\". Stellen Sie "
            "entweder \"Einzugsermächtigung\" oder \"Abbuchungsauftrag\" ein."));
        TExitCode::Set(404);
        return false;
    }
    const auto contact = TSendSEPAOnline::UsableContact(*account);
    if (!contact)
        return false;
    const auto banking = GetBankingOnline();
    // A debit type of -1 reaches this check only after the contact has been confirmed, and it ends
    // with exit code 303.
    if (pDebit && (debitType == -1 || debitType >= 2))
    {
        ShowError(QStringLiteral("DTA-Lastschriften sind nicht aktiviert. \r\nWählen Sie einen "
                                 "DTA-Lastschrifttyp in den Einstellungen und führen Sie den "
                                 "Vorgang erneut aus."));
        TExitCode::Set(303);
        return false;
    }

    // Declared before the run and the claim, so its destructor runs after theirs and the file
    // outlives every user of it; it also runs on each early return and exception.
    struct TTemporary
    {
        // In a folder only the user may enter: the file holds the payees and their accounts.
        QString path = TTemporaryFiles::Get(ffText, QStringLiteral("dta"), true);
        ~TTemporary()
        {
            if (FileExists(path))
                DeleteFile(path, true);
        }
    } temporary;
    TDTAExportRun run(fConnection, fDatamod, account, pDebit, temporary.path,
                      QStringLiteral("DTA-Buchungen zwischenspeichern..."), pBookings);
    TExportDTAManager& manager = run.Manager();
    TRecordSet& bookings = run.Bookings();
    // The export never marks: bookings are marked only after the bank's answer, in
    // HBCIResultHandling.
    manager.SetMarkAsProcessed(false);
    manager.SetAccompanyingNotes(0);
    bool future = false;
    // From before the bookings are read until the bank's answer is marked: another export or
    // send waits for it, and then finds the bookings sent here marked, never open.
    std::optional<TLentClaim> claim;
    try
    {
        // Taking the claim may wait for another export, so it sits inside the try whose cancel
        // handler ends the run quietly.
        claim.emplace(fConnection, manager);
        run.OpenAndDate();
        // A later date goes as a scheduled order only where the bank takes those.
        if (manager.ExecutionDate().date() != QDate::currentDate())
        {
            future = banking->SupportesTransactionSegment(contact, QStringLiteral("HKTSE"));
            if (!future)
                manager.SetExecutionDate(QDateTime(QDate::currentDate(), QTime()));
        }
        // A file that was not saved or is not on disk ends the run with no message and leaves the
        // exit code as it is.
        if (!manager.SaveFile() || !FileExists(temporary.path))
            return false;
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: nothing was sent or marked.
        return false;
    }
    catch (const EExportPredictableException& e)
    {
        ShowError(e.Message() + QStringLiteral("\r\n\r\n") + TSendSEPAOnline::NothingSentText());
        TExitCode::Set(TExportSEPAManager::ExitCodeOfMessage(e.Message()));
        return false;
    }
    TCurrentAccount::DestroyInstance();
    QString message;
    const TResultOnline result = banking->SendDTA(contact, account->GetHBCIAccount(),
                                                  temporary.path, message, future, pPassphrase);
    // NotWrittenIDList keeps the bookings left out of the file open. The lambda frees the claim
    // right after the marking, before the bank's message is shown.
    const bool handled =
        TSendSEPAOnline::HBCIResultHandling(result, message, pDeleteHistory,
                                            manager.NotWrittenIDList(), bookings, fDatamod,
                                            [&] { claim.reset(); });
    // Frees the claim where no marking ran (failure or cancel); resetting an already empty
    // optional does nothing.
    claim.reset();
    if (!handled)
        TExitCode::Set(1);
    return handled;
}
