#pragma once

#include "app/commands/TBaseCommand.h"

// Deletes the open bookings of the current account.
class IClearOpenCommand : public virtual IBaseCommand
{
};
using IClearOpenCommandPtr = std::shared_ptr<IClearOpenCommand>;

class TClearOpenCommand : public TBaseCommand, public IClearOpenCommand
{
public:
    TClearOpenCommand() : TBaseCommand(ctClearOpen) {}
};
