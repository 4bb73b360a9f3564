/*
 * Provides the shared base for exports that write payment files. It holds the claim that a
 * SaveFile runs under, the target paths, and execution dates kept within the account's window. It
 * also keeps running totals, an MD5 over the counter-party IBANs, and the ids it held back or
 * found invalid. A derived SaveFile takes the claim through Claim (released by EndClaim), stages
 * its files and reports them through AddWritten and AddExecutionDates. CommitFiles then marks the
 * bookings and places the files in one commit, and reports any file placed under another name
 * through PlacedBeside. Every date helper reads the maximum days ahead from DateRulesAccount and
 * counts from the record clock's today.
 */
#include "files/export/TExportFileManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/files/TSpillBuffer.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/utils/IQuorProgressControl.h"
#include "files/export/EExportException.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TDatesLib.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TOpenForWalk.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace
{
QDateTime ToQDateTime(TDateTime pValue)
{
    return DateTimeToQDateTime(pValue);
}

// Steps a weekend day or holiday back to the previous working day, keeping the time of day.
QDateTime EarlierWorkingDay(const QDateTime& pDate)
{
    const TDateTime value = QDateTimeToDateTime(pDate);
    if (!TDatesLib::IsWeekendOrHolliday(value))
        return pDate;
    return ToQDateTime(TDatesLib::GetEarlierDateThatIsNoWeekendOrHoliday(value));
}

// Today as the payment records count it: the system's date in the program.
QDate Today()
{
    return DateTimeToQDate(TRecordClock::Today());
}

bool NeverUsedMandate(const TRecordSet& pRow)
{
    // A row without the column, or with it null, counts as a never-used mandate, and so does an
    // invalid date.
    if (!pRow.HasField(QStringLiteral("Frst_Date")) || pRow.IsNull(QStringLiteral("Frst_Date")))
        return true;
    const QDateTime first = pRow.AsDateTime(QStringLiteral("Frst_Date"));
    return !first.isValid() || first.date().year() == 1899;
}
} // namespace

TExportFileManager::TExportFileManager(IQuorProgressControl* pProgress, const QString& pTitle)
    : fProgress(pProgress), fTitle(pTitle)
{}

TExportFileManager::~TExportFileManager() = default;

void TExportFileManager::AfterCancel()
{
    // Only the staged files are discarded; the claim object itself stays until EndClaim drops an
    // owned one.
    fCancelled = true;
    if (fClaim)
        fClaim->Discard();
}

TExportClaim& TExportFileManager::Claim()
{
    if (!fClaim)
    {
        // A claim given through SetClaim is used as it is; otherwise one is made here and owned
        // through fOwnClaim. Without a data module it gets a default QSqlDatabase.
        fOwnClaim =
            std::make_unique<TExportClaim>(fDatamod ? fDatamod->Connection() : QSqlDatabase());
        fClaim = fOwnClaim.get();
    }
    return *fClaim;
}

void TExportFileManager::EndClaim()
{
    if (fClaim)
        fClaim->Discard();
    // A claim given by the caller only loses its staged files and stays set for the next SaveFile.
    // An owned one is dropped, so every SaveFile without a given claim starts on a fresh one.
    if (!fOwnClaim)
        return;
    fClaim = nullptr;
    fOwnClaim.reset();
}

void TExportFileManager::CommitFiles(const QList<qint64>& pIds,
                                     const QList<TExportClaim::TFile>& pFiles,
                                     const std::function<void()>& pMeanwhile, TRecordSet* pWalked)
{
    // Marking happens inside the claim's commit only when marking is on, a data module is set and
    // there are ids.
    const bool mark = fMarkAsProcessed && fDatamod && !pIds.isEmpty();
    // When nothing is marked, each id is first checked to be still open, unless the run rewrites
    // an executed batch.
    if (!mark && fDatamod && !fRewritesExecuted)
        CheckStillOpen(pIds);
    // Without marking, pMeanwhile runs here, before the commit and outside any transaction; with
    // marking, the commit runs it.
    if (!mark && pMeanwhile)
        pMeanwhile();
    // Neither anything to mark nor any file: the claim is left untouched.
    if (!mark && pFiles.isEmpty())
        return;
    const auto account = DateRulesAccount();
    Claim().AllowReplacing(fReplaceable);
    // The returned names follow the order of pFiles. A name that differs from a file's Target
    // means the target was taken and the file lies beside it.
    const QStringList placed =
        Claim().Commit(mark ? fDatamod : nullptr, mark ? pIds : QList<qint64>(), fExecutionType,
                       !fRewritesExecuted, account ? account->GetAccountName() : QString(),
                       pFiles, mark ? pMeanwhile : std::function<void()>(), pWalked);
    // pFiles is complete only now: pMeanwhile may have added the files it finished.
    int written = 0;
    // Example: two files with 3 and 5 bookings give written = 8, logged as "8 Buchungen
    // geschrieben" when no progress display was given.
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        written += pFiles.at(i).BookingCount;
        if (i < placed.size() && placed.at(i) != pFiles.at(i).Target)
            PlacedBeside(pFiles.at(i).Target, placed.at(i));
    }
    if (!fProgress && !pFiles.isEmpty())
        TMessageManager::Write(
            QStringLiteral("%1: %2 Buchungen geschrieben").arg(fTitle).arg(written), mlDebug);
    // The history is cleared only after a commit that marked bookings has succeeded.
    if (mark && fDeleteHistory)
        fDatamod->ClearHistory();
}

