#pragma once

#include "app/commands/TBaseCommand.h"
#include "payments/records/TBookingType.h"

// Sends the open bookings of one type online, as SEPA orders or as a DTA file.
class ISendCommand : public virtual IBaseCommand
{
public:
    virtual TBookingType GetBookingType() const = 0;
    virtual TCommandFileCategory GetFileCategory() const = 0;
    virtual QString GetPmtInfId() const = 0;
    virtual bool GetTransactionLog() const = 0;
    virtual void SetBookingType(TBookingType pValue) = 0;
    // Only fcDTA and fcSEPA; raises EInvalidCast for the others.
    virtual void SetFileCategory(TCommandFileCategory pValue) = 0;
    virtual void SetPmtInfId(const QString& pValue) = 0;
    virtual void SetTransactionLog(bool pValue) = 0;
};
using ISendCommandPtr = std::shared_ptr<ISendCommand>;

// The file categories a send or write command accepts; raises EInvalidCast for the others.
TCommandFileCategory CheckedOutputCategory(TCommandFileCategory pValue);

class TSendCommand : public TBaseCommand, public ISendCommand
{
public:
    TSendCommand() : TBaseCommand(ctSend) {}

    TBookingType GetBookingType() const override { return fBookingType; }
    TCommandFileCategory GetFileCategory() const override { return fFileCategory; }
    QString GetPmtInfId() const override { return fPmtInfId; }
    bool GetTransactionLog() const override { return fTransactionLog; }
    void SetBookingType(TBookingType pValue) override { fBookingType = pValue; }
    void SetFileCategory(TCommandFileCategory pValue) override
    {
        fFileCategory = CheckedOutputCategory(pValue);
    }
    void SetPmtInfId(const QString& pValue) override { fPmtInfId = pValue; }
    void SetTransactionLog(bool pValue) override { fTransactionLog = pValue; }

private:
    TBookingType fBookingType = btTransfer;
    TCommandFileCategory fFileCategory = fcSEPA;
    QString fPmtInfId;
    bool fTransactionLog = false;
};
