/*
 * Defines one callback type for each of the nine commands, each receiving the shared pointer to
 * that command's interface. Alongside them sits the abstract dialect that hands parsed commands to
 * these callbacks. TCommandExecutor::Connect fills all nine with lambdas that capture the
 * executor, so the executor must outlive every Execute that may call them.
 */
#pragma once

#include "app/commands/TAccountCommand.h"
#include "app/commands/TBalanceCommand.h"
#include "app/commands/TClearHistoryCommand.h"
#include "app/commands/TClearOpenCommand.h"
#include "app/commands/TImportCommand.h"
#include "app/commands/TJustSendCommand.h"
#include "app/commands/TSendCommand.h"
#include "app/commands/TSettingsCommand.h"
#include "app/commands/TWriteCommand.h"

#include <functional>
#include <memory>

using TAccountEvent = std::function<void(const IAccountCommandPtr&)>;
using TBalanceEvent = std::function<void(const IBalanceCommandPtr&)>;
using TClearHistoryEvent = std::function<void(const IClearHistoryCommandPtr&)>;
using TClearOpenEvent = std::function<void(const IClearOpenCommandPtr&)>;
using TImportEvent = std::function<void(const IImportCommandPtr&)>;
using TJustSendEvent = std::function<void(const IJustSendCommandPtr&)>;
using TSendEvent = std::function<void(const ISendCommandPtr&)>;
using TSettingsEvent = std::function<void(const ISettingsCommandPtr&)>;
using TWriteEvent = std::function<void(const IWriteCommandPtr&)>;

// The command dialect of the command line: checks the commands and hands them, one after the
// other, to the handlers the program sets as events. It never touches data itself.
class IHandlerCommandLine
{
public:
    // An implementation is held through IHandlerCommandLinePtr and destroyed through this
    // interface.
    virtual ~IHandlerCommandLine() = default;

    // Runs the commands; true when the program is to end now.
    virtual bool Execute() = 0;

    // One getter per command type returns the handler currently set for it.
    virtual TAccountEvent GetAccountEvent() const = 0;
    virtual TBalanceEvent GetBalanceEvent() const = 0;
    virtual TClearHistoryEvent GetClearHistoryEvent() const = 0;
    virtual TClearOpenEvent GetClearOpenEvent() const = 0;
    virtual TImportEvent GetImportEvent() const = 0;
    virtual TJustSendEvent GetJustSendEvent() const = 0;
    virtual TSendEvent GetSendEvent() const = 0;
    virtual TSettingsEvent GetSettingsEvent() const = 0;
    virtual TWriteEvent GetWriteEvent() const = 0;
    // Each setter replaces the handler of its one command type, so a second Connect overrides the
    // first.
    virtual void SetAccountEvent(const TAccountEvent& pEvent) = 0;
    virtual void SetBalanceEvent(const TBalanceEvent& pEvent) = 0;
    virtual void SetClearHistoryEvent(const TClearHistoryEvent& pEvent) = 0;
    virtual void SetClearOpenEvent(const TClearOpenEvent& pEvent) = 0;
    virtual void SetImportEvent(const TImportEvent& pEvent) = 0;
    virtual void SetJustSendEvent(const TJustSendEvent& pEvent) = 0;
    virtual void SetSendEvent(const TSendEvent& pEvent) = 0;
    virtual void SetSettingsEvent(const TSettingsEvent& pEvent) = 0;
    virtual void SetWriteEvent(const TWriteEvent& pEvent) = 0;
};
using IHandlerCommandLinePtr = std::shared_ptr<IHandlerCommandLine>;
