#pragma once

#include "core/rtl/DateTime.h"
#include "files/sepa/TSEPAOrderRenderer.h"
#include "files/sepa/TSEPAXMLFile.h"
#include "payments/records/TError.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include <QByteArrayList>
#include <QSet>

#include <memory>
#include <vector>

class QSaveFile;
class QTemporaryFile;
class TBackgroundWriter;
class TImportErrors;

class TBookingSettings;
class TRecordSet;

// The SEPA writer the export uses: the banking component's message holds one order however many
// bookings the file has. Each booking is loaded into that order, its XML is appended to a
// temporary file, and the file is written once as the component's document cut around its
// transaction, so memory stays flat in the number of bookings.
// The group header and the payment-information block carry the count and control sum of the
// transactions actually written, and the file replaces its target only when it is complete.
// Bookings keep their own dates: the file holds one payment-information block per execution
// date, earliest first, each with its own count and sum. A version whose messages take one block
// only gets one file per date instead (SetBlockPaths).
class TSEPAStreamFile : public TSEPAXMLFile
{
public:
    TSEPAStreamFile(std::shared_ptr<ISettingsAccountData> pAccount, int pRowCount);
    ~TSEPAStreamFile() override;

    void Start() override;
    void NextOrder(const IBookingData& pBooking) override;
    // The booking of the current row of an open-bookings dataset, checked by the booking
    // processor first: a booking with faults is listed invalid under pId. pDate, when given, is
    // the row's Datum as the caller already read it.
    void NextRow(const TRecordSet& pRow, qint64 pId, const QDateTime* pDate = nullptr);
    // The booking of a row made elsewhere, by a renderer of this file's kind (NewRenderer), as
    // NextRow would take it: the file's own state (mandates used once, counts, bytes) is applied
    // here, in the order the rows are taken.
    void TakeBooking(const TSEPAOrderRenderer::TBooking& pBooking, qint64 pId);
    // The booking of a row read earlier (TTemporaryDataSetAdaptor::TakeBookingRow), made here; for
    // a row that needs the mandate store, which only this thread may ask.
    void TakeRow(const TTemporaryDataSetAdaptor::TBookingRow& pRow, qint64 pId);
    // A renderer that makes the bookings of this file's kind as NextRow does, for another thread;
    // null when none can be made (the file reports why when it starts). Valid before Start.
    std::unique_ptr<TSEPAOrderRenderer> NewRenderer() const;
    void Finish() override;
    void Save() override;

    // The execution dates of the blocks written, earliest first, as the bank takes them: a
    // transfer "at once" counts as today.
    QList<QDate> BlockDates() const;

    // A payment-information block: its date as the bank takes it, count and sum, and, where a
    // block is a file of its own (OneBlockPerMessage), the ids of its bookings in the order
    // written.
    struct TBlock
    {
        QDate Date;
        int Count = 0;
        Currency Sum;
        QList<qint64> Ids;
    };
    // The blocks written, earliest first.
    std::vector<TBlock> Blocks() const;
    // Whether a message of pFormat holds one payment-information block at most: the schemas of
    // the first versions allow no second one, so a bank refuses such a file whole.
    static bool TakesOneBlock(TSEPAStandard pFormat)
    {
        return pFormat == ss001X02 || pFormat == ss008X01;
    }
    // The format of this file takes one block (valid after Start): bookings of several dates
    // need one file each, named by SetBlockPaths.
    bool OneBlockPerMessage() const { return TakesOneBlock(fFormat); }
    // Where the blocks go, earliest first, when the format takes one block and there are
    // several; Save writes each block as a complete message of its own to its path, and never
    // writes Path then. Save refuses several blocks of such a format without a path for each.
    void SetBlockPaths(const QStringList& pPaths) { fBlockPaths = pPaths; }

    bool ResolveVars() const;
    void SetResolveVars(bool pResolveVars);
    // Not owned; receives every booking listed invalid with the faults that made it so, under
    // its database id, so that a refusal can say why. May stay unset.
    void SetInvalidFaults(TImportErrors* pFaults) { fInvalidFaults = pFaults; }

