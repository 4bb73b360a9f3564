/*
 * Declares the write command interface and its plain implementation, which only holds what a write
 * needs. Setting the category goes through CheckedOutputCategory, so fFileCategory only ever holds
 * fcDTA or fcSEPA. By default a command writes SEPA transfers for the current account without a
 * transaction log. A command counts as complete only once a destination is set, in addition to
 * what the base command requires.
 */
#pragma once

#include "app/commands/TSendCommand.h"

// Writes the open bookings of one type to a SEPA or DTA file, for the current account or, with
// AllAccounts, one file per account.
class IWriteCommand : public virtual IBaseCommand
{
public:
    virtual TBookingType GetBookingType() const = 0;
    virtual QString GetDestination() const = 0;
    virtual TCommandFileCategory GetFileCategory() const = 0;
    virtual QString GetPmtInfId() const = 0;
    virtual bool GetTransactionLog() const = 0;
    virtual bool GetAllAccounts() const = 0;
    virtual void SetBookingType(TBookingType pValue) = 0;
    virtual void SetDestination(const QString& pValue) = 0;
    // Only fcDTA and fcSEPA; raises EInvalidCast for the others.
    virtual void SetFileCategory(TCommandFileCategory pValue) = 0;
    virtual void SetPmtInfId(const QString& pValue) = 0;
    virtual void SetTransactionLog(bool pValue) = 0;
    virtual void SetAllAccounts(bool pValue) = 0;
};
using IWriteCommandPtr = std::shared_ptr<IWriteCommand>;

class TWriteCommand : public TBaseCommand, public IWriteCommand
{
public:
    TWriteCommand() : TBaseCommand(ctWrite) {}

    // An empty destination keeps the command incomplete, whatever the base check says.
    bool IsComplete() const override
    {
        return TBaseCommand::IsComplete() && !fDestination.isEmpty();
    }
    TBookingType GetBookingType() const override { return fBookingType; }
    QString GetDestination() const override { return fDestination; }
    TCommandFileCategory GetFileCategory() const override { return fFileCategory; }
    QString GetPmtInfId() const override { return fPmtInfId; }
    bool GetTransactionLog() const override { return fTransactionLog; }
    bool GetAllAccounts() const override { return fAllAccounts; }
    void SetBookingType(TBookingType pValue) override { fBookingType = pValue; }
    void SetDestination(const QString& pValue) override { fDestination = pValue; }
    // An unsupported category throws before the assignment, so the previous category stays.
    void SetFileCategory(TCommandFileCategory pValue) override
    {
        fFileCategory = CheckedOutputCategory(pValue);
    }
    void SetPmtInfId(const QString& pValue) override { fPmtInfId = pValue; }
    void SetTransactionLog(bool pValue) override { fTransactionLog = pValue; }
    void SetAllAccounts(bool pValue) override { fAllAccounts = pValue; }

private:
    TBookingType fBookingType = btTransfer;
    QString fDestination;
    TCommandFileCategory fFileCategory = fcSEPA;
    QString fPmtInfId;
    bool fTransactionLog = false;
    // False writes only the current account; true gives one file per account.
    bool fAllAccounts = false;
};
