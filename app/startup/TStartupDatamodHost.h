#pragma once

#include "payments/storage/IDatamodHost.h"

// The start-up's answers to the data module while it connects: looking for the database
// elsewhere, or creating a new one in the per-user data folder, with the user asked (through the
// dialog service) where the Part of the program that asks is the main window's.
class TStartupDatamodHost : public IDatamodHost
{
public:
    void HideSplash() override;
    bool PromptForDBOnStartup() override;
    void RestoreAccessDB() override;
    bool IsTerminating() const override;
    void Terminate() override;
};
