#include "files/export/TExportSEPAManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/files/TTemporaryFiles.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/system/TOrderedWorkers.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/export/EExportException.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TSEPAOrderRenderer.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "files/sepa/TSEPAXMLFile.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// A decimal amount as the documents write it ("1234.5", "12.00"), exactly, without the rounding
// a floating-point sum of many amounts would pick up.
Currency ParseAmount(const QString& pText, bool* pOk)
{
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = amount.match(pText.trimmed());
    *pOk = match.hasMatch();
    if (!*pOk)
        return {};
    const qint64 raw = match.captured(2).toLongLong() * 10000 +
                       match.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
    return Currency::FromRaw(match.captured(1).isEmpty() ? raw : -raw);
}

// A SEPA file of this program as the join takes it: where its root starts, where its payment
// blocks start and end, and its group header's figures. Only the ends of the file are read.
struct TSEPAPart
{
    QString Path;
    QByteArray Head;        // from the root's start tag up to the first payment block
    QByteArray Tail;        // after the last payment block up to the root's end tag
    QByteArray Root;        // the name of the root's first child ("CstmrDrctDbtInitn")
    qint64 BlocksStart = 0; // offsets in the file: the first "<PmtInf>" ...
    qint64 BlocksEnd = 0;   // ... and just after the last "</PmtInf>"
    qint64 Count = 0;
    Currency Sum;
    // In Head: the texts of the group header's count and control sum.
    qsizetype CountStart = 0, CountEnd = 0, SumStart = 0, SumEnd = 0;
};

// The group header, the first block's opening and the file's end are a few kilobytes; a file
// whose ends do not fit these is no file of this program.
constexpr qint64 cPartHeadLimit = qint64(1) << 20;
constexpr qint64 cPartTailLimit = qint64(1) << 16;

[[noreturn]] void RefusePart(const QString& pPath, const QString& pWhy)
{
    throw EExportException(
        QStringLiteral("TExportSEPAManager.WriteJoinedSEPAFile: %1 %2").arg(pPath, pWhy));
}

// The text between the first "<pName>" in pText[pFrom, pTo) and its end tag.
bool FindText(const QByteArray& pText, const QByteArray& pName, qsizetype pFrom, qsizetype pTo,
              qsizetype& pStart, qsizetype& pEnd)
{
    const QByteArray open = '<' + pName + '>';
    const qsizetype start = pText.indexOf(open, pFrom);
    if (start < 0 || start >= pTo)
        return false;
    pStart = start + open.size();
    pEnd = pText.indexOf("</" + pName + '>', pStart);
    return pEnd >= 0 && pEnd < pTo;
}

TSEPAPart ReadPart(const QString& pPath, QFile& pFile)
{
    TSEPAPart part;
    part.Path = pPath;
    if (!pFile.open(QIODevice::ReadOnly))
        RefusePart(pPath, QStringLiteral("cannot be read: ") + pFile.errorString());
    const QString noDocument = QStringLiteral("is no SEPA payment document.");
    const QByteArray head = pFile.read(std::min(pFile.size(), cPartHeadLimit));
    part.BlocksStart = head.indexOf("<PmtInf>");
    if (part.BlocksStart < 0)
        RefusePart(pPath, noDocument);
    // The root is the first element after the declaration.
    qsizetype root = 0;
    while ((root = head.indexOf('<', root)) >= 0 && root + 1 < head.size() &&
           (head.at(root + 1) == '?' || head.at(root + 1) == '!'))
        ++root;
    const qsizetype rootEnd = root < 0 ? -1 : head.indexOf('>', root);
    const qsizetype child = rootEnd < 0 ? -1 : head.indexOf('<', rootEnd);
    if (child < 0 || child >= part.BlocksStart)
        RefusePart(pPath, noDocument);
    qsizetype childEnd = child + 1;
    const auto endsName = [](char pChar) {
        return pChar == ' ' || pChar == '\t' || pChar == '\r' || pChar == '\n' || pChar == '/' ||
               pChar == '>';
    };
    while (childEnd < head.size() && !endsName(head.at(childEnd)))
        ++childEnd;
    part.Root = head.mid(child + 1, childEnd - child - 1);
    part.Head = head.mid(root, part.BlocksStart - root);

    qsizetype header = 0, headerEnd = 0;
    bool countOk = false;
    bool sumOk = false;
    if (FindText(part.Head, "GrpHdr", 0, part.Head.size(), header, headerEnd) &&
        FindText(part.Head, "NbOfTxs", header, headerEnd, part.CountStart, part.CountEnd) &&
        FindText(part.Head, "CtrlSum", header, headerEnd, part.SumStart, part.SumEnd))
    {
        part.Count =
            part.Head.mid(part.CountStart, part.CountEnd - part.CountStart).toLongLong(&countOk);
        part.Sum = ParseAmount(
            QString::fromUtf8(part.Head.mid(part.SumStart, part.SumEnd - part.SumStart)), &sumOk);
    }
    if (!countOk || !sumOk)
        RefusePart(pPath, QStringLiteral("does not fit the files before it (%1).")
                              .arg(QString::fromUtf8(part.Root)));

    const qint64 tailStart = std::max(part.BlocksStart, pFile.size() - cPartTailLimit);
    if (!pFile.seek(tailStart))
        RefusePart(pPath, QStringLiteral("cannot be read: ") + pFile.errorString());
    const QByteArray tail = pFile.readAll();
    const qsizetype lastBlock = tail.lastIndexOf("</PmtInf>");
    const qsizetype end = tail.lastIndexOf('>');
    if (lastBlock < 0 || tailStart + tail.size() != pFile.size())
        RefusePart(pPath, noDocument);
    part.BlocksEnd = tailStart + lastBlock + qsizetype(sizeof("</PmtInf>") - 1);
    part.Tail = tail.mid(lastBlock + qsizetype(sizeof("</PmtInf>") - 1),
                         end + 1 - lastBlock - qsizetype(sizeof("</PmtInf>") - 1));
    return part;
}
} // namespace

