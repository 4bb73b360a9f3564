#include "files/sepa/TSEPAStreamFile.h"

#include "core/cmdline/TExitCode.h"
#include "core/errors/ErrnoReason.h"
#include "core/files/Files.h"
#include "core/files/TBackgroundWriter.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/Windows1252.h"
#include "files/import/TImportErrors.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TXMLModifier.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaMessage1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
// The transactions go to their temporary file in parts of this size: a write of its own for
// each transaction costs more than making the transaction's bytes, and so does waking the writing
// thread for a part (a hundred thousand transactions are 35 MB).
constexpr qsizetype cPendingBytes = 1024 * 1024;

} // namespace

TSEPAStreamFile::TSEPAStreamFile(std::shared_ptr<ISettingsAccountData> pAccount, int pRowCount)
    : TSEPAXMLFile(std::move(pAccount), pRowCount),
      fBkgSettings(TSEPAOrderRenderer::NewBookingSettings(*fAccount, false))
{}

TSEPAStreamFile::~TSEPAStreamFile() = default;

void TSEPAStreamFile::Start()
{
    fBackground.reset();
    fTransactionStream = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("remitra-sepa-XXXXXX")));
    if (!fTransactionStream->open())
        throw ESEPAPredictableException(
            fTransactionStream->errorString() + QStringLiteral("\r\n") +
            QStringLiteral("Bitte überprüfen Sie ihr Zielverzeichnis. Wählen Sie ggf. eines in dem "
                           "Sie Schreibrechte besitzen."));
    fBackground = std::make_unique<TBackgroundWriter>(*fTransactionStream);
    fUsedSingleMandates.clear();
    fBlocks.clear();
    fRuns.clear();
    fToday = QDate();
    fPending.clear();
    fInvalidTransactionCount = 0;
    fRenderer.reset();
    fLastWritten.reset();
    fLastWrittenIsRendered = true;
    TSEPAXMLFile::Start();
    std::shared_ptr<IBACSepaOrder> order = fSEPAMessage->Orders()->Add();
    if (!order)
        throw ESEPADDBACNotFunctionalException(
            QStringLiteral("DDBAC does not work correctly and has to be reinstalled."));
    fRenderer = std::make_unique<TSEPAOrderRenderer>(fAccount, fTransactiontype, fFormat,
                                                     std::move(order), fBkgSettings);
}

std::unique_ptr<TSEPAOrderRenderer> TSEPAStreamFile::NewRenderer() const
{
    return TSEPAOrderRenderer::Create(fAccount, fTransactiontype, ResolveVars());
}

bool TSEPAStreamFile::ResolveVars() const
{
    return fBkgSettings->GetResolveVars();
}

void TSEPAStreamFile::SetResolveVars(bool pResolveVars)
{
    fBkgSettings->SetResolveVars(pResolveVars);
}

void TSEPAStreamFile::NextRow(const TRecordSet& pRow, qint64 pId, const QDateTime* pDate)
{
    const std::shared_ptr<IBookingData> raw =
        TTemporaryDataSetAdaptor::GetBookingFromDataset(pRow, true, pDate);
    Take(fRenderer->Render(raw, &fUsedSingleMandates), pId, true);
}

void TSEPAStreamFile::TakeRow(const TTemporaryDataSetAdaptor::TBookingRow& pRow, qint64 pId)
{
    const std::shared_ptr<IBookingData> raw =
        TTemporaryDataSetAdaptor::GetBookingFromRow(pRow, true, true);
    Take(fRenderer->Render(raw, &fUsedSingleMandates), pId, true);
}

void TSEPAStreamFile::TakeBooking(const TSEPAOrderRenderer::TBooking& pBooking, qint64 pId)
{
    Take(pBooking, pId, false);
}

void TSEPAStreamFile::Take(const TSEPAOrderRenderer::TBooking& pBooking, qint64 pId, bool pOwn)
{
    if (pBooking.Invalid)
        return AddInvalid(pId, pBooking.Output ? pBooking.Output : pBooking.Raw, pBooking.Faults);
    const TErrors refused =
        TakeOrder(pBooking.Order, pOwn, pBooking.Output->GetExecutionDate(), pId);
    if (!refused.IsEmpty())
        return AddInvalid(pId, pBooking.Output, refused);
    fLastWritten = pBooking.Output;
}

