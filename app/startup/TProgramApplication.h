#pragma once

#include <QApplication>

#include <exception>

// The program's application object. An exception that escapes an event handler or slot ends
// here instead of in main: the first database error tells the user that the database is gone
// and ends the program in order; any other error goes to the crash handler, whose answer decides
// whether the program goes on. After a database error every later error is swallowed, as the
// program is already on its way out.
class TProgramApplication : public QApplication
{
    Q_OBJECT

public:
    TProgramApplication(int& pArgc, char** pArgv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    // What happens with an escaped exception; false when the program is to end now.
    static bool HandleEscapedException(const std::exception& pException);
    // Whether the exception says that the database cannot be reached or written.
    static bool IsDatabaseError(const std::exception& pException);
    // For the window's own boundaries (actions, menus, the editor's handlers), which show what
    // their work raised and go on: a database error goes the way of an escaped one instead, as
    // the window's state and the database may no longer agree. True when the exception was
    // taken so: a database error, or any error after one.
    static bool TakeDatabaseError(const std::exception& pException);
    // The message after a database error; the program then ends.
    static void NotifyDatabaseError();
    // Forgets an earlier database error (tests).
    static void ResetDatabaseError();
};
