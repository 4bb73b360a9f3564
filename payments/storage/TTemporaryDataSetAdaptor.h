#pragma once

#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TRecordSet.h"

#include <QString>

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
