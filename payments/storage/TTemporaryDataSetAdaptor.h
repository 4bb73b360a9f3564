#pragma once

#include "payments/records/TBookingType.h"
#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TRecordSet.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

class IBookingData;

// An in-memory copy of a bookings query that print and file output rewrite freely: the rows of
// the source with its field names and types, editable, postable and deletable without touching
// the database. It collects the ids of rows a conversion dropped, so that marking and the log
// workbook leave them out.
class TTemporaryDataSetAdaptor : public TRecordSet
{
public:
    // Copies every row of pSource (opened for the copy when closed, and closed again). With
    // pCopyOnlySpecificAmountOfBookings the copy stops at the current account's limit of
    // bookings per file, when it has one. Ids are copied as they are, so InvalidIDList names
    // the real bookings. The adaptor is left closed.
    explicit TTemporaryDataSetAdaptor(TRecordSet& pSource,
                                      bool pCopyOnlySpecificAmountOfBookings = false);

    // A copy of pSource whose account columns "RcptKto", "RcptBLZ", "SendKto" and "SendBLZ" are
    // rewritten to IBAN and BIC (pToSepa) or to national account number and bank code. The
    // caller owns the result.
    static std::unique_ptr<TTemporaryDataSetAdaptor>
    GetConvertedBankData(TRecordSet& pSource, bool pToSepa, bool pCopyOnlySpecificAmountOfBookings);

    // Every row whose accounts are valid for SEPA gets their IBAN and BIC ("0" for an empty
    // value); other rows keep their values.
    void ConvertNational2SEPA();
    // Every row whose accounts are valid for DTA gets their account number and bank code ("0"
    // for an empty value); a row with an account that is not is dropped and its id listed in
    // InvalidIDList.
    void ConvertSEPA2National();

    // A raw-input booking from the current row of pDataSet (an open bookings row): the other
    // party from EmpfaengerKtoNr, EmpfaengerBLZ and EmpfaengerName, the purpose lines Vwz1 up to
    // the option AnzVwz, the type from Zahlungsschluessel and Lastschrift, the amount, date and
    // end-to-end id; with pSearchMandate a debit gets the stored mandate of its
    // SEPAMandateReference (the one the open-bookings statement joined to the row when it
    // carries it, else the mandate store's). Raises EConvertError "Unknown Transaction Key" for a
    // key it does not know.
    // pDate, when given, is the row's Datum as the caller already read it.
    static std::shared_ptr<IBookingData> GetBookingFromDataset(const TRecordSet& pDataSet,
                                                               bool pSearchMandate,
                                                               const QDateTime* pDate = nullptr);

    // The values of one row that GetBookingFromDataset reads, taken on the thread that owns the
    // database, so that the booking can be made on another.
    struct TBookingRow
    {
        static constexpr int cColumns = 30;
        // The text of a column: the other party, key, mandate reference, end-to-end id, the
        // joined mandate's texts (read only for a row with a mandate reference) and the purpose
        // lines.
        QString Text(int pColumn) const;
        // The row's Datum: Date when it was read on taking the row, else made of its stored text
        // on the thread that asks, so that the thread owning the database only copies the bytes.
        QDateTime DateTime() const;

        // A text cell's bytes as the database holds them, at Starts[column] in Bytes, Sizes
        // [column] long; made into a text by whoever reads it. Sizes[column] -1: the text is in
        // Texts[column].
        QByteArray Bytes;
        std::array<qsizetype, cColumns> Starts{};
        std::array<qsizetype, cColumns> Sizes{};
        std::array<QString, cColumns> Texts;
        qint64 Debit = 0;
        qint64 Amount = 0;
        qint64 MandatesShared = 0;
        QVariant Multi;
        // Datum as read when DateRead, else its text's bytes at DateStart in Bytes, DateSize long.
        QDateTime Date;
        bool DateRead = true;
        qsizetype DateStart = 0;
        qsizetype DateSize = 0;
        // The set joins each row's stored mandate.
        bool JoinsMandate = false;
        // The option AnzVwz when the row was read.
        int PurposeLines = 0;
    };
    // The current row's Datum of pSet, as pSet.AsDateTime reads it. A walk reads it for every
    // row, and a run holds few dates: the stored texts of the last ones are kept with their
    // values, so a row whose text is one of them is neither decoded nor parsed.
    static QDateTime RowDateTime(const TRecordSet& pSet);
    // True when rows of pSet can be taken as TBookingRow: it has every column
    // GetBookingFromDataset reads (the joined mandate's all or none) and no more purpose lines
    // are wanted than the table has.
    static bool CanTakeBookingRows(const TRecordSet& pSet);
    // The current row of pSet into pRow, whose storage is reused; pDate, when given, is the row's
    // Datum as the caller already read it. Only for a set CanTakeBookingRows accepts. The rows
    // take as many purpose lines as the option AnzVwz asks for: pPurposeLines, where the caller
    // read it (a thread other than the options' own must), else read here.
    static void TakeBookingRow(const TRecordSet& pSet, TBookingRow& pRow,
                               const QDateTime* pDate = nullptr, int pPurposeLines = -1);
    // The booking GetBookingFromDataset makes of the row pRow was taken from; it reads only
    // pRow and process-wide objects readied by PrepareBuildingOnWorkers, so any thread may call
    // it, except for a debit whose mandate the row does not carry: that needs the mandate store,
    // which only the thread that owns the database may ask (pMayAskStore); without it the
    // result is null.
    static std::shared_ptr<IBookingData> GetBookingFromRow(const TBookingRow& pRow,
                                                           bool pSearchMandate, bool pMayAskStore);
    // On the thread that owns the database, before bookings are made from rows on others; false
    // when they cannot be (see TConcurrentBuilding::Prepare).
    static bool PrepareBuildingOnWorkers();
    // The columns of the bookings table GetBookingFromDataset reads from a row, the purpose lines
    // up to the option AnzVwz: a statement whose rows are only made into bookings needs no other.
    static QStringList BookingColumns();
    // The booking type of a payment key and debit flag as GetBookingFromDataset reads them.
    static TBookingType BookingTypeOf(const QString& pKey, bool pDebit);
    // True when a row of pDataSet has one of pTypes, by its payment key; false for an empty
    // dataset. The current row and the open state are kept.
    static bool ContainsTransactionType(TRecordSet& pDataSet, const QSet<TBookingType>& pTypes);

    const QString& RecipientAccountField() const { return fRecipientAccountField; }
    void SetRecipientAccountField(const QString& pName) { fRecipientAccountField = pName; }
    const QString& RecipientBankField() const { return fRecipientBankField; }
    void SetRecipientBankField(const QString& pName) { fRecipientBankField = pName; }
    const QString& OwnAccountField() const { return fOwnAccountField; }
    void SetOwnAccountField(const QString& pName) { fOwnAccountField = pName; }
    const QString& OwnBankField() const { return fOwnBankField; }
    void SetOwnBankField(const QString& pName) { fOwnBankField = pName; }

    // Sets pFieldName in every row to the bank name the banking bridge knows for the value of
    // pBICField; the adaptor is closed afterwards.
    void FillBankNameField(const QString& pFieldName, const QString& pBICField);

    TDatasetIDList& InvalidIDList() { return fInvalidIDList; }

private:
    void CopyFrom(TRecordSet& pSource, bool pCopyOnlySpecificAmountOfBookings);

    TRecordSet& fSource;
    QString fRecipientAccountField;
    QString fRecipientBankField;
    QString fOwnAccountField;
    QString fOwnBankField;
    TDatasetIDList fInvalidIDList;
};
