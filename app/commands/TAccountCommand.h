#pragma once

#include "app/commands/TBaseCommand.h"

// Makes the named own account the current one for the commands after it.
class IAccountCommand : public virtual IBaseCommand
{
public:
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& pName) = 0;
};
using IAccountCommandPtr = std::shared_ptr<IAccountCommand>;

class TAccountCommand : public TBaseCommand, public IAccountCommand
{
public:
    TAccountCommand() : TBaseCommand(ctAccount) {}

    bool IsComplete() const override { return TBaseCommand::IsComplete() && !fName.isEmpty(); }
    QString GetName() const override { return fName; }
    void SetName(const QString& pName) override { fName = pName; }

private:
    QString fName;
};