void TExportFileManager::CheckStillOpen(const QList<qint64>& pIds)
{
    qsizetype open = 0;
    try
    {
        open = fDatamod->OpenAmong(pIds);
    }
    catch (const EDatabaseError& e)
    {
        // A database failure is logged and becomes a predictable export failure with exit code 1,
        // before anything is placed or marked.
        TCommonMessageManager::WriteError(QStringLiteral("TExportFileManager.CheckStillOpen"), e);
        TExitCode::Set(1);
        throw EExportPredictableException(
            QStringLiteral("Es konnte nicht geprüft werden, ob die Buchungen noch offen sind:"
                           "\r\n%1\r\nEs wurde keine Datei abgelegt und keine Buchung markiert.")
                .arg(e.DriverText().isEmpty() ? e.Message() : e.DriverText()));
    }
    // Example: 10 ids of which only 8 are still open raise "Von 10 Buchungen sind nur noch 8
    // offen".
    if (open == pIds.size())
        return;
    TExitCode::Set(1);
    throw EExportPredictableException(
        QStringLiteral("Von %1 Buchungen sind nur noch %2 offen; die übrigen wurden inzwischen "
                       "von einem anderen Vorgang verarbeitet oder gelöscht. Es wurde keine Datei "
                       "abgelegt und keine Buchung markiert; bitte starten Sie den Vorgang "
                       "erneut.")
            .arg(pIds.size())
            .arg(open));
}

void TExportFileManager::PlacedBeside(const QString& pTarget, const QString& pName)
{
    // Each path is redirected only when it named exactly that target.
    if (fFullPath == pTarget)
        fFullPath = pName;
    if (fPath == pTarget)
        fPath = pName;
}