void TExportSEPAManager::WriteJoinedSEPAFile(const QStringList& pFiles, const QString& pPath)
{
    if (pFiles.isEmpty())
        throw EExportException(QStringLiteral("TExportSEPAManager.WriteJoinedSEPAFile: no files."));
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<TSEPAPart> parts;
    qint64 count = 0;
    Currency sum;
    for (const QString& path : pFiles)
    {
        files.push_back(std::make_unique<QFile>(path));
        parts.push_back(ReadPart(path, *files.back()));
        if (parts.back().Root != parts.front().Root)
            RefusePart(path, QStringLiteral("does not fit the files before it (%1).")
                                 .arg(QString::fromUtf8(parts.back().Root)));
        count += parts.back().Count;
        sum += parts.back().Sum;
    }
    // The first file's head with the totals in its group header; the later span is replaced
    // first, so the earlier one's offsets still hold.
    const TSEPAPart& first = parts.front();
    QByteArray head = first.Head;
    head.replace(first.SumStart, first.SumEnd - first.SumStart,
                 TSEPAXMLFile::AmountText(sum).toUtf8());
    head.replace(first.CountStart, first.CountEnd - first.CountStart, QByteArray::number(count));

    QSaveFile target(pPath);
    errno = 0;
    bool written = target.open(QIODevice::WriteOnly) &&
                   target.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") == 38 &&
                   target.write(head) == head.size();
    // One buffer for every chunk of every file.
    QByteArray chunk(qsizetype(1) << 18, Qt::Uninitialized);
    for (std::size_t i = 0; written && i < parts.size(); ++i)
    {
        QFile& file = *files[i];
        qint64 left = parts[i].BlocksEnd - parts[i].BlocksStart;
        if (!file.seek(parts[i].BlocksStart))
            RefusePart(parts[i].Path, QStringLiteral("cannot be read: ") + file.errorString());
        while (written && left > 0)
        {
            const qint64 read = file.read(chunk.data(), std::min<qint64>(left, chunk.size()));
            if (read <= 0)
                RefusePart(parts[i].Path, QStringLiteral("cannot be read: ") + file.errorString());
            const qint64 offset = target.pos();
            written = target.write(chunk.constData(), read) == read;
            // The disk writes the chunks while the next are copied, not all of them at the end.
            StartWriteBack(target, offset, read);
            left -= read;
        }
    }
    written = written && target.write(first.Tail) == first.Tail.size();
    if (!written || !CommitWhole(target))
    {
        const int error = TSEPAStreamFile::WriteErrno();
        target.cancelWriting();
        TExitCode::Set(1);
        throw EExportPredictableException(TSEPAStreamFile::WriteFailureMessage(pPath, error));
    }
}

QString TExportSEPAManager::GetLogFileNameForExport(const QString& pExportFileName)
{
    const QFileInfo info(pExportFileName);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return QDir(info.path())
        .filePath((dot < 0 ? name : name.left(dot)) + QStringLiteral("_LOG.xlsx"));
}

void TExportSEPAManager::WriteFileComplete(const QString& pPath, const QByteArray& pContent)
{
    QSaveFile file(pPath);
    errno = 0;
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(pContent) == pContent.size() && CommitWhole(file);
    if (!written)
    {
        const int error = TSEPAStreamFile::WriteErrno();
        file.cancelWriting();
        TExitCode::Set(1);
        throw EExportPredictableException(TSEPAStreamFile::WriteFailureMessage(pPath, error));
    }
}

namespace
{
QString NoOpenBookingsText()
{
    return QStringLiteral("Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder "
                          "bestehende auswählen.");
}

QString SomeInvalidText()
{
    return QStringLiteral(
        "Eine oder mehrere Buchungen sind ungültig und werden nicht verarbeitet.");
}

QString NoneValidText()
{
    return QStringLiteral("Es sind keine gültigen Buchungen vorhanden.");
}

int ExitCodeOf(const QString& pText)
{
    if (pText == SomeInvalidText())
        return 402;
    if (pText == NoneValidText())
        return 403;
    if (pText == NoOpenBookingsText())
        return 401;
    if (pText.startsWith(QStringLiteral("Es liegen europäische Überweisungen vor.")))
        return 404;
    return 1;
}

// Ends a marking begun with the bookings of every file when a file failed.
struct TMarkAgain
{
};

// The texts that speak of the bookings themselves; any other failure means a file could not be
// made.
bool IsAboutBookings(const QString& pText)
{
    return ExitCodeOf(pText) != 1 || pText.contains(QLatin1String("pain.008.001.01"));
}

// The rows a walk reads ahead of the one it hands to a file, in batches that a worker takes
// whole: enough to keep the workers busy, few enough that memory stays flat. A batch is handed
// over and taken back in one step each, not each row: waking a thread per row costs more than
// the rows gain.
constexpr int cBatchRows = 32;
constexpr int cBatchesAhead = 8;
// More workers than this gain little: the walking thread's own share of each row is the limit.
constexpr int cMostWorkers = 4;

std::atomic<int>& WorkerCountSetting()
{
    static std::atomic<int> count = -1;
    return count;
}

// The threads that make bookings beside the walking thread, which reads the rows and writes the
// files: one fewer than the processors the process may use, so none on a single processor.
int WorkerCount()
{
    const int set = WorkerCountSetting();
    if (set >= 0)
        return set;
    return WorkersBesideCaller(cMostWorkers);
}

// A long list is read in parts of this many ids, each by a worker on a connection of its own:
// enough rows that running the part's statement costs little beside reading them, few enough
// that the parts held at once take little memory.
constexpr qint64 cPartIds = 128;
// A list is read in parts from this many open bookings of the account on: for fewer, opening
// the parts' connections costs more than reading in parts gains.
constexpr qint64 cPartsFrom = 20000;

std::atomic<qint64>& PartsFromSetting()
{
    static std::atomic<qint64> from = -1;
    return from;
}
// The parts' workers each make the bookings of their own part; this thread hands them to the
// files, which takes a processor only a small part of the time: a worker for every processor
// the process may use (on two, 100,000 bookings were written in 1.06 s instead of 1.25 s with a
// worker beside this thread only).
constexpr int cMostPartWorkers = 7;

int PartWorkerCount()
{
    const int set = WorkerCountSetting();
    if (set >= 0)
        return set;
    // At least one: the parts are read by workers, never by this thread.
    return std::clamp(ProcessorsAvailable(), 1, cMostPartWorkers);
}

// The statement SelectOpenBookings gives a set, reading the table from pSource; pInIdRange, the
// same for the ids bound as ":fromId" to ":toId" (TDatamodBookings::OpenBookingsInIdRangeStatement).
QString OpenBookingsText(bool pOnlyWritten, bool pInIdRange,
                         const QString& pSource = QStringLiteral("Buchungen"))
{
    // A booking's row is read whole for every column it has: the columns a file needs are fewer.
    const QStringList columns = pOnlyWritten ? QStringList{QStringLiteral("ID")} +
                                                   TTemporaryDataSetAdaptor::BookingColumns()
                                             : QStringList();
    return (pInIdRange ? TDatamodBookings::OpenBookingsInIdRangeStatement(columns)
                       : TDatamodBookings::OpenBookingsWithMandatesStatement(
                             pSource, QStringLiteral("Buchungen"), columns)) +
           QStringLiteral(" AND (Buchungen.Lastschrift = :debit) ORDER BY Buchungen.ID");
}

// A worker's part set on a connection of its own.
struct TWalkPartRows
{
    std::optional<TDatabaseConnection> Connection;
    // Declared after its connection, so it is gone first.
    std::unique_ptr<TRecordSet> Rows;
};

// Keeps the views of a dataset quiet while the export walks it, also after an error.
class TWalkGuard
{
public:
    explicit TWalkGuard(TRecordSet& pSet) : fSet(pSet) { fSet.DisableControls(); }
    ~TWalkGuard() { fSet.EnableControls(); }
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;

private:
    TRecordSet& fSet;
};
} // namespace

