#pragma once

#include "core/rtl/Currency.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TError.h"
#include "payments/records/TSEPAStandard.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class IBACAccount1;
class IBACSepaOrder;
class IBookingData;
class ISettingsAccountData;
class TBookingProcessor;
class TBookingSettings;

// What a streamed SEPA file needs of one booking that depends on the booking alone: the check by
// the booking processor, the faults that keep it out of a file, and its transaction's XML. The
// file (TSEPAStreamFile) takes the results in row order and keeps what depends on the run: the
// mandates used once, the counts and the bytes. A renderer holds an order of its own, so renderers
// on several threads run beside each other, one per thread.
class TSEPAOrderRenderer
{
public:
    // The order of a booking as far as the booking decides it.
    struct TOrder
    {
        // Faults that keep the booking out of the file whatever the file holds already.
        TErrors Refused;
        // A mandate that may be collected once per file, and its reference.
        bool SingleMandate = false;
        QString MandateReference;
        // The transaction element, its amount as the order took it and the counter-party IBAN in
        // Windows-1252; only when nothing refused the booking and rendering worked.
        QByteArray Bytes;
        Currency Amount;
        QByteArray Iban;
        // What rendering raised; raised when the file takes the order, as rendering happens there
        // in a run on one thread.
        std::exception_ptr Failure;
    };
    // A booking made of a row: the processor's result and the order.
    struct TBooking
    {
        // The booking as made of the row, only where the processor gave no output to report.
        // Results are kept until the file takes them, long after they were made: a booking
        // freed only then costs more than one freed while it is fresh.
        std::shared_ptr<IBookingData> Raw;
        std::shared_ptr<IBookingData> Output;
        // The processor refused the booking (no output or faults); Faults are its faults.
        bool Invalid = false;
        TErrors Faults;
        TOrder Order;
    };

    // Renders into pOrder, an order of a message with pFormat, for pAccount's files of
    // pTransactionType; pSettings is the processor's, read only.
    TSEPAOrderRenderer(std::shared_ptr<ISettingsAccountData> pAccount,
                       TBookingType pTransactionType, TSEPAStandard pFormat,
                       std::shared_ptr<IBACSepaOrder> pOrder,
                       std::shared_ptr<TBookingSettings> pSettings);
    ~TSEPAOrderRenderer();
    TSEPAOrderRenderer(const TSEPAOrderRenderer&) = delete;
    TSEPAOrderRenderer& operator=(const TSEPAOrderRenderer&) = delete;

    // A renderer with a message of its own, as a file of pAccount for pTransactionType would
    // make it; null when the account's pain version is not one its bank takes (the file reports
    // that itself).
    static std::unique_ptr<TSEPAOrderRenderer>
    Create(const std::shared_ptr<ISettingsAccountData>& pAccount, TBookingType pTransactionType,
           bool pResolveVars);
    // The processor's settings for the files of pAccount.
    static std::shared_ptr<TBookingSettings>
    NewBookingSettings(const ISettingsAccountData& pAccount, bool pResolveVars);

    // pRaw through the booking processor and, when it passes, its order. With pUsedSingleMandates
    // a mandate listed there refuses the booking before it is rendered; without, the file checks
    // that when it takes the order.
    TBooking Render(const std::shared_ptr<IBookingData>& pRaw,
                    const QSet<QString>* pUsedSingleMandates = nullptr);
    TOrder RenderOrder(const IBookingData& pBooking,
                       const QSet<QString>* pUsedSingleMandates = nullptr);

    const std::shared_ptr<IBACSepaOrder>& Order() const { return fOrder; }

private:
    bool IsDebit() const { return fTransactionType == btDebit; }
    // pTransaction with the agent block the version allows for a counter-party without BIC.
    QString PatchMissingBIC(QString pTransaction) const;

    std::shared_ptr<ISettingsAccountData> fAccount;
    TBookingType fTransactionType;
    TSEPAStandard fFormat;
    std::shared_ptr<IBACSepaOrder> fOrder;
    std::shared_ptr<IBACAccount1> fToAccount;
    std::shared_ptr<TBookingSettings> fSettings;
    std::unique_ptr<TBookingProcessor> fProcessor;
    // The booking type whose purpose code the reused order holds; none before the first order.
    std::optional<TBookingType> fPurposeCodeType;
};