QString TExportFileManager::ResolveRandom(const QString& pPath)
{
    static const QRegularExpression random(QStringLiteral("%RANDOM%"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString path = pPath;
    QRegularExpressionMatch match;
    // Each pass matches again on the already replaced text, so every occurrence gets its own
    // number. The digits put in cannot form the pattern, so the loop ends.
    while ((match = random.match(path)).hasMatch())
        path.replace(match.capturedStart(), match.capturedLength(),
                     QString::number(QRandomGenerator::global()->bounded(32767)));
    return path;
}

QString TExportFileManager::ConcatIbanMd5() const
{
    // Once a file's IBANs could not be read, the digest holds only part of them, so no checksum is
    // given.
    return fConcatIbanBroken ? QString() : QString::fromLatin1(fConcatIbanDigest.result().toHex());
}

QDateTime TExportFileManager::CreationDateTime() const
{
    if (fPath.isEmpty() || !FileExists(fPath))
        return {};
    return GetFileLastWriteDateTime(fPath).toLocalTime();
}

std::shared_ptr<ISettingsAccountData> TExportFileManager::DateRulesAccount() const
{
    return TCurrentAccount::GetInstance();
}

QDateTime TExportFileManager::LatestExecutionDate() const
{
    const int maximum = DateRulesAccount()->GetMaximumExecutionDateMeasuredInDays();
    const QDateTime latest = Today().addDays(maximum).startOfDay();
    // With a maximum of 14 days or fewer, the last day is kept even on a weekend or holiday. With
    // more, e.g. 30, today plus 30 days at midnight is stepped back to the previous working day
    // when it falls on one.
    return maximum > 14 ? EarlierWorkingDay(latest) : latest;
}

QDateTime TExportFileManager::WithinMaximum(const QDateTime& pDate) const
{
    const int maximum = DateRulesAccount()->GetMaximumExecutionDateMeasuredInDays();
    // Only the dates are compared: any time on the last allowed day is kept, while a date one day
    // later becomes LatestExecutionDate.
    return pDate.date() > Today().addDays(maximum) ? LatestExecutionDate() : pDate;
}

QDate TExportFileManager::LastAcceptedDate() const
{
    // The day the booking processor counts from.
    return Today().addDays(DateRulesAccount()->GetMaximumExecutionDateMeasuredInDays());
}

void TExportFileManager::HoldBack(const QDate& pDate, qint64 pId)
{
    // fBeyondWindow counts only these calls, not HoldForLaterFile, so HeldBackText speaks only of
    // bookings beyond the window.
    fHeldIDList.append(pId);
    ++fBeyondWindow;
    if (!fEarliestHeld.isValid() || pDate < fEarliestHeld)
        fEarliestHeld = pDate;
}

QString TExportFileManager::HeldBackText() const
{
    if (fBeyondWindow == 0)
        return {};
    return HeldBackText(fBeyondWindow, fEarliestHeld, LastAcceptedDate(),
                        DateRulesAccount()->GetMaximumExecutionDateMeasuredInDays());
}

QString TExportFileManager::HeldBackText(int pCount, const QDate& pEarliest,
                                         const QDate& pLastAccepted, int pMaximumDays)
{
    // The "from" date is the earliest held date minus the maximum: with a 14-day maximum, a
    // booking due on day D can be exported from D minus 14 days.
    const QString last = pLastAccepted.toString(QStringLiteral("dd.MM.yyyy"));
    // The first day the earliest of them fits the bank's window.
    const QString from =
        pEarliest.addDays(-pMaximumDays).toString(QStringLiteral("dd.MM.yyyy"));
    if (pCount == 1)
        return QStringLiteral("1 Buchung ist erst nach dem %1 fällig und wurde nicht exportiert, "
                              "da Ihre Bank Aufträge höchstens %2 Tage im Voraus annimmt. Sie "
                              "bleibt offen und kann ab dem %3 exportiert werden.")
            .arg(last)
            .arg(pMaximumDays)
            .arg(from);
    return QStringLiteral("%1 Buchungen sind erst nach dem %2 fällig und wurden nicht "
                          "exportiert, da Ihre Bank Aufträge höchstens %3 Tage im Voraus annimmt. "
                          "Sie bleiben offen und können ab dem %4 exportiert werden.")
        .arg(pCount)
        .arg(last)
        .arg(pMaximumDays)
        .arg(from);
}

void TExportFileManager::AddExecutionDates(const QList<QDate>& pDates)
{
    // Dates already present are skipped, so the list stays unique and sorted across all files of
    // the run.
    for (const QDate& date : pDates)
        if (!fExecutionDates.contains(date))
            fExecutionDates.append(date);
    std::sort(fExecutionDates.begin(), fExecutionDates.end());
    // The one date callers read is the earliest a file carries; one not after today is "now".
    if (fExecutionDates.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate first = fExecutionDates.constFirst();
    // The earliest date today or before gives the current date and time; a later one gives its
    // midnight.
    fExecutionDate = first <= now.date() ? now : first.startOfDay();
}

void TExportFileManager::SetExecutionDate(const QDateTime& pDate)
{
    // An invalid date, or one not after today, becomes now.
    fExecutionDate = !pDate.isValid() || pDate.date() <= Today() ? QDateTime::currentDateTime()
                                                                  : pDate;
    // A date after the last accepted day becomes LatestExecutionDate, which may step back to a
    // working day.
    if (fExecutionDate.date() > LastAcceptedDate())
        fExecutionDate = LatestExecutionDate();
}

QDateTime TExportFileManager::RecurringExecutionDate()
{
    if (!fADODataset)
        return fExecutionDate;
    const TRecordSet::TFilter previous = fDatasetFilter;
    // This pain version knows no first debits, so every recurring debit counts, not only the
    // following ones.
    const bool noFirst = DateRulesAccount()->GetPAINVersion() == ss00100103;
    SetDatasetFilter(noFirst ? &IsRecurringDebitRow : &IsFollowingDebitRow);
    QDateTime date = fExecutionDate;
    try
    {
        const TOpenForWalk open(*fADODataset);
        if (!fADODataset->IsEmpty())
            date = WithinMaximum(TDatamodBookings::GetFittingTransactionDate(*fADODataset, true));
    }
    catch (...)
    {
        // The previous filter is put back before rethrowing, so a failure never leaves the dataset
        // narrowed to recurring debits.
        SetDatasetFilter(previous);
        throw;
    }
    SetDatasetFilter(previous);
    return date;
}

bool TExportFileManager::IsTransferRow(const TRecordSet& pRow)
{
    // A "Lastschrift" of 0 is a transfer and 1 a debit; any other value is neither.
    return pRow.AsInteger(QStringLiteral("Lastschrift")) == 0;
}

bool TExportFileManager::IsDebitRow(const TRecordSet& pRow)
{
    return pRow.AsInteger(QStringLiteral("Lastschrift")) == 1;
}

bool TExportFileManager::IsSingleDebitRow(const TRecordSet& pRow)
{
    return IsDebitRow(pRow) && pRow.AsInteger(QStringLiteral("Multi")) == 0;
}

bool TExportFileManager::IsRecurringDebitRow(const TRecordSet& pRow)
{
    return IsDebitRow(pRow) && pRow.AsInteger(QStringLiteral("Multi")) == 1;
}

bool TExportFileManager::IsFirstDebitRow(const TRecordSet& pRow)
{
    return IsRecurringDebitRow(pRow) && NeverUsedMandate(pRow);
}

bool TExportFileManager::IsFollowingDebitRow(const TRecordSet& pRow)
{
    return IsRecurringDebitRow(pRow) && !NeverUsedMandate(pRow);
}

qint64 TExportFileManager::RowID(const TRecordSet& pRow)
{
    // Asked for every row of a walk: the column is looked up once.
    const int id = pRow.FieldIndex(QStringLiteral("ID"));
    // Without a plain "ID" column the qualified "offeneTemp.ID" is read by name.
    return id >= 0 ? pRow.Integer(id) : pRow.AsInteger(QStringLiteral("offeneTemp.ID"));
}

void TExportFileManager::SetDatasetFilter(TRecordSet::TFilter pFilter)
{
    fDatasetFilter = std::move(pFilter);
    // The filter is stored even without a dataset, so RecurringExecutionDate can still save and
    // restore it.
    if (fADODataset)
        fADODataset->SetFilter(fDatasetFilter);
}

void TExportFileManager::AddWritten(Currency pControlSum, int pTransactionCount,
                                    const TSpillBuffer* pConcatIban)
{
    // The spill buffer is fed into the digest piece by piece. After one failed read, later files
    // are no longer hashed at all.
    if (pConcatIban && !fConcatIbanBroken &&
        !pConcatIban->ReadAll([this](QByteArrayView pPiece) { fConcatIbanDigest.addData(pPiece); }))
    {
        // Part of the file's IBANs may be in the digest already.
        fConcatIbanBroken = true;
        TExitCode::Set(1);
        throw EExportPredictableException(
            QStringLiteral("Die IBANs der Datei \"%1\" konnten für ihre Prüfsumme nicht wieder "
                           "gelesen werden: %2\r\nDie Datei wurde nicht abgelegt; ihre Buchungen "
                           "bleiben offen.")
                .arg(Path(), pConcatIban->ErrorString()));
    }
    // The sums grow only after the IBANs were read, so a throw above leaves the totals unchanged.
    fControlSum += pControlSum;
    fTransactionCount += pTransactionCount;
}

void TExportFileManager::ShowProgress(int pMax)
{
    if (!fProgress)
    {
        if (pMax >= 0)
            TMessageManager::Write(QStringLiteral("%1: %2 Buchungen").arg(fTitle).arg(pMax),
                                   mlDebug);
        return;
    }
    // Caption and maximum are set before Show, so the display opens with them.
    fProgress->SetCaption(fTitle);
    fProgress->SetMax(pMax);
    fProgress->Show();
}

void TExportFileManager::StepProgress()
{
    if (fProgress)
        fProgress->StepIt();
}

bool TExportFileManager::ProgressCancelled() const
{
    // Without a progress display the run is never reported as cancelled.
    return fProgress && fProgress->IsCancelled();
}

void TExportFileManager::CloseProgress()
{
    // Without a display, what was written is logged once the files are in place.
    if (fProgress)
        fProgress->Close();
}