TExportSEPAManager::TExportSEPAManager(std::shared_ptr<ISettingsAccountData> pAccount,
                                       IQuorProgressControl* pProgress, const QString& pTitle)
    : TExportFileManager(pProgress, pTitle), fAccount(std::move(pAccount))
{
    Q_ASSERT(fAccount);
    SetExecutionType(teSEPAFile);
}

void TExportSEPAManager::SetAccount(std::shared_ptr<ISettingsAccountData> pAccount)
{
    Q_ASSERT(pAccount);
    fAccount = std::move(pAccount);
}

TRecordSet& TExportSEPAManager::Dataset() const
{
    if (!ADODataset())
        throw EExportException(QStringLiteral("TExportSEPAManager: no bookings dataset."));
    return *ADODataset();
}

void TExportSEPAManager::AfterCancel()
{
    // Nothing is in place before the commit: the staged files go, the targets stay as they were.
    TExportFileManager::AfterCancel();
    fExportPathList.clear();
    fExportIDLists.clear();
    fStagedFiles.clear();
}

void TExportSEPAManager::CleanUp()
{
    if (!Path().isEmpty() && FileExists(Path()))
        DeleteFile(Path(), true);
    for (const QString& path : std::as_const(fExportPathList))
        if (FileExists(path))
            DeleteFile(path, true);
    fExportPathList.clear();
    fExportIDLists.clear();
}

// One file of a run: the rows the walk hands it, its writer (started at its first row) and
// what became of it.
struct TExportSEPAManager::TFileJob
{
    // The rows of the file; without one, every row of the walk.
    bool (*Filter)(const TRecordSet&) = nullptr;
    // Where the writer writes: the staged name of Target, or a temporary part of a joined file
    // (Target empty).
    QString Path;
    QString Target;
    QString PmtInfId;
    // Names the file when it gets its first row, when it has no Path yet.
    std::function<QString()> MakePath;
    bool HasRows = false;
    std::unique_ptr<TSEPAStreamFile> Writer;
    TDatasetIDList Invalid;
    QList<qint64> Ids;
    // The predictable failure that stopped the file, empty while it is fine.
    QString Failure;
};

namespace
{
// The file of pJobs that takes the set's current row: the first whose filter accepts it; end when
// none does.
template <typename TJobs> auto JobOf(TJobs& pJobs, const TRecordSet& pRow)
{
    return std::find_if(pJobs.begin(), pJobs.end(),
                        [&pRow](const auto& pJob) { return !pJob.Filter || pJob.Filter(pRow); });
}
} // namespace

// A row read ahead: what the walk needs of it, and the booking's values for a worker.
struct TExportSEPAManager::TWalkRow
{
    // The index of the file that takes the row; -1 for none.
    int Job = -1;
    // The row's date counts for the fitting date or its file's own date.
    bool Dated = false;
    qint64 Id = 0;
    TTemporaryDataSetAdaptor::TBookingRow Row;
};

// What a worker made of a row.
struct TExportSEPAManager::TWalkResult
{
    TSEPAOrderRenderer::TBooking Booking;
    // The booking needs the mandate store: it is made when the row is handed to its file.
    bool NeedsStore = false;
    // Raised when the row is handed to its file.
    std::exception_ptr Failure;
    // What making the booking logged, written when the row is handed to its file.
    std::vector<TMessageManager::TCapturedMessage> Messages;
};

// Rows read ahead together, and what a worker made of them.
struct TExportSEPAManager::TWalkBatch
{
    std::array<TWalkRow, cBatchRows> Rows;
    int Count = 0;
};

struct TExportSEPAManager::TWalkBatchResult
{
    std::array<TWalkResult, cBatchRows> Rows;
};

void TExportSEPAManager::SetWorkerCount(int pCount)
{
    WorkerCountSetting() = pCount;
}

void TExportSEPAManager::SetPartsFrom(qint64 pCount)
{
    PartsFromSetting() = pCount;
}

std::unique_ptr<TSEPAStreamFile> TExportSEPAManager::NewWriter(TFileJob& pJob)
{
    // How many rows a file gets is known only when the walk is over; a file without valid
    // bookings is refused when it is completed.
    auto writer = std::make_unique<TSEPAStreamFile>(fAccount, std::numeric_limits<int>::max());
    writer->SetInvalidIDList(&pJob.Invalid);
    writer->SetInvalidFaults(&fInvalidFaults);
    writer->SetTransactionType(AsDebit() ? btDebit : btTransfer);
    writer->SetPath(pJob.Path);
    writer->SetB2BDebit(fAccount->GetDebitType() == 3);
    writer->SetCOR1Debit(fAccount->GetDebitType() == 4);
    writer->SetAsDebit(AsDebit());
    writer->SetPmtInfId(pJob.PmtInfId);
    writer->SetBtchBookg(fBatchBooking);
    writer->SetResolveVars(true);
    if (pJob.Path.contains(QLatin1String(" (Einzel).xml")))
        writer->SetSequenceType(mtOneOff);
    else if (pJob.Path.contains(QLatin1String(" (Erst).xml")))
        writer->SetSequenceType(mtFirst);
    else if (pJob.Path.contains(QLatin1String(" (Folge).xml")))
        writer->SetSequenceType(mtRecurrent);
    return writer;
}

