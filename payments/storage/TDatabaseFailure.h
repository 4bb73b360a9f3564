#pragma once

#include <QString>

#include <exception>

// What a user is told when the database could not be written because its disk is full or
// another program holds it: what happened and what to do, in German. The statement, the class
// and the driver's words are for the log only, never for a window.
namespace TDatabaseFailure
{
enum TKind : quint8
{
    dfOther,
    dfDiskFull,
    dfLocked
};

// The kind of failure by the driver's words, also when a layer above has wrapped them.
TKind KindOf(const std::exception& pError);
// The text for a full disk or a held database, pResult saying what became of the work ("Aus
// dieser Datei wurde nichts importiert."); empty for any other failure.
QString UserText(TKind pKind, const QString& pResult);
} // namespace TDatabaseFailure
