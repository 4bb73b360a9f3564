#pragma once

#include "app/commands/TCommandTypes.h"

#include <QString>

#include <memory>

// One parsed command of the command dialect. The dialect builds it and sets its values; a handler
// of the program runs it. Complete means that the handler has everything it needs.
class IBaseCommand
{
public:
    virtual ~IBaseCommand() = default;

    virtual TCommandType GetCommand() const = 0;
    // The dialect's name of the command ("account" .. "write"); raises EInvalidCast for ctInvalid.
    virtual QString GetCommandName() const = 0;
    virtual bool IsComplete() const = 0;
    virtual void SetCommand(TCommandType pCommand) = 0;
};
using IBaseCommandPtr = std::shared_ptr<IBaseCommand>;

class TBaseCommand : public virtual IBaseCommand
{
public:
    TCommandType GetCommand() const override { return fCommand; }
    QString GetCommandName() const override;
    bool IsComplete() const override { return fCommand != ctInvalid; }
    void SetCommand(TCommandType pCommand) override { fCommand = pCommand; }

    static QString CommandName(TCommandType pCommand);

protected:
    explicit TBaseCommand(TCommandType pCommand = ctInvalid) : fCommand(pCommand) {}

private:
    TCommandType fCommand;
};
