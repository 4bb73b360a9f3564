#include "files/sepa/TSEPAStreamFile.h"

#include "core/cmdline/TExitCode.h"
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
#include <cstring>
#include <utility>

namespace
{
// The transactions go to their temporary file in parts of this size: a write of its own for
// each transaction costs more than making the transaction's bytes.
constexpr qsizetype cPendingBytes = 64 * 1024;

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
    fPending.clear();
    fPendingBytes = 0;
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
    const TErrors refused = TakeOrder(pBooking.Order, pOwn);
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
    const TErrors refused = TakeOrder(fRenderer->RenderOrder(pBooking, &fUsedSingleMandates), true);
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

TErrors TSEPAStreamFile::TakeOrder(const TSEPAOrderRenderer::TOrder& pOrder, bool pOwn)
{
    if (pOrder.SingleMandate && fUsedSingleMandates.contains(pOrder.MandateReference))
        return {deMandateUsedSingle};
    if (!pOrder.Refused.IsEmpty())
        return pOrder.Refused;
    if (pOrder.Failure)
        std::rethrow_exception(pOrder.Failure);
    // The order's own bytes are kept, not copied: the writing thread joins them.
    fPending.append(pOrder.Bytes);
    fPendingBytes += pOrder.Bytes.size();
    if (fPendingBytes >= cPendingBytes)
        WritePending();
    if (pOrder.SingleMandate)
        fUsedSingleMandates.insert(pOrder.MandateReference);
    ++fTransactionCount;
    fControlSum += pOrder.Amount;
    AddConcatIban(pOrder.Iban);
    fLastWrittenIsRendered = pOwn;
    return {};
}

void TSEPAStreamFile::WritePending()
{
    QTemporaryFile& stream = Stream();
    // The pieces go to the writing thread; the next ones are collected in a list of their own.
    if (!fPending.isEmpty() && !fBackground->Write(std::exchange(fPending, QByteArrayList())))
        StreamFailed(stream);
    fPendingBytes = 0;
}

void TSEPAStreamFile::StreamFailed(QTemporaryFile& pStream)
{
    fBackground->Finish();
    throw ESEPAPredictableException(QStringLiteral("Pfad: ") + pStream.fileName() +
                                    QStringLiteral("\r\n") + pStream.errorString());
}

void TSEPAStreamFile::Finish()
{
    if (!fLastWrittenIsRendered && fLastWritten)
        fRenderer->RenderOrder(*fLastWritten);
    TSEPAXMLFile::Finish();
}

QTemporaryFile& TSEPAStreamFile::Stream() const
{
    if (!fTransactionStream || !fBackground)
        throw ESEPAException(
            QStringLiteral("TSEPAStreamFile: the file is not started or was saved already."));
    return *fTransactionStream;
}

void TSEPAStreamFile::Save()
{
    QTemporaryFile& stream = Stream();
    if (fTransactionCount == 0)
        throw ESEPAPredictableException(
            QStringLiteral("Es sind keine gültigen Buchungen vorhanden."));

    // Counts and sums go to every element of the version that carries them, in the group header
    // and in the payment-information block alike, for transfers and debits: they describe the
    // transactions written here, not the one order the component holds.
    TXMLModifier modifier(fSEPAMessage->XML());
    const QString root = QStringLiteral("Document/%1").arg(RootName());
    const QString count = QString::number(fTransactionCount);
    const QString sum = AmountText(fControlSum);
    modifier.SetValue(root + QStringLiteral("/GrpHdr/NbOfTxs"), count);
    modifier.SetValue(root + QStringLiteral("/GrpHdr/CtrlSum"), sum);
    modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("NbOfTxs"), count);
    modifier.SetValueInEvery(root + QStringLiteral("/PmtInf"), QStringLiteral("CtrlSum"), sum);

    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                             TXMLModifier::RemoveXMLTag(modifier.XML());
    const QString name = IsDebit() ? QStringLiteral("DrctDbtTxInf") : QStringLiteral("CdtTrfTxInf");
    const QString open = QStringLiteral("<%1>").arg(name);
    const QString close = QStringLiteral("</%1>").arg(name);
    const qsizetype start = document.indexOf(open);
    const qsizetype end = start < 0 ? -1 : document.indexOf(close, start);
    if (start < 0 || end < 0)
        throw ESEPAException(QStringLiteral("Invalid transaction format"));
    const QByteArray head = document.left(start).toUtf8();
    const QByteArray tail = document.mid(end + close.size()).toUtf8();
    if (head.isEmpty() || tail.isEmpty())
        throw ESEPAException(QStringLiteral("Invalid transaction format"));

    WritePending();
    if (!fBackground->Finish())
        StreamFailed(stream);
    // The target is replaced only by a complete file: the bytes go to a temporary file beside it,
    // which is renamed when everything was written; a failed write leaves no partial file.
    QSaveFile file(fPath);
    if (!file.open(QIODevice::WriteOnly))
        throw ESEPAPredictableException(
            file.errorString() + QStringLiteral("\r\n") +
            QStringLiteral("Bitte überprüfen Sie ihr Zielverzeichnis. Wählen Sie ggf. eines in dem "
                           "Sie Schreibrechte besitzen."));
    bool written = file.write(head) == head.size() && stream.flush() && stream.seek(0);
    // One buffer for every chunk: a fresh one per chunk is fresh memory for the system to map
    // and clear each time, tens of times for a file of a hundred thousand transactions.
    QByteArray chunk(qsizetype(1) << 18, Qt::Uninitialized);
    qint64 read = 0;
    qint64 offset = head.size();
    while (written && (read = stream.read(chunk.data(), chunk.size())) > 0)
    {
        written = file.write(chunk.constData(), read) == read;
        // The disk writes the chunks while the next are copied, not all of them at the commit.
        StartWriteBack(file, offset, read);
        offset += read;
    }
    written =
        written && read == 0 && stream.atEnd() && file.write(tail) == tail.size();
    const QString error = file.errorString();
    if (!written || !CommitWhole(file))
    {
        file.cancelWriting();
        throw ESEPAPredictableException(QStringLiteral("Pfad: ") + fPath + QStringLiteral("\r\n") +
                                        (written ? file.errorString() : error));
    }
    // The transactions are in the file now. Their temporary copy goes at once, while the
    // bookings may still be marked, and not with the writer, after the commit: freeing a copy of
    // tens of megabytes takes the system milliseconds.
    fBackground.reset();
    fTransactionStream.reset();
}