void TSEPAStreamFile::AddInvalid(qint64 pId, const std::shared_ptr<IBookingData>& pBooking,
                                 TErrors pFaults)
{
    if (fInvalidFaults)
        fInvalidFaults->Add(pBooking, pFaults, int(pId));
    fInvalidIDList->append(pId);
    ++fInvalidTransactionCount;
    if (fInvalidTransactionCount >= fRowCount)
    {
        TExitCode::Set(403);
        throw ESEPAPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));
    }
}

void TSEPAStreamFile::NextOrder(const IBookingData& pBooking)
{
    const TErrors refused = TakeOrder(fRenderer->RenderOrder(pBooking, &fUsedSingleMandates), true,
                                      pBooking.GetExecutionDate(), pBooking.GetDBID());
    if (!refused.IsEmpty())
        AddInvalid(pBooking.GetDBID(), nullptr, refused);
}

QString TSEPAStreamFile::PurposeCodeOf(TBookingType pType)
{
    switch (pType)
    {
    case btSalary:
        return QStringLiteral("SALA");
    case btCapitalForming:
        return QStringLiteral("CBFF");
    case btTransfer:
    case btDebit:
        return {};
    }
    return {};
}

int TSEPAStreamFile::BlockOf(TDateTime pDate)
{
    QDate date = DateTimeToQDate(pDate);
    // A transfer not dated after today goes "at once": one block for all of them.
    if (!IsDebit())
    {
        if (!fToday.isValid())
            fToday = QDate::currentDate();
        if (!date.isValid() || date < fToday)
            date = fToday;
    }
    // Most files have one date, or take their bookings in runs of one date.
    if (!fRuns.empty() && fBlocks[std::size_t(fRuns.back().Block)].Date == date)
        return fRuns.back().Block;
    for (std::size_t block = 0; block < fBlocks.size(); ++block)
        if (fBlocks[block].Date == date)
            return int(block);
    fBlocks.push_back({date, 0, {}, {}});
    return int(fBlocks.size()) - 1;
}

QList<QDate> TSEPAStreamFile::BlockDates() const
{
    QList<QDate> dates;
    for (const TBlock& block : fBlocks)
        dates.append(block.Date);
    std::sort(dates.begin(), dates.end());
    return dates;
}

std::vector<TSEPAStreamFile::TBlock> TSEPAStreamFile::Blocks() const
{
    std::vector<TBlock> blocks = fBlocks;
    std::sort(blocks.begin(), blocks.end(),
              [](const TBlock& pLeft, const TBlock& pRight) { return pLeft.Date < pRight.Date; });
    return blocks;
}

TErrors TSEPAStreamFile::TakeOrder(const TSEPAOrderRenderer::TOrder& pOrder, bool pOwn,
                                   TDateTime pDate, qint64 pId)
{
    if (pOrder.SingleMandate && fUsedSingleMandates.contains(pOrder.MandateReference))
        return {deMandateUsedSingle};
    if (!pOrder.Refused.IsEmpty())
        return pOrder.Refused;
    if (pOrder.Failure)
        std::rethrow_exception(pOrder.Failure);
    // Copied, not kept: the order's bytes are a worker's, and freed by the worker that made them
    // they go back to its own heap at once; freed by another thread, they wait for that heap's
    // lock, where the worker then waits as well.
    if (fPending.capacity() < cPendingBytes)
    {
        if (fBackground)
            fPending = fBackground->Spare();
        fPending.reserve(cPendingBytes + cPendingBytes / 8);
    }
    fPending.append(pOrder.Bytes);
    if (fPending.size() >= cPendingBytes)
        WritePending();
    if (pOrder.SingleMandate)
        fUsedSingleMandates.insert(pOrder.MandateReference);
    ++fTransactionCount;
    fControlSum += pOrder.Amount;
    const int block = BlockOf(pDate);
    ++fBlocks[std::size_t(block)].Count;
    fBlocks[std::size_t(block)].Sum += pOrder.Amount;
    // Only a block that becomes a file of its own needs to know whose bookings it holds.
    if (OneBlockPerMessage())
        fBlocks[std::size_t(block)].Ids.append(pId);
    if (fRuns.empty() || fRuns.back().Block != block)
        fRuns.push_back({block, 0});
    fRuns.back().Bytes += pOrder.Bytes.size();
    AddConcatIban(pOrder.Iban);
    fLastWrittenIsRendered = pOwn;
    return {};
}

