#pragma once

#include "app/commands/TBaseCommand.h"

// Asks the bank for the current account's balance.
class IBalanceCommand : public virtual IBaseCommand
{
};
using IBalanceCommandPtr = std::shared_ptr<IBalanceCommand>;

class TBalanceCommand : public TBaseCommand, public IBalanceCommand
{
public:
    TBalanceCommand() : TBaseCommand(ctBalance) {}
};