void TExportSEPAManager::Feed(TFileJob& pJob, const QDateTime* pDate,
                              const std::function<qint64()>& pId,
                              const std::function<void(TSEPAStreamFile&, qint64)>& pWrite)
{
    // A booking dated beyond the bank's window is not written earlier than asked: it waits.
    if (pDate && pDate->isValid() && pDate->date() > fLastAccepted)
    {
        HoldBack(pDate->date(), pId());
        return;
    }
    if (!pJob.HasRows && pJob.Path.isEmpty() && pJob.MakePath)
        pJob.Path = pJob.MakePath();
    pJob.HasRows = true;
    if (!pJob.Failure.isEmpty())
        return;
    const qint64 id = pId();
    if (!fWrittenIDsList.Insert(id))
        return;
    pJob.Ids.append(id);
    try
    {
        if (!pJob.Writer)
        {
            pJob.Writer = NewWriter(pJob);
            pJob.Writer->Start();
        }
        pWrite(*pJob.Writer, id);
    }
    catch (const ESEPAPredictableException& e)
    {
        pJob.Failure = e.Message();
    }
}

std::vector<std::unique_ptr<TSEPAOrderRenderer>> TExportSEPAManager::WalkRenderers(int pCount)
{
    std::vector<std::unique_ptr<TSEPAOrderRenderer>> renderers;
    TRecordSet& data = Dataset();
    if (pCount <= 0 || data.FieldIndex(QStringLiteral("ID")) < 0 ||
        !TTemporaryDataSetAdaptor::CanTakeBookingRows(data) ||
        !TTemporaryDataSetAdaptor::PrepareBuildingOnWorkers())
        return renderers;
    try
    {
        // Made by a writer as the files' writers are made, so that they render alike.
        TFileJob probe;
        const std::unique_ptr<TSEPAStreamFile> writer = NewWriter(probe);
        for (int worker = 0; worker < pCount; ++worker)
        {
            std::unique_ptr<TSEPAOrderRenderer> renderer = writer->NewRenderer();
            if (!renderer)
                return {};
            renderers.push_back(std::move(renderer));
        }
    }
    catch (const std::exception&)
    {
        // The files' writers meet the same failure when they start and report it there; the
        // bookings are then made on this thread, as they would be without workers.
        return {};
    }
    return renderers;
}

void TExportSEPAManager::WalkRows(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting)
{
    TRecordSet& data = Dataset();
    for (data.First(); !data.Eof(); data.Next())
    {
        StepProgress();
        const auto job = JobOf(pJobs, data);
        // A row's date is read once, for whoever needs it: the fitting date, the check against
        // the bank's window and the booking made of the row.
        const QDateTime date = data.AsDateTime(QStringLiteral("Datum"));
        if (fDateFromBookings)
            pFitting.Add(date);
        if (job != pJobs.end())
            Feed(
                *job, &date, [&data] { return RowID(data); },
                [&](TSEPAStreamFile& pWriter, qint64 pId) {
                    pWriter.NextRow(data, pId, &date);
                });
        if (ProgressCancelled())
            break;
    }
}

void TExportSEPAManager::MakeBooking(TSEPAOrderRenderer& pRenderer, const TWalkRow& pRow,
                                     TWalkResult& pResult)
{
    pResult.NeedsStore = false;
    pResult.Failure = nullptr;
    pResult.Messages.clear();
    if (pRow.Job < 0)
        return;
    TMessageManager::TCapture capture;
    try
    {
        const std::shared_ptr<IBookingData> raw =
            TTemporaryDataSetAdaptor::GetBookingFromRow(pRow.Row, true, false);
        pResult.NeedsStore = !raw;
        if (raw)
            pResult.Booking = pRenderer.Render(raw);
    }
    catch (...)
    {
        pResult.Failure = std::current_exception();
    }
    // A booking that needs the store is made again when it is handed to its file, and logs
    // then.
    if (!pResult.NeedsStore)
        pResult.Messages = std::move(capture.Messages);
}

void TExportSEPAManager::ReadRow(const TRecordSet& pData, const std::vector<TFileJob>& pJobs,
                                 TWalkRow& pRow) const
{
    const auto job = JobOf(pJobs, pData);
    pRow.Job = job == pJobs.end() ? -1 : int(job - pJobs.begin());
    // Every row's date is read: it is checked against the bank's window before it is written.
    pRow.Dated = true;
    // The date is read here only where the walk needs it; else the worker makes it of the row's
    // bytes.
    const std::optional<QDateTime> date =
        pRow.Dated ? std::optional(TTemporaryDataSetAdaptor::RowDateTime(pData)) : std::nullopt;
    if (job != pJobs.end())
    {
        pRow.Id = RowID(pData);
        TTemporaryDataSetAdaptor::TakeBookingRow(pData, pRow.Row, date ? &*date : nullptr,
                                                 fWalkPurposeLines);
    }
    else if (date)
    {
        pRow.Row.Date = *date;
        pRow.Row.DateRead = true;
    }
}

bool TExportSEPAManager::FeedRows(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting,
                                  const TWalkRow* pRows, const TWalkResult* pResults, int pCount)
{
    for (int i = 0; i < pCount; ++i)
    {
        const TWalkRow& row = pRows[i];
        const TWalkResult& result = pResults[i];
        StepProgress();
        if (fDateFromBookings)
            pFitting.Add(row.Row.Date);
        if (row.Job >= 0)
            Feed(
                pJobs[row.Job], row.Row.DateRead ? &row.Row.Date : nullptr,
                [&row] { return row.Id; },
                [&](TSEPAStreamFile& pWriter, qint64 pId) {
                    // From here on the row is where making it on this thread would have been.
                    TMessageManager::WriteCaptured(result.Messages);
                    if (result.Failure)
                        std::rethrow_exception(result.Failure);
                    if (result.NeedsStore)
                        pWriter.TakeRow(row.Row, pId);
                    else
                        pWriter.TakeBooking(result.Booking, pId);
                });
        if (ProgressCancelled())
            return false;
    }
    return true;
}

