#pragma once

#include <memory>

// The calls the data module makes into the main window while it connects: hiding the splash
// screen, asking for a database file when none is found, running the manual restore, and ending
// the program. The program installs its main window's implementation (TDatamodHost::Install);
// without one the silent default answers: nothing to hide, no file found, no restore, and the
// end is only noted.
class IDatamodHost
{
public:
    virtual ~IDatamodHost() = default;

    virtual void HideSplash() = 0;
    // Looks for or creates a database file and may change the database folder; true means
    // "try to connect again".
    virtual bool PromptForDBOnStartup() = 0;
    // Lets the user choose a copy and restores it (TDatamod::RestoreDatabase).
    virtual void RestoreAccessDB() = 0;
    virtual bool IsTerminating() const = 0;
    // Whether the main window is on screen, so that a message about the open bookings makes
    // sense to the user.
    virtual bool IsMainFormVisible() const { return false; }
    // The program has to end without showing its main window.
    virtual void Terminate() = 0;
};

// The installed main-window calls, or the silent default.
class TDatamodHost
{
public:
    TDatamodHost() = delete;

    static std::shared_ptr<IDatamodHost> Get();
    static void Install(std::shared_ptr<IDatamodHost> pHost);
    // Back to the silent default, whose terminate flag starts cleared.
    static void Reset();
};
