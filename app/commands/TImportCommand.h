/*
 * Holds the parameters of one import command: its source, table, booking type, file category,
 * mandate type and separate-accounts flag. Setting the booking type, mandate type,
 * separate-accounts flag or table also records that switch in fUsedImportSwitches, while setting
 * the source or file category records nothing. The command is complete only when the base check
 * passes and the source is non-empty.
 */
#pragma once

#include "app/commands/TBaseCommand.h"
#include "payments/records/TBookingType.h"

// Imports one source into the current account. The setters of the values that can override
// stored import settings note in UsedImportSwitches that they were given.
class IImportCommand : public virtual IBaseCommand
{
public:
    virtual TBookingType GetBookingType() const = 0;
    virtual TCommandFileCategory GetFileCategory() const = 0;
    virtual TCommandMandateType GetMandateType() const = 0;
    virtual bool GetSeparateAccounts() const = 0;
    virtual QString GetSource() const = 0;
    virtual QString GetTable() const = 0;
    virtual TUsedImportSwitches GetUsedImportSwitches() const = 0;
    virtual void SetBookingType(TBookingType pValue) = 0;
    virtual void SetFileCategory(TCommandFileCategory pValue) = 0;
    virtual void SetMandateType(TCommandMandateType pValue) = 0;
    virtual void SetSeparateAccounts(bool pValue) = 0;
    virtual void SetSource(const QString& pValue) = 0;
    virtual void SetTable(const QString& pValue) = 0;
};
using IImportCommandPtr = std::shared_ptr<IImportCommand>;

class TImportCommand : public TBaseCommand, public IImportCommand
{
public:
    TImportCommand() : TBaseCommand(ctImport) {}

    // A command with an empty source is incomplete, whatever else was set.
    bool IsComplete() const override { return TBaseCommand::IsComplete() && !fSource.isEmpty(); }
    TBookingType GetBookingType() const override { return fBookingType; }
    TCommandFileCategory GetFileCategory() const override { return fFileCategory; }
    TCommandMandateType GetMandateType() const override { return fMandateType; }
    bool GetSeparateAccounts() const override { return fSeparateAccounts; }
    QString GetSource() const override { return fSource; }
    QString GetTable() const override { return fTable; }
    TUsedImportSwitches GetUsedImportSwitches() const override { return fUsedImportSwitches; }
    // Every call records the switch, even when it passes the default value again.
    void SetBookingType(TBookingType pValue) override
    {
        fBookingType = pValue;
        fUsedImportSwitches.Include(uisBookingType);
    }
    // File category and source leave fUsedImportSwitches unchanged, so they are never reported as
    // given.
    void SetFileCategory(TCommandFileCategory pValue) override { fFileCategory = pValue; }
    void SetMandateType(TCommandMandateType pValue) override
    {
        fMandateType = pValue;
        fUsedImportSwitches.Include(uisMandateType);
    }
    void SetSeparateAccounts(bool pValue) override
    {
        fSeparateAccounts = pValue;
        fUsedImportSwitches.Include(uisSeparateAccounts);
    }
    void SetSource(const QString& pValue) override { fSource = pValue; }
    void SetTable(const QString& pValue) override
    {
        fTable = pValue;
        fUsedImportSwitches.Include(uisTable);
    }

private:
    // These defaults stand when no setter ran: transfer bookings, a plain file, multiple mandates
    // and no separate accounts.
    TBookingType fBookingType = btTransfer;
    TCommandFileCategory fFileCategory = fcFile;
    TCommandMandateType fMandateType = mtMulti;
    bool fSeparateAccounts = false;
    QString fSource;
    QString fTable;
    // Only grows; no setter removes a recorded switch.
    TUsedImportSwitches fUsedImportSwitches;
};