void TExportSEPAManager::WalkRowsOnWorkers(
    std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting,
    std::vector<std::unique_ptr<TSEPAOrderRenderer>>& pRenderers)
{
    TRecordSet& data = Dataset();
    // The workers read only the rows they are given, their own renderer and what
    // PrepareBuildingOnWorkers readied; the database and the files stay on this thread. The last
    // renderer is this thread's, for rows it makes while the workers are kept from running.
    TOrderedWorkers<TWalkBatch, TWalkBatchResult> workers(
        int(pRenderers.size()) - 1, cBatchesAhead,
        [&pRenderers](int pWorker, const TWalkBatch& pBatch, TWalkBatchResult& pResults) {
            for (int i = 0; i < pBatch.Count; ++i)
                MakeBooking(*pRenderers[pWorker], pBatch.Rows[i], pResults.Rows[i]);
        });
    data.First();
    for (;;)
    {
        while (!workers.Full() && !data.Eof())
        {
            TWalkBatch& batch = workers.Back();
            for (batch.Count = 0; batch.Count < cBatchRows && !data.Eof(); ++batch.Count)
            {
                ReadRow(data, pJobs, batch.Rows[batch.Count]);
                data.Next();
            }
            workers.Push();
        }
        if (workers.Empty())
            break;
        const TWalkBatch& batch = workers.FrontItem();
        if (!FeedRows(pJobs, pFitting, batch.Rows.data(), workers.Front().Rows.data(), batch.Count))
            return;
        workers.Pop();
    }
}

// The rows of a part of the ids, as a worker read them, and what it made of them.
struct TExportSEPAManager::TWalkPart
{
    std::vector<TWalkRow> Rows;
    std::vector<TWalkResult> Results;
    int Count = 0;
};

bool TExportSEPAManager::WalkPartsOnWorkers(std::vector<TFileJob>& pJobs,
                                            TFittingTransactionDate& pFitting)
{
    TRecordSet& data = Dataset();
    const int workers = WorkerCount() > 0 ? PartWorkerCount() : 0;
    // Only the statement SelectOpenBookings gives is known to read the same rows in parts. The
    // parts read what the database holds: the set's running statement keeps any other
    // connection from changing it meanwhile, unless this connection has changes of its own.
    using TPlainFilter = bool (*)(const TRecordSet&);
    const QSqlDatabase& connection = data.Database();
    const QString file = connection.databaseName();
    const bool onlyWritten = data.CommandText() == OpenBookingsText(true, false);
    if (workers == 0 || !data.ReadsAsWalked() || data.Eof() ||
        (!onlyWritten && data.CommandText() != OpenBookingsText(false, false)) ||
        (data.Filter() && !data.Filter().target<TPlainFilter>()) ||
        !TDatabaseConnection::WithoutOwnChanges(connection) || file == QLatin1String(":memory:") ||
        !QFileInfo(file).isFile())
        return false;
    QString account;
    for (const auto& [name, value] : data.Bindings())
        if (name == QLatin1String(":konto2"))
            account = value.toString();
    // The parts read every row of the table within the account's span of ids, whoever's it is
    // and open or not: worth it only for many open bookings that are a good part of that span.
    const qint64 partsFrom = PartsFromSetting();
    if (!TAccountBookings(connection, account)
             .OpenAreManyAmongIds(partsFrom >= 0 ? partsFrom : cPartsFrom))
        return false;
    const auto [first, last] = TDatamodBookings::AccountIdSpan(connection, account);
    std::vector<std::unique_ptr<TSEPAOrderRenderer>> renderers = WalkRenderers(workers);
    if (renderers.empty())
        return false;
    QList<TRecordSet::TBinding> bindings = data.Bindings();
    // Every row of the statement carries the flag, as its run found it.
    bindings << TRecordSet::TBinding{QStringLiteral(":mandatesShared"),
                                     data.AsInteger(QStringLiteral("Mandates_Shared"))}
             << TRecordSet::TBinding{QStringLiteral(":fromId"), 1}
             << TRecordSet::TBinding{QStringLiteral(":toId"), 0};
    // Each worker's part set on a connection of its own, all opened at once; the workers only
    // run them.
    const QString statement = OpenBookingsText(onlyWritten, true);
    const auto openPart = [&] {
        TWalkPartRows part;
        part.Connection.emplace(file, TDatabaseConnection::omReadOnce);
        // One read transaction for all of the worker's parts: each statement run on its own
        // would begin one, and beginning one asks the system for the journal and the file
        // anew. It holds no lock the walk does not hold already (the set's running statement),
        // and ends when the connection closes, with the walk, before anything is marked.
        if (!part.Connection->Database().transaction())
            throw EExportException(QStringLiteral("TExportSEPAManager: a part cannot be read."));
        part.Rows = std::make_unique<TRecordSet>(part.Connection->Database());
        part.Rows->SetForwardOnly(true);
        part.Rows->SetCommandText(statement, bindings);
        part.Rows->SetFilter(data.Filter());
        part.Rows->Open();
        return part;
    };
    std::vector<std::future<TWalkPartRows>> opening;
    for (int worker = 0; worker < workers; ++worker)
        opening.push_back(std::async(std::launch::async, openPart));
    std::vector<TWalkPartRows> parts;
    bool opened = true;
    for (std::future<TWalkPartRows>& part : opening)
    {
        try
        {
            parts.push_back(part.get());
            opened = opened && parts.back().Rows->ReadsAsWalked();
        }
        catch (const std::exception&)
        {
            opened = false;
        }
    }
    // The walk reads the set itself.
    if (!opened)
        return false;
    const auto blocks = std::size_t((last - first) / cPartIds + 1);
    TOrderedBlocks<TWalkPart> walkers(
        workers, workers + 2, blocks, [&](int pWorker, std::size_t pBlock, TWalkPart& pPart) {
            TRecordSet& rows = *parts[std::size_t(pWorker)].Rows;
            const qint64 from = first + qint64(pBlock) * cPartIds;
            rows.RestartWith({{":fromId", from}, {":toId", std::min(from + cPartIds - 1, last)}});
            for (pPart.Count = 0; !rows.Eof(); ++pPart.Count)
            {
                if (std::size_t(pPart.Count) == pPart.Rows.size())
                {
                    pPart.Rows.resize(pPart.Rows.size() + cPartIds);
                    pPart.Results.resize(pPart.Rows.size());
                }
                ReadRow(rows, pJobs, pPart.Rows[std::size_t(pPart.Count)]);
                rows.Next();
            }
            for (int i = 0; i < pPart.Count; ++i)
                MakeBooking(*renderers[std::size_t(pWorker)], pPart.Rows[std::size_t(i)],
                            pPart.Results[std::size_t(i)]);
        });
    while (walkers.Next())
    {
        const TWalkPart& part = walkers.Front();
        if (!FeedRows(pJobs, pFitting, part.Rows.data(), part.Results.data(), part.Count))
            return true;
        walkers.Pop();
    }
    return true;
}

