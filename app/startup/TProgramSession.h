#pragma once

#include <QString>

#include <memory>

class IMainWindow;
class TCommandExecutor;
class TDatamodBookings;

// The program's life between start-up and end, apart from any window: the start counter with the
// database compaction, the database connection, the repair switches "CorrectExecutionDates" and
// "RemoveDuplicateMandates", the command line of a silent run, and on the way out the disconnection
// with its backup and the release of the database singletons in reverse order. A main window, when
// there is one, works on the session's datasets and command handlers.
class TProgramSession
{
public:
    TProgramSession();
    ~TProgramSession();
    TProgramSession(const TProgramSession&) = delete;
    TProgramSession& operator=(const TProgramSession&) = delete;

    // The construction steps; false when the program is to end (database refused, a repair
    // switch, or a command line that was handled).
    bool Start();
    // Runs the command line (both dialects); true when the program is to end now.
    bool HandleCommandLine();

    // The question before the main window closes; true when it may close.
    static bool ConfirmClose(bool pEditorEmpty, bool pEditorHasFaults);
    // Closes the connection and writes the automatic backup; run when the main window closes.
    void DisconnectDatabase();

    bool IsConnected() const;
    TDatamodBookings& Bookings();
    TCommandExecutor& Executor();

    // Counts the start and compacts the database file after more than 25 starts; the counter is
    // reset on success and capped at 100 on failure.
    static void CountStartAndCompact();
    // Open bookings and mandates with dates before 1900 get today's date, except an execution
    // date that could not be read. The number of open bookings left with such a date.
    static int CorrectExecutionDates();
    // Warns when the current creditor has several mandates with one reference. With a window
    // (pWindow not null) the user may open the mandate administration or start the cleaner from
    // the warning; a silent run only warns.
    static void WarnOnMandateRefDuplicates(IMainWindow* pWindow);

    // The former program options that the schema update moves into the database.
    static void PassFormerOptionsToUpdater();

private:
    bool ConnectToDatabase();
    void ReleaseDatabase();

    std::unique_ptr<TDatamodBookings> fBookings;
    std::unique_ptr<TCommandExecutor> fExecutor;
    bool fConnected = false;
};
