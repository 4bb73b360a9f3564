#pragma once

#include "app/commands/TBaseCommand.h"

// Deletes the processed bookings of the current account, templates excepted.
class IClearHistoryCommand : public virtual IBaseCommand
{
};
using IClearHistoryCommandPtr = std::shared_ptr<IClearHistoryCommand>;

class TClearHistoryCommand : public TBaseCommand, public IClearHistoryCommand
{
public:
    TClearHistoryCommand() : TBaseCommand(ctClearHistory) {}
};