void TSEPAStreamFile::WritePending()
{
    QTemporaryFile& stream = Stream();
    if (fPending.isEmpty())
        return;
    // The part goes to the writing thread, moved, not copied: a buffer held here as well would
    // not come back as its spare. The next transactions are joined in a buffer of their own.
    QByteArrayList part;
    part.append(std::exchange(fPending, QByteArray()));
    if (!fBackground->Write(std::move(part)))
        StreamFailed(stream);
}

void TSEPAStreamFile::StreamFailed(QTemporaryFile& pStream)
{
    fBackground->Finish();
    throw ESEPAPredictableException(WriteFailureMessage(pStream.fileName(), fBackground->Error()));
}

QString TSEPAStreamFile::WriteFailureMessage(const QString& pPath, int pErrno)
{
    return QStringLiteral("Pfad: ") + pPath + QStringLiteral("\r\n") + ErrnoReason(pErrno);
}

int TSEPAStreamFile::WriteErrno()
{
    return errno ? errno : ENOSPC;
}

void TSEPAStreamFile::Finish()
{
    if (!fLastWrittenIsRendered && fLastWritten)
        fRenderer->RenderOrder(*fLastWritten);
    // The dates come from the bookings written, never from those left out.
    if (!fBlocks.empty())
        fDate = BlockDates().constFirst();
    TSEPAXMLFile::Finish();
}

QTemporaryFile& TSEPAStreamFile::Stream() const
{
    if (!fTransactionStream || !fBackground)
        throw ESEPAException(
            QStringLiteral("TSEPAStreamFile: the file is not started or was saved already."));
    return *fTransactionStream;
}

bool TSEPAStreamFile::CopyRuns(QTemporaryFile& pStream, QSaveFile& pFile, int pBlock,
                               QByteArray& pChunk, QByteArray& pGathered, qint64& pWritten) const
{
    // The runs of several dates lie between each other in the temporary file, often one
    // transaction each: the file is read through in whole chunks, and the block's bytes are
    // gathered into whole chunks before they are written. A file of one date is one run.
    qsizetype gathered = 0;
    const auto flush = [&] {
        if (gathered == 0)
            return true;
        if (pFile.write(pGathered.constData(), gathered) != gathered)
            return false;
        // The disk writes the chunks while the next are copied, not all of them at the commit.
        StartWriteBack(pFile, pWritten, gathered);
        pWritten += gathered;
        gathered = 0;
        return true;
    };
    // The part of the temporary file that pChunk holds.
    qint64 chunkStart = 0;
    qint64 chunkEnd = 0;
    qint64 from = 0;
    for (const TRun& run : fRuns)
    {
        qint64 at = from;
        from += run.Bytes;
        if (run.Block != pBlock)
            continue;
        while (at < from)
        {
            if (at < chunkStart || at >= chunkEnd)
            {
                if (!pStream.seek(at))
                    return false;
                const qint64 read = pStream.read(pChunk.data(), pChunk.size());
                if (read <= 0)
                    return false;
                chunkStart = at;
                chunkEnd = at + read;
            }
            const qint64 take = std::min(from, chunkEnd) - at;
            if (gathered + take > pGathered.size() && !flush())
                return false;
            std::memcpy(pGathered.data() + gathered, pChunk.constData() + (at - chunkStart),
                        std::size_t(take));
            gathered += qsizetype(take);
            at += take;
        }
    }
    return flush();
}

