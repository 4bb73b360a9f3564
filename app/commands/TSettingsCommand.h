/*
 * Declares the settings command, which holds nothing but the command type ctSettings its
 * constructor passes on.
 */
#pragma once

#include "app/commands/TBaseCommand.h"

// Opens the settings dialog.
class ISettingsCommand : public virtual IBaseCommand
{
};
using ISettingsCommandPtr = std::shared_ptr<ISettingsCommand>;

class TSettingsCommand : public TBaseCommand, public ISettingsCommand
{
public:
    TSettingsCommand() : TBaseCommand(ctSettings) {}
};
