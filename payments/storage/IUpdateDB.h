#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema updater as the data module, the settings dialog and the start-up prompt see it.
class IUpdateDB
{
public:
    virtual ~IUpdateDB() = default;

    // Creates an up-to-date empty database "legaro.db" in the folder (created when missing).
    virtual bool CopyDatabaseTemplateTo(const QString& pTargetPath) = 0;
    // Every mandate of the creditor that was never used counts as used once from today.
    virtual bool ConvertFirstMandatesToRecurringMandates(const QString& pCreditorID) = 0;
    // Brings the database on the open connection to the current version and makes sure an own
    // account exists.
    virtual void Execute(const QSqlDatabase& pConnection) = 0;
};
