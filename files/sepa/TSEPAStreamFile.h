#pragma once

#include "files/sepa/TSEPAXMLFile.h"
#include "payments/records/TError.h"

#include <QSet>

#include <memory>
#include <optional>

class QTemporaryFile;
class TImportErrors;

class IBACSepaOrder;
class TBookingProcessor;
class TBookingSettings;
class TRecordSet;

// The SEPA writer the export uses: the banking component's message holds one order however many
// bookings the file has. Each booking is loaded into that order, its XML is appended to a
// temporary file, and the file is written once as the component's document cut around its
// transaction, so memory stays flat in the number of bookings.
// The group header and the payment-information block carry the count and control sum of the
// transactions actually written, and the file replaces its target only when it is complete.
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
    void Save() override;

    bool ResolveVars() const;
    void SetResolveVars(bool pResolveVars);
    // Not owned; receives every booking listed invalid with the faults that made it so, under
    // its database id, so that a refusal can say why. May stay unset.
    void SetInvalidFaults(TImportErrors* pFaults) { fInvalidFaults = pFaults; }

    // The purpose code a booking of this type carries: salary and capital-forming payments are
    // told apart from plain transfers only by it. Empty for every other type.
    static QString PurposeCodeOf(TBookingType pType);

private:
    // Writes the booking; returns the faults that keep it out of the file, empty when written.
    TErrors WriteOrder(const IBookingData& pBooking);
    // pTransaction with the agent block the version allows for a counter-party without BIC.
    QString PatchMissingBIC(QString pTransaction) const;
    void AddInvalid(qint64 pId, const std::shared_ptr<IBookingData>& pBooking, TErrors pFaults);
    // Hands the transactions made since the last call to fTransactionStream.
    void WritePending();

    std::unique_ptr<QTemporaryFile> fTransactionStream; // UTF-8 transactions written so far
    QByteArray fPending; // the transactions not yet handed to fTransactionStream
    std::shared_ptr<IBACSepaOrder> fOrderAdaptor;
    QSet<QString> fUsedSingleMandates;
    std::shared_ptr<TBookingSettings> fBkgSettings;
    std::unique_ptr<TBookingProcessor> fBkgProcessor;
    TImportErrors* fInvalidFaults = nullptr;
    // The booking type whose purpose code the reused order holds; none before the first order.
    std::optional<TBookingType> fPurposeCodeType;
};