bool TExportSEPAManager::Walk(std::vector<TFileJob>& pJobs)
{
    TRecordSet& data = Dataset();
    // A list that is read as it is walked is counted only for a progress display.
    ShowProgress(Visible() || !data.ForwardOnly() ? data.RecordCount() : -1);
    TFittingTransactionDate fitting(AsDebit());
    fLastAccepted = LastAcceptedDate();
    try
    {
        TWalkGuard walk(data);
        // Read here, for the workers that take rows.
        fWalkPurposeLines = TGlobalOptions::GetInstance()->AnzVwz();
        if (!WalkPartsOnWorkers(pJobs, fitting))
        {
            const int workers = WorkerCount();
            std::vector<std::unique_ptr<TSEPAOrderRenderer>> renderers =
                WalkRenderers(workers > 0 ? workers + 1 : 0);
            if (renderers.empty())
                WalkRows(pJobs, fitting);
            else
                WalkRowsOnWorkers(pJobs, fitting, renderers);
        }
    }
    catch (...)
    {
        CloseProgress();
        throw;
    }
    CloseProgress();
    if (!ProgressCancelled())
    {
        if (fDateFromBookings)
            SetExecutionDate(fitting.Result());
        // Told before any file is written; when every booking waits, nothing is due.
        const QString held = HeldBackText();
        if (!held.isEmpty())
        {
            if (std::none_of(pJobs.cbegin(), pJobs.cend(),
                             [](const TFileJob& pJob) { return pJob.HasRows; }))
            {
                TExitCode::Set(401);
                throw EExportPredictableException(held);
            }
            TDialog::Show(held, dtWarning, {dbOk}, drOk);
        }
        return true;
    }
    AfterCancel();
    return false;
}

namespace
{
// Appends pIds to pTo; to an empty list they are shared, not copied: the ids of one file are the
// whole list of most runs.
void AppendIds(QList<qint64>& pTo, const QList<qint64>& pIds)
{
    if (pTo.isEmpty())
        pTo = pIds;
    else
        pTo += pIds;
}
} // namespace

QList<qint64> TExportSEPAManager::ValidIds(const TFileJob& pJob)
{
    if (pJob.Invalid.isEmpty())
        return pJob.Ids;
    const QSet<qint64> invalid(pJob.Invalid.cbegin(), pJob.Invalid.cend());
    QList<qint64> valid = pJob.Ids;
    valid.removeIf([&invalid](qint64 pId) { return invalid.contains(pId); });
    return valid;
}

bool TExportSEPAManager::FinishWhileMarking(const std::vector<TFileJob>& pJobs,
                                            const QList<qint64>& pWritten,
                                            const std::function<void()>& pFinish)
{
    // The Excel log reads the bookings as they were, so it needs the database before the marking.
    if (fWriteLogFile)
    {
        pFinish();
        return false;
    }
    QList<qint64> planned;
    for (const TFileJob& job : pJobs)
        if (job.HasRows)
            AppendIds(planned, ValidIds(job));
    try
    {
        CommitFiles(
            planned, fStagedFiles,
            [&] {
                pFinish();
                if (pWritten != planned)
                    throw TMarkAgain();
            },
            &Dataset());
        return true;
    }
    catch (const TMarkAgain&)
    {
        return false;
    }
}

bool TExportSEPAManager::FinishFile(TFileJob& pJob, QList<qint64>& pWritten)
{
    try
    {
        if (!pJob.Failure.isEmpty())
            throw ESEPAPredictableException(pJob.Failure);
        // Every booking of the file was held back for a later export.
        if (!pJob.HasRows)
            return false;
        // Every booking of the file was invalid.
        if (pJob.Writer->TransactionsCount() == 0)
            throw ESEPAPredictableException(NoneValidText());
        // A version whose message takes one block gets a file per date, each staged beside a
        // name of its own; the one name asked for holds none of them.
        if (pJob.Writer->OneBlockPerMessage() && pJob.Writer->Blocks().size() > 1)
        {
            if (pJob.Target.isEmpty())
                throw EExportException(QStringLiteral("TExportSEPAManager.FinishFile: a part of "
                                                      "a joined file cannot be split by date."));
            QStringList stagings;
            const QDate today = QDate::currentDate();
            for (const TSEPAStreamFile::TBlock& block : pJob.Writer->Blocks())
            {
                const QString target = DatedFileName(pJob.Target, block.Date, today);
                stagings << Claim().Stage(target);
                fDatedFiles.append(
                    {target, stagings.constLast(), block.Date, block.Count, block.Sum, block.Ids});
            }
            pJob.Writer->SetBlockPaths(stagings);
        }
        // The writer dates its blocks by the bookings it wrote.
        pJob.Writer->Finish();
    }
    catch (const ESEPAPredictableException& e)
    {
        InvalidIDs() += pJob.Invalid;
        TExitCode::Set(ExitCodeOf(e.Message()));
        QString message = e.Message();
        if (!pJob.Target.isEmpty())
        {
            // The user knows the file by its target, not by the name it was written under.
            message.replace(pJob.Path, pJob.Target);
            for (const TDatedFile& file : std::as_const(fDatedFiles))
                message.replace(file.Staging, file.Target);
            const QString note = TExportClaim::DiskFullNote(QFileInfo(pJob.Target).absolutePath());
            if (!note.isEmpty())
                message += QStringLiteral("\r\n") + note;
        }
        throw EExportPredictableException(message);
    }
    InvalidIDs() += pJob.Invalid;
    pJob.Ids = ValidIds(pJob);
    if (pJob.Ids.isEmpty())
        return false;
    AddWritten(pJob.Writer->ControlSum(), pJob.Writer->TransactionsCount(),
               &pJob.Writer->ConcatIban());
    AddExecutionDates(pJob.Writer->BlockDates());
    AppendIds(pWritten, pJob.Ids);
    for (const TDatedFile& file : std::as_const(fDatedFiles))
        fStagedFiles.append({file.Target, file.Staging, file.Count, file.Sum});
    if (fDatedFiles.isEmpty() && !pJob.Target.isEmpty())
        fStagedFiles.append(
            {pJob.Target, pJob.Path, pJob.Writer->TransactionsCount(), pJob.Writer->ControlSum()});
    return true;
}