void TSEPAStreamFile::Save()
{
    QTemporaryFile& stream = Stream();
    if (fTransactionCount == 0)
        throw ESEPAPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));
    // A version whose message takes one block gets a message per block, each a file of its own.
    const bool filePerBlock = fBlocks.size() > 1 && OneBlockPerMessage();
    if (filePerBlock && fBlockPaths.size() != qsizetype(fBlocks.size()))
        throw ESEPAException(QStringLiteral("TSEPAStreamFile.Save: %1 payment blocks of %2 need a "
                                            "file each, %3 were named.")
                                 .arg(fBlocks.size())
                                 .arg(RootName())
                                 .arg(fBlockPaths.size()));

    // The blocks earliest first. Each is cut from the component's document made with its date,
    // id, count and sum: the part before the first block once, then per block its head, its
    // transactions and its end, then the rest of the document. Counts and sums go to every
    // element of the version that carries them: they describe the transactions written here, not
    // the one order the component holds. A message per block has the block's own head, with
    // the block's count and sum in its group header and a message id of its own.
    std::vector<int> order(fBlocks.size());
    for (std::size_t block = 0; block < order.size(); ++block)
        order[block] = int(block);
    std::sort(order.begin(), order.end(), [this](int pLeft, int pRight) {
        return fBlocks[std::size_t(pLeft)].Date < fBlocks[std::size_t(pRight)].Date;
    });
    const QString root = QStringLiteral("Document/%1").arg(RootName());
    const QString idPath = QStringLiteral("/%1/PmtInf/PmtInfId").arg(RootName());
    const QString messageIdPath = QStringLiteral("/%1/GrpHdr/MsgId").arg(RootName());
    const QString firstId = fSEPAMessage->GetValue(idPath);
    const QString firstMessageId = fSEPAMessage->GetValue(messageIdPath);
    const QString name = IsDebit() ? QStringLiteral("DrctDbtTxInf") : QStringLiteral("CdtTrfTxInf");
    const QString open = QStringLiteral("<%1>").arg(name);
    const QString close = QStringLiteral("</%1>").arg(name);
    const QString blockOpen = QStringLiteral("<PmtInf>");
    const QString blockClose = QStringLiteral("</PmtInf>");
    // By position in order: the part before the block (used for the first block, or for each
    // when each is a message), the block's own head and end, the part after it (likewise).
    std::vector<QByteArray> heads(order.size());
    std::vector<QByteArray> tails(order.size());
    std::vector<QByteArray> blockHeads(order.size());
    std::vector<QByteArray> blockTails(order.size());
    for (std::size_t position = 0; position < order.size(); ++position)
    {
        const TBlock& block = fBlocks[std::size_t(order[position])];
        if (order.size() > 1)
        {
            ApplyExecutionDate(block.Date);
            // Each block needs an id of its own, each message too; the first keep the file's.
            if (position > 0)
            {
                const QString suffix = QStringLiteral("-%1").arg(position + 1);
                fSEPAMessage->SetValue(idPath, firstId.left(35 - suffix.size()) + suffix);
                if (filePerBlock)
                    fSEPAMessage->SetValue(messageIdPath,
                                           firstMessageId.left(35 - suffix.size()) + suffix);
            }
        }
        TXMLModifier modifier(fSEPAMessage->XML());
        modifier.SetValue(root + QStringLiteral("/GrpHdr/NbOfTxs"),
                          QString::number(filePerBlock ? block.Count : fTransactionCount));
        modifier.SetValue(root + QStringLiteral("/GrpHdr/CtrlSum"),
                          AmountText(filePerBlock ? block.Sum : fControlSum));
        modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("NbOfTxs"),
                                 QString::number(block.Count));
        modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("CtrlSum"),
                                 AmountText(block.Sum));
        const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                                 TXMLModifier::RemoveXMLTag(modifier.XML());
        const qsizetype start = document.indexOf(open);
        const qsizetype end = start < 0 ? -1 : document.indexOf(close, start);
        const qsizetype blockStart = start < 0 ? -1 : document.lastIndexOf(blockOpen, start);
        const qsizetype blockEnd = end < 0 ? -1 : document.indexOf(blockClose, end);
        if (start < 0 || end < 0 || blockStart <= 0 || blockEnd < 0)
            throw ESEPAException(QStringLiteral("Invalid transaction format"));
        if (position == 0 || filePerBlock)
            heads[position] = document.left(blockStart).toUtf8();
        if (position + 1 == order.size() || filePerBlock)
            tails[position] = document.mid(blockEnd + blockClose.size()).toUtf8();
        blockHeads[position] = document.mid(blockStart, start - blockStart).toUtf8();
        blockTails[position] =
            document.mid(end + close.size(), blockEnd + blockClose.size() - end - close.size())
                .toUtf8();
    }
    if (heads.empty() || heads.front().isEmpty() || tails.back().isEmpty())
        throw ESEPAException(QStringLiteral("Invalid transaction format"));

    WritePending();
    if (!fBackground->Finish())
        StreamFailed(stream);
    // One buffer for every chunk: a fresh one per chunk is fresh memory for the system to map
    // and clear each time, tens of times for a file of a hundred thousand transactions.
    QByteArray chunk(qsizetype(1) << 18, Qt::Uninitialized);
    QByteArray gathered(chunk.size(), Qt::Uninitialized);
    if (!filePerBlock)
        WriteMessage(fPath, heads.front(), 0, order.size(), order, blockHeads, blockTails,
                     tails.back(), chunk, gathered);
    for (std::size_t position = 0; filePerBlock && position < order.size(); ++position)
        WriteMessage(fBlockPaths.at(qsizetype(position)), heads[position], position, position + 1,
                     order, blockHeads, blockTails, tails[position], chunk, gathered);
    ReleaseStream();
}

