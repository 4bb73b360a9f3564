/*
 * Runs one SEPA send and holds the helpers the DTA road shares with it. Run resets its results,
 * checks the account and contact, and lets a TExportSEPAManager write the bookings into temporary
 * files under an export claim. It sends all files through SendFiles and works out from the failed
 * file indexes which bookings went to the bank. It then writes the log, marks and reports.
 * HBCIResultHandling marks and reports a single result; LogPathFor, UsableContact and the two
 * texts serve Run and the other roads.
 */
#include "files/banking/TSendSEPAOnline.h"

#include "core/cmdline/TExitCode.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/files/TTemporaryFiles.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/export/EExportException.h"
#include "files/export/TExportSEPAManager.h"
#include "files/export/TLentClaim.h"
#include "files/sepa/ESEPAException.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QSet>

namespace
{
void Debug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(pText, QStringLiteral("OnlineBanking"));
}

void ShowError(const QString& pMessage)
{
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbClose}, drClose);
}
} // namespace

TSendSEPAOnline::TSendSEPAOnline(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                                 std::shared_ptr<ISettingsAccountData> pAccount)
    : fConnection(pConnection), fDatamod(pDatamod), fAccount(std::move(pAccount))
{}

// Example: the setting "C:/Logs" with a SEPA file named sepa.xml gives "C:/Logs/sepa_log.xls". A
// setting "C:/Logs/run.XLSX" is returned unchanged, since the extension test ignores case.
QString TSendSEPAOnline::LogPathFor(const QString& pLogPath, const QString& pSEPAFileName)
{
    if (pLogPath.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
        pLogPath.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return pLogPath;
    QString base = TPath::ExtractFileName(pSEPAFileName);
    const qsizetype dot = base.lastIndexOf(u'.');
    // A dot at position 0, as in ".xml", is not cut, so the base never becomes empty here.
    if (dot > 0)
        base.truncate(dot);
    QString folder = pLogPath;
    // An empty setting yields the bare log name with no folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + base + QStringLiteral("_log.xls");
}

QString TSendSEPAOnline::NothingSentText()
{
    return QStringLiteral("Es wurde nichts an die Bank gesendet und keine Buchung als ausgeführt "
                          "markiert.");
}

QString TSendSEPAOnline::NotSetUpText()
{
    return QStringLiteral("Ihr Konto ist derzeit nicht für die Nutzung von Online-Banking "
                          "eingerichtet.\r\n\r\n") +
           NothingSentText();
}

std::shared_ptr<IBACCustomer4> TSendSEPAOnline::UsableContact(const ISettingsAccountData& pAccount)
{
    const auto contact = pAccount.GetHBCIContact();
    // The contact is returned only when the synchronisation check passes; NothingSentText is
    // handed to that check.
    if (GetBankingOnline()->EnsureContactSynchronized(contact, true, NothingSentText()))
        return contact;
    TExitCode::Set(802);
    return {};
}

bool TSendSEPAOnline::HBCIResultHandling(TResultOnline pSendResult, const QString& pMessage,
                                         bool pDeleteHistory, const TDatasetIDList& pInvalidIDs,
                                         TRecordSet& pDataset, TDatamodBookings& pDatamod,
                                         const std::function<void()>& pMarked)
{
    // The bank has the orders: a marking that fails (its message is shown) leaves them open,
    // and the run must not end as a success. The bank's answer is shown all the same.
    // Bookings the bank has but that stay open would go to it once more with the next send: the
    // user is told so, after the marking's own message.
    const auto mark = [&] {
        // Marks every booking of pDataset except pInvalidIDs; pDeleteHistory is passed through as
        // given.
        const bool marked =
            pDatamod.MarkAsProcessed(pDataset, teHBCITransmit, pInvalidIDs, pDeleteHistory);
        if (!marked)
        {
            TExitCode::Set(1);
            TDialog::Show(
                QStringLiteral("Die Bank hat die Aufträge angenommen, die Buchungen konnten aber "
                               "nicht als übertragen markiert werden und sind weiter offen.\r\n\r\n"
                               "Übertragen Sie diese Buchungen nicht noch einmal, sonst werden "
                               "sie doppelt ausgeführt."),
                dtWarning, TQuorDialogButtons{dbOk}, drOk);
        }
        // Runs whether or not the marking worked, so a road's claim is freed in both cases before
        // any dialog waits for the user.
        if (pMarked)
            pMarked();
        return marked;
    };
    Debug(QStringLiteral("pSendResult in HBCIResultHandling: ") + QString::number(pSendResult));
    Debug(QStringLiteral("pMessage in HBCIResultHandling: ") + pMessage);
    switch (pSendResult)
    {
    case hrSuccess:
    {
        // Every accepted result marks first and shows the answer afterwards, so the claim is
        // already free while the dialog is open.
        const bool marked = mark();
        TDialog::ShowDoNotAskAgainDialog(pMessage, QStringLiteral("OnlineBankingSuccess"),
                                         diInformation);
        return marked;
    }
    case hrInformation:
    {
        const bool marked = mark();
        TDialog::Show(QStringLiteral("Die Bank hat einen Hinweis zurückgeliefert:\r\n\r\n%1")
                          .arg(pMessage),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
        return marked;
    }
    case hrWarning:
    {
        const bool marked = mark();
        TDialog::Show(QStringLiteral("Der Auftrag wurde entgegengenommen, jedoch hat die Bank eine "
                                     "Warnung zurückgeliefert:\r\n\"%1\"")
                          .arg(pMessage),
                      dtWarning, TQuorDialogButtons{dbOk}, drOk);
        return marked;
    }
    // A failure marks nothing; a blank or whitespace-only answer is shown as "(keine)".
    case hrFailure:
        ShowError(
            QStringLiteral("Der Vorgang war nicht erfolgreich. Rückmeldung der Bank:\r\n\r\n%1")
                .arg(pMessage.trimmed().isEmpty() ? QStringLiteral("(keine)") : pMessage) +
            QStringLiteral("\r\n\r\n") + NothingSentText());
        return false;
    case hrUserCancel:
        return false;
    }
    // Reached only for a value outside the five enumerators, which the quint8 enum can still hold.
    throw EArgumentOutOfRangeException(
        QStringLiteral("This should never happen, main:HBCIResultHandling got result: ") +
        QString::number(pSendResult));
}

bool TSendSEPAOnline::Run(bool pDebit, bool pWriteLogFile, const QString& pPmtInfId)
{
    // Results start as failure and empty on each call, so the getters never report an earlier run
    // after an early return.
    fResult = hrFailure;
    fResultMessage.clear();
    fLogFile.clear();
    const auto account = fAccount;
    // Without online banking nothing is exported; exit code 802 is the same one an unusable
    // contact gets.
    if (!account->GetIsHBCI())
    {
        ShowError(NotSetUpText());
        TExitCode::Set(802);
        return false;
    }
    const auto contact = UsableContact(*account);
    if (!contact)
        return false;
    const auto banking = GetBankingOnline();

    const auto options = TGlobalOptions::GetInstance();
    // Either the argument or the global option turns the log on.
    const bool writeLog = pWriteLogFile || options->WriteExcelLog();
    const QString logPath = LogPathFor(account->GetLogPath(), account->GetExportFileName());

    TRecordSet allOpen(fConnection);
    // allOpen is filled only when no bookings were set; the reference below names whichever set is
    // used.
    if (!fBookings)
        TExportSEPAManager::SelectOpenBookings(allOpen, account->GetAccountName(), pDebit);
    TRecordSet& bookings = fBookings ? *fBookings : allOpen;

    TExportSEPAManager manager(account, nullptr,
                               QStringLiteral("SEPA-Buchungen zwischenspeichern..."));
    // The files lie in a folder only the user may enter: they hold the payees and their accounts.
    struct TCleanUp
    {
        TExportSEPAManager& manager;
        QString temporary;
        ~TCleanUp()
        {
            manager.CleanUp();
            if (FileExists(temporary))
                DeleteFile(temporary, true);
        }
    } cleanUp{manager, TTemporaryFiles::Get(ffXml, QStringLiteral("sepa"), true)};
    manager.SetDatamod(&fDatamod);
    manager.SetADODataset(&bookings);
    manager.SetAsDebit(pDebit);
    // A choice made through SetBatchBooking wins over the account's setting.
    manager.SetBatchBooking(fBatchBooking.value_or(account->GetBatchBooking()));
    manager.SetPmtInfId(pPmtInfId);
    manager.SetMarkAsProcessed(false);
    // The log is written further down, after the bank's answer, so that it reflects what the bank
    // took.
    manager.SetWriteLogFile(false);
    // Debit sequences stay separate files: the bank answers each one on its own.
    manager.SetUseTempFileNames(false);
    // The files are sent from here, whatever their number.
    manager.SetHandedOnByUser(false);
    manager.SetPath(cleanUp.temporary);
    // From before the bookings are read until the bank's answer is marked: another export or
    // send waits for it, and then finds the bookings sent here marked, never open.
    std::optional<TLentClaim> claim;
    // Handlers are tried in order, so a predictable export error takes its exit code from its
    // message before the general export handler would set 1. Every handler returns before anything
    // is sent.
    try
    {
        claim.emplace(fConnection, manager);
        // Bookings from the export dialog may already be open; the set of all open bookings is
        // opened here.
        if (!bookings.Active())
            bookings.Open();
        manager.SetExecutionDate(TDatamodBookings::GetFittingTransactionDate(bookings, pDebit));
        manager.SaveFiles();
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: nothing was sent or marked.
        return false;
    }
    catch (const EExportPredictableException& e)
    {
        ShowError(e.Message() + QStringLiteral("\r\n\r\n") + NothingSentText());
        TExitCode::Set(TExportSEPAManager::ExitCodeOfMessage(e.Message()));
        return false;
    }
    catch (const EExportException& e)
    {
        ShowError(e.Message() + QStringLiteral("\r\n\r\n") + NothingSentText());
        TExitCode::Set(1);
        return false;
    }
    catch (const ESEPADDBACNotFunctionalException& e)
    {
        ShowError(e.Message() + QStringLiteral("\r\n\r\n") + NothingSentText());
        TExitCode::Set(1);
        return false;
    }
    TCurrentAccount::DestroyInstance();

    const QStringList files = manager.ExportPathList();
    // Example: three debit files for an account of HBCI type 1 announce "3 TANs". A single file,
    // or another type, shows no note.
    if (files.size() > 1 && account->GetHBCIType() == 1)
        TDialog::Show(QStringLiteral("Im Folgenden werden Sie möglicherweise aufgefordert "
                                     "nacheinander %1 TANs einzugeben. Dies ist notwendig, wenn "
                                     "Einzel-, Erst- und Folgelastschriften in einzelnen "
                                     "Schritten zu Ihrer Bank übertragen werden müssen.")
                          .arg(files.size()),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);

    QList<int> failedFiles;
    // failedFiles receives the indexes of the files the bank did not confirm. The loop below reads
    // these indexes against ExportIDLists in the same order.
    fResult = banking->SendFiles(&failedFiles, contact, account->GetHBCIAccount(), files,
                                 fResultMessage, false, true, fPassphrase);
    Debug(QStringLiteral("lSendResult directly after OnlineBank.SendFiles: ") +
          QString::number(fResult));

    // Only the bookings of files the bank confirmed count as sent; everything else in the
    // dataset, the left-out invalid bookings included, stays open.
    QSet<qint64> sent;
    const auto& idLists = manager.ExportIDLists();
    // Example: three files with failedFiles {1} put the IDs of lists 0 and 2 into sent.
    for (int i = 0; i < idLists.size(); ++i)
        if (!failedFiles.contains(i))
            for (qint64 id : idLists.at(i))
                sent.insert(id);
    TDatasetIDList unsent;
    // The filter is cleared so every row of the dataset is walked, and anything not in a confirmed
    // file lands in unsent.
    bookings.SetFilter({});
    for (bookings.First(); !bookings.Eof(); bookings.Next())
    {
        const qint64 id = bookings.Value(QStringLiteral("ID")).toLongLong();
        if (!sent.contains(id))
            unsent << id;
    }

    // Example with three files: failedFiles {2} is partial and taken, while {0,1,2} is partial but
    // not taken. An empty list leaves both to fResult, where success, information and warning
    // count as taken.
    const bool partial = !failedFiles.isEmpty() && failedFiles.size() <= files.size();
    // The send log lists what the bank took; a refused or cancelled send leaves none behind.
    const bool taken = partial ? failedFiles.size() < files.size() : fResult < hrFailure;
    if (writeLog && taken)
        TDatamodBookings::SaveToExcel(bookings, TPath::ExpandSpecialFolder(logPath), fLogFile,
                                      unsent);
    if (partial)
    {
        Debug(QStringLiteral("lSendResult set to hrFailure: 3"));
        // Marks the bookings of the confirmed files without deleting history, then frees the
        // claim. fResult becomes failure, so no overview is printed.
        fDatamod.MarkAsProcessed(bookings, teHBCITransmit, unsent, false);
        claim.reset();
        fResult = hrFailure;
    }
    // Some files taken, others refused: what was sent and marked is said, not "nothing".
    if (partial && failedFiles.size() < files.size())
    {
        ShowError(QStringLiteral("Die Bank hat nur einen Teil der Aufträge angenommen: %1 von %2 "
                                 "Dateien wurden gesendet und ihre %3 Buchungen als ausgeführt "
                                 "markiert. %4 Buchungen wurden nicht gesendet und bleiben offen."
                                 "\r\n\r\nRückmeldung der Bank:\r\n\r\n%5")
                      .arg(files.size() - failedFiles.size())
                      .arg(files.size())
                      .arg(sent.size())
                      .arg(unsent.size())
                      .arg(fResultMessage));
        if (TExitCode::Get() == 0)
            TExitCode::Set(1);
        return false;
    }
    // When every file failed, the marking above found every booking in unsent, and this call
    // reports the refusal with the failure text. Otherwise it marks all bookings but unsent and
    // shows the bank's answer.
    const bool handled = HBCIResultHandling(fResult, fResultMessage, false, unsent, bookings,
                                            fDatamod, [&] { claim.reset(); });
    // Frees the claim where no marking ran; an empty optional is left as it is.
    claim.reset();
    // Printing runs only after a full acceptance and before cleanUp deletes the files, once per
    // sheet AnzSepaZettel asks for; zero sheets print nothing.
    if (handled && fResult < hrFailure && OnPrintOverview)
        for (int sheet = 0; sheet < options->AnzSepaZettel(); ++sheet)
            OnPrintOverview(manager);
    // An exit code already set, as by a failed marking, stays; only an unset one becomes 1.
    if (!handled && TExitCode::Get() == 0)
        TExitCode::Set(1);
    return handled;
}