bool TExportSEPAManager::SaveFile()
{
    TRecordSet& data = Dataset();
    const TClaimedRead read(*this, data);
    if (data.IsEmpty())
    {
        TExitCode::Set(401);
        throw EExportPredictableException(NoOpenBookingsText());
    }
    const qsizetype invalidBefore = InvalidIDList().size();
    fStagedFiles.clear();
    fDatedFiles.clear();
    std::vector<TFileJob> jobs(1);
    jobs[0].Target = Path();
    jobs[0].Path = Claim().Stage(Path());
    jobs[0].PmtInfId = fPmtInfId;
    if (!Walk(jobs))
        return false;
    if (!jobs[0].HasRows)
        return false;
    QList<qint64> written;
    bool result = false;
    if (!FinishWhileMarking(jobs, written, [&] { result = FinishFile(jobs[0], written); }) &&
        result)
        CommitFiles(written, fStagedFiles);
    if (result && InvalidIDList().size() > invalidBefore)
    {
        TExitCode::Set(402);
        throw EExportPredictableException(SomeInvalidText());
    }
    return result;
}

void TExportSEPAManager::SaveFiles()
{
    fExcelLogFilePath.clear();
    fExportIDLists.clear();
    fStagedFiles.clear();
    fDatedFiles.clear();
    TRecordSet& data = Dataset();
    const TClaimedRead read(*this, data);
    const QString initialPath = Path();
    const QString initialPmtInfId = fPmtInfId;
    const auto restore = [&] {
        SetPath(initialPath);
        fPmtInfId = initialPmtInfId;
    };
    QString errors;
    // A failure that is not about the bookings (a file that could not be made): when no file
    // was written at all, it is the outcome, not "no valid bookings".
    QString fileFailure;
    QList<qint64> written;
    // The written bookings were marked and their files put in place before the end.
    bool committed = false;
    // Without any booking of the kind the outcome is "no open bookings", not "no valid ones".
    SetDatasetFilter(AsDebit() ? &IsDebitRow : &IsTransferRow);
    if (data.IsEmpty())
    {
        TExitCode::Set(401);
        throw EExportPredictableException(NoOpenBookingsText());
    }
    if (!AsDebit())
    {
        std::vector<TFileJob> jobs(1);
        jobs[0].Target = Path();
        jobs[0].Path = Claim().Stage(Path());
        jobs[0].PmtInfId = fPmtInfId;
        if (!Walk(jobs))
            return restore();
        const qsizetype invalidBefore = InvalidIDList().size();
        bool result = false;
        try
        {
            committed =
                FinishWhileMarking(jobs, written, [&] { result = FinishFile(jobs[0], written); });
        }
        catch (const EExportPredictableException& e)
        {
            if (!IsAboutBookings(e.Message()))
                throw;
            errors = e.Message();
        }
        if (result && fDatedFiles.isEmpty())
        {
            fExportPathList.append(Path());
            fExportIDLists.append(written);
        }
        for (const TDatedFile& file : std::as_const(fDatedFiles))
        {
            fExportPathList.append(file.Target);
            fExportIDLists.append(file.Ids);
        }
        if (InvalidIDList().size() > invalidBefore && result)
            errors = SomeInvalidText();
    }
    else
    {
        if (fAccount->GetCreditorID().trimmed().isEmpty())
            throw EExportPredictableException(QStringLiteral(
                "Im aktuellen Konto wurde keine SEPA-Gläubiger-Identifikationsnummer angegeben. "
                "Diese kann in den Einstellungen in der Registerkarte DTA/SEPA unter "
                "SEPA-Dateien für das jeweilige Konto angegeben werden."));
        // Version 3.0 of the German rules knows no first debits: every recurring one is "Folge".
        const bool noFirst = fAccount->GetPAINVersion() == ss00100103;
        struct TStep
        {
            bool (*Filter)(const TRecordSet&);
            const char* NamePart;
            const char* Kind;
        };
        QList<TStep> steps{{&IsSingleDebitRow, " (Einzel)", "Einzellastschriften"}};
        if (noFirst)
            steps.append({&IsRecurringDebitRow, " (Folge)", "Folgelastschriften"});
        else
            steps += {{&IsFirstDebitRow, " (Erst)", "Erstlastschriften"},
                      {&IsFollowingDebitRow, " (Folge)", "Folgelastschriften"}};
        QString base = initialPath;
        if (base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            base.chop(4);
        // One walk hands each booking to the file of its sequence; the files are completed
        // afterwards in this order.
        std::vector<TFileJob> jobs(steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i)
            jobs[i].Filter = steps[i].Filter;
        const auto pathOf = [&](const TStep& pStep) {
            const QString ending = QString::fromUtf8(pStep.NamePart) + QStringLiteral(".xml");
            return fUseTempFileNames ? TTemporaryFiles::Get(ending)
                                     : TSystem::ExpandEnvironmentStrings(base + ending);
        };
        const auto pmtInfIdOf = [&](const TStep& pStep) {
            return initialPmtInfId.isEmpty() ? initialPmtInfId
                                             : initialPmtInfId + QStringLiteral("-") +
                                                   QString::fromUtf8(pStep.NamePart).trimmed();
        };
        for (qsizetype i = 0; i < steps.size(); ++i)
        {
            jobs[i].PmtInfId = pmtInfIdOf(steps[i]);
            // Only a file that gets bookings takes a name. A file of its own is staged beside
            // its target; the parts of a joined file are only material for it.
            jobs[i].MakePath = [this, &pathOf, step = steps[i], job = &jobs[i]] {
                const QString path = pathOf(step);
                if (fUseTempFileNames)
                    return path;
                job->Target = path;
                return Claim().Stage(path);
            };
        }
        // No file is in place before the walk is over, so a cancel has nothing to delete.
        SetPath(QString());
        if (!Walk(jobs))
            return restore();
        QString oldDebitVersionText;
        // Completes the files in the order of the steps, each on its own; the bookings of a file
        // that fails stay open.
        const auto finish = [&] {
            for (qsizetype i = 0; i < steps.size(); ++i)
            {
                TFileJob& job = jobs[i];
                if (!job.HasRows)
                    continue;
                SetPath(job.Target.isEmpty() ? job.Path : job.Target);
                fPmtInfId = job.PmtInfId;
                const QString line =
                    QStringLiteral("\r\nFehler in %1: \r\n").arg(QString::fromUtf8(steps[i].Kind));
                try
                {
                    const qsizetype invalidBefore = InvalidIDList().size();
                    if (FinishFile(job, written))
                    {
                        fExportPathList.append(Path());
                        // What FinishFile added to written, shared with the file.
                        fExportIDLists.append(job.Ids);
                        if (InvalidIDList().size() > invalidBefore)
                            errors += line + SomeInvalidText();
                    }
                }
                catch (const EExportPredictableException& e)
                {
                    if (e.Message() == SomeInvalidText())
                        errors += line + e.Message();
                    else if (e.Message() != NoOpenBookingsText() &&
                             !errors.contains(e.Message(), Qt::CaseInsensitive))
                        errors += line + e.Message();
                    if (e.Message().contains(QLatin1String("pain.008.001.01")))
                        oldDebitVersionText = e.Message();
                    if (!IsAboutBookings(e.Message()) && fileFailure.isEmpty())
                        fileFailure = e.Message();
                }
            }
            if (fExportPathList.isEmpty())
            {
                restore();
                if (!fileFailure.isEmpty())
                {
                    TExitCode::Set(1);
                    throw EExportPredictableException(errors.trimmed());
                }
                TExitCode::Set(403);
                throw EExportPredictableException(
                    oldDebitVersionText.isEmpty() ? NoneValidText() : oldDebitVersionText);
            }
            restore();
            if (fUseTempFileNames)
            {
                // The joined file is the one the bank gets: the bookings count as processed only
                // once it is complete, and it is put in place with their marking.
                const QString staging = Claim().Stage(initialPath);
                try
                {
                    WriteJoinedSEPAFile(fExportPathList, staging);
                }
                catch (const EExportPredictableException& e)
                {
                    QString message = e.Message();
                    message.replace(staging, initialPath);
                    const QString note =
                        TExportClaim::DiskFullNote(QFileInfo(initialPath).absolutePath());
                    throw EExportPredictableException(
                        note.isEmpty() ? message : message + QStringLiteral("\r\n") + note);
                }
                for (const QString& part : std::as_const(fExportPathList))
                    DeleteFile(part, true);
                fStagedFiles = {{initialPath, staging, TransactionCount(), ControlSum()}};
                fExportPathList = QStringList{initialPath};
                fExportIDLists = {written};
            }
        };
        committed = FinishWhileMarking(jobs, written, finish);
    }
    restore();
    // The bookings are read as they were before the marking, which takes them out of a dataset
    // that reads its rows anew. A run that wrote bookings did not find all of them invalid.
    const bool noneValid =
        !errors.isEmpty() && written.isEmpty() &&
        InvalidIDList().size() + HeldIDList().size() >= data.RecordCount();
    if (fWriteLogFile && !noneValid)
        WriteLog();
    if (!committed)
        CommitFiles(written, fStagedFiles);
    TellDatedFiles();
    if (errors.isEmpty())
        return;
    if (noneValid)
    {
        TExitCode::Set(403);
        throw EExportPredictableException(NoneValidText());
    }
    TDialog::ShowError(errors.trimmed(), dtError, {dbClose}, drClose);
    TExitCode::Set(402);
}

void TExportSEPAManager::PlacedBeside(const QString& pTarget, const QString& pName)
{
    TExportFileManager::PlacedBeside(pTarget, pName);
    for (QString& path : fExportPathList)
        if (path == pTarget)
            path = pName;
    for (TDatedFile& file : fDatedFiles)
        if (file.Target == pTarget)
            file.Target = pName;
}

void TExportSEPAManager::TellDatedFiles() const
{
    if (fDatedFiles.isEmpty() || !fHandedOnByUser)
        return;
    QStringList lines;
    const QDate today = QDate::currentDate();
    for (const TDatedFile& file : fDatedFiles)
        lines << QStringLiteral("\"%1\": %2 %3, Summe %4 EUR, %5")
                     .arg(file.Target)
                     .arg(file.Count)
                     .arg(file.Count == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen"),
                          file.Sum.ToString(u',', u'.', 2),
                          file.Date <= today
                              ? QStringLiteral("sofort auszuführen")
                              : QStringLiteral("auszuführen am ") +
                                    file.Date.toString(QStringLiteral("dd.MM.yyyy")));
    // The name asked for holds none of them: a caller that hands that file on must not go on
    // as if it were there. A code the run has already is kept.
    if (TExitCode::Get() == 0)
        TExitCode::Set(1);
    TDialog::Show(QStringLiteral("Die Überweisungen haben %1 verschiedene Ausführungstermine. Das "
                                 "Format pain.001.001.02 erlaubt nur einen Termin je Datei; "
                                 "deshalb wurde statt \"%2\" für jeden Termin eine eigene Datei "
                                 "geschrieben:\r\n%3\r\nBitte reichen Sie jede dieser Dateien bei "
                                 "der Bank ein.")
                      .arg(fDatedFiles.size())
                      .arg(Path(), lines.join(QStringLiteral("\r\n"))),
                  dtInformation, {dbOk}, drOk);
}

QString TExportSEPAManager::DatedFileName(const QString& pTarget, const QDate& pDate,
                                          const QDate& pToday)
{
    const QFileInfo target(pTarget);
    auto [stem, extension] = TExportClaim::StemAndExtension(target.fileName());
    const QString date = pDate <= pToday ? QStringLiteral("sofort")
                                         : pDate.toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = stem + QStringLiteral(" (") + date + u')' + extension;
    return target.path() == QLatin1String(".") && !pTarget.startsWith(QLatin1String("./"))
               ? name
               : QDir(target.path()).filePath(name);
}

void TExportSEPAManager::WriteLog()
{
    TDatamodBookings::SaveToExcel(Dataset(), GetLogFileNameForExport(Path()), fExcelLogFilePath,
                                  NotWrittenIDList());
}

void TExportSEPAManager::SelectOpenBookings(TRecordSet& pBookings, const QString& pAccountName,
                                            bool pDebit, bool pOnlyWritten)
{
    pBookings.SetCommandText(
        OpenBookingsText(pOnlyWritten, false,
                         TAccountBookings(pBookings.Database(), pAccountName).OpenBookingsSource()),
                             {{QStringLiteral(":konto1"), pAccountName},
                              {QStringLiteral(":konto2"), pAccountName},
                              {QStringLiteral(":debit"), pDebit ? 1 : 0}});
}

int TExportSEPAManager::ExitCodeOfMessage(const QString& pText)
{
    return ExitCodeOf(pText);
}
