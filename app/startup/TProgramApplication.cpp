/*
 * Catches exceptions that escape event dispatch. The first database error is reported once and
 * ends the program; any other error goes to the crash handler. A process-wide flag remembers that
 * a database error was seen.
 */
#include "app/startup/TProgramApplication.h"

#include "core/crash/TCrashHandler.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/storage/EDatabaseError.h"

#include <QTimer>

#include <atomic>

namespace
{
// An atomic flag, since exceptions may be handled from more than one thread.
std::atomic_bool& DatabaseErrorSeen()
{
    static std::atomic_bool seen{false};
    return seen;
}
} // namespace

TProgramApplication::TProgramApplication(int& pArgc, char** pArgv) : QApplication(pArgc, pArgv)
{
}

bool TProgramApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    try
    {
        return QApplication::notify(pReceiver, pEvent);
    }
    catch (const std::exception& e)
    {
        if (!HandleEscapedException(e))
            TApplicationHelper::Terminate();
    }
    catch (...)
    {
        // Unknown exceptions are wrapped so they take the same path as standard ones.
        const std::runtime_error unknown("unknown exception");
        if (!HandleEscapedException(unknown))
            TApplicationHelper::Terminate();
    }
    // Reached only when the exception was handled; the event counts as not delivered.
    return false;
}

bool TProgramApplication::IsDatabaseError(const std::exception& pException)
{
    return dynamic_cast<const EDatabaseError*>(&pException) != nullptr;
}

bool TProgramApplication::TakeDatabaseError(const std::exception& pException)
{
    // Before any database error, other exceptions are left to the caller's own handling.
    if (!DatabaseErrorSeen() && !IsDatabaseError(pException))
        return false;
    return HandleEscapedException(pException);
}

bool TProgramApplication::HandleEscapedException(const std::exception& pException)
{
    // Once a database error was seen, every later exception is swallowed.
    if (DatabaseErrorSeen())
        return true;
    if (IsDatabaseError(pException))
    {
        DatabaseErrorSeen() = true;
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TMainForm.UnhandledExceptionNotify: "), pException);
        // Shown once the handler that failed has unwound, as the next idle moment would.
        QTimer::singleShot(0, qApp, [] { NotifyDatabaseError(); });
        return true;
    }
    return TCrashHandler::HandleException(&pException, QStringLiteral("event dispatch"));
}

void TProgramApplication::NotifyDatabaseError()
{
    TDialog::ShowError(QStringLiteral("Datenbankfehler"),
                       QStringLiteral("Es ist ein Fehler beim Zugriff auf die Datenbank "
                                      "aufgetreten.\nMöglicherweise ist das Laufwerk nicht "
                                      "verfügbar, auf dem die Datenbank gespeichert ist.\n"
                                      "Remitra wird beendet."),
                       dtError, TQuorDialogButtons{dbClose}, drClose);
    TApplicationHelper::Terminate();
}

void TProgramApplication::ResetDatabaseError()
{
    DatabaseErrorSeen() = false;
}