void TSEPAStreamFile::WriteMessage(const QString& pPath, const QByteArray& pHead,
                                   std::size_t pFrom, std::size_t pTo,
                                   const std::vector<int>& pOrder,
                                   const std::vector<QByteArray>& pBlockHeads,
                                   const std::vector<QByteArray>& pBlockTails,
                                   const QByteArray& pTail, QByteArray& pChunk,
                                   QByteArray& pGathered)
{
    QTemporaryFile& stream = Stream();
    // The target is replaced only by a complete file: the bytes go to a temporary file beside it,
    // which is renamed when everything was written; a failed write leaves no partial file.
    QSaveFile file(pPath);
    if (!file.open(QIODevice::WriteOnly))
        throw ESEPAPredictableException(
            file.errorString() + QStringLiteral("\r\n") +
            QStringLiteral("Bitte überprüfen Sie ihr Zielverzeichnis. Wählen Sie ggf. eines in dem "
                           "Sie Schreibrechte besitzen."));
    errno = 0;
    bool written = file.write(pHead) == pHead.size() && stream.flush();
    qint64 offset = pHead.size();
    for (std::size_t position = pFrom; position < pTo; ++position)
    {
        const int block = pOrder[position];
        const QByteArray& blockHead = pBlockHeads[position];
        written = written && file.write(blockHead) == blockHead.size();
        offset += blockHead.size();
        written = written && CopyRuns(stream, file, block, pChunk, pGathered, offset);
        const QByteArray& blockTail = pBlockTails[position];
        written = written && file.write(blockTail) == blockTail.size();
        offset += blockTail.size();
    }
    written = written && file.write(pTail) == pTail.size();
    // Qt's own text of a write cut short is "unknown error"; errno still tells why.
    if (!written || !CommitWhole(file))
    {
        const int error = WriteErrno();
        file.cancelWriting();
        throw ESEPAPredictableException(WriteFailureMessage(pPath, error));
    }
}

void TSEPAStreamFile::ReleaseStream()
{
    // The transactions are in the file now. Their temporary copy goes at once, while the
    // bookings may still be marked, and not with the writer, after the commit: freeing a copy of
    // tens of megabytes takes the system milliseconds.
    fBackground.reset();
    fTransactionStream.reset();
}