    // The purpose code a booking of this type carries: salary and capital-forming payments are
    // told apart from plain transfers only by it. Empty for every other type.
    static QString PurposeCodeOf(TBookingType pType);
    // The message of a file that could not be written: its path and the system's reason for
    // pErrno in German.
    static QString WriteFailureMessage(const QString& pPath, int pErrno);
    // errno after a failed write; ENOSPC when the write was only cut short, which on a regular
    // file means a full disk or a file-size limit.
    static int WriteErrno();

private:
    // Takes a booking made by fRenderer (pOwn) or by another renderer.
    void Take(const TSEPAOrderRenderer::TBooking& pBooking, qint64 pId, bool pOwn);
    // Writes the order into the block of pDate (the booking's execution date); returns the
    // faults that keep it out of the file, empty when written.
    TErrors TakeOrder(const TSEPAOrderRenderer::TOrder& pOrder, bool pOwn, TDateTime pDate,
                      qint64 pId);
    // The block of the bookings with execution date pDate, made when it is the first.
    int BlockOf(TDateTime pDate);
    // Writes the message of pHead, the blocks at positions pFrom to pTo (exclusive) of pOrder with
    // their heads and ends, and pTail to pPath, complete or not at all; raises
    // ESEPAPredictableException naming pPath when that fails.
    void WriteMessage(const QString& pPath, const QByteArray& pHead, std::size_t pFrom,
                      std::size_t pTo, const std::vector<int>& pOrder,
                      const std::vector<QByteArray>& pBlockHeads,
                      const std::vector<QByteArray>& pBlockTails, const QByteArray& pTail,
                      QByteArray& pChunk, QByteArray& pGathered);
    // Drops the temporary copy of the transactions once they are in their files.
    void ReleaseStream();
    // Writes the runs of pBlock in the temporary file to pFile, in their order, from pWritten on;
    // pChunk holds what is read of the temporary file, pGathered what is written, both of one
    // size. False when that fails.
    bool CopyRuns(QTemporaryFile& pStream, QSaveFile& pFile, int pBlock, QByteArray& pChunk,
                  QByteArray& pGathered, qint64& pWritten) const;
    void AddInvalid(qint64 pId, const std::shared_ptr<IBookingData>& pBooking, TErrors pFaults);
    // The temporary file of the transactions; raises ESEPAException before Start and after Save.
    QTemporaryFile& Stream() const;
    // Hands the transactions made since the last call to the thread that writes them to
    // fTransactionStream.
    void WritePending();
    // Raises the failure of a write to pStream, once the writing thread has ended.
    [[noreturn]] void StreamFailed(QTemporaryFile& pStream);

    std::unique_ptr<QTemporaryFile> fTransactionStream; // UTF-8 transactions written so far
    // Writes to fTransactionStream beside this thread; goes before the stream does.
    std::unique_ptr<TBackgroundWriter> fBackground;
    // Consecutive transactions of one block in the temporary file: as many as the dates of the
    // bookings alternate, one for a file of one date.
    struct TRun
    {
        int Block = 0;
        qint64 Bytes = 0;
    };
    std::vector<TBlock> fBlocks;
    QStringList fBlockPaths;
    std::vector<TRun> fRuns;
    // The day the file is written, taken with its first transfer: "at once" is one block even when
    // the writing runs past midnight, and the clock is not asked once per order.
    QDate fToday;
    // The transactions not yet handed to the writing thread, joined.
    QByteArray fPending;
    QSet<QString> fUsedSingleMandates;
    std::shared_ptr<TBookingSettings> fBkgSettings;
    // Renders into the order of fSEPAMessage.
    std::unique_ptr<TSEPAOrderRenderer> fRenderer;
    TImportErrors* fInvalidFaults = nullptr;
    // The last booking written. The document is completed with its one order holding the last
    // booking fRenderer rendered, and cut around it; when another renderer made the last one, it
    // is rendered here again first, so the document is the one a run on one thread makes.
    std::shared_ptr<IBookingData> fLastWritten;
    bool fLastWrittenIsRendered = true;
};
