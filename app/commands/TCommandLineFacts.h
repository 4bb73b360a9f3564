#pragma once

#include <QString>

#include <functional>

// What the command dialect's checks need to know of the program's data: whether an own account of
// a name exists, and the current account's IBAN setting and export file names. The program
// answers from the database; tests may answer themselves.
struct TCommandLineFacts
{
    std::function<bool(const QString& pAccountName)> AccountExists;
    std::function<bool()> CurrentAccountConvertsToIBAN;
    std::function<QString()> ExportFileName;
    std::function<QString()> ExportFileNameDTA;

    // The answers of the database through the current account and the storage layer.
    static TCommandLineFacts FromDatabase();
};
