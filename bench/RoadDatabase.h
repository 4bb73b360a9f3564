#pragma once

// The database as a user's comes to be: the seeded accounts and options, and the transfers of
// RoadTransfers imported into the current account "Verein" by the program itself, from their CSV.

#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"

#include "bench/BenchProgram.h"
#include "bench/RoadTransfers.h"

#include <QDate>

class TRoadDatabase
{
public:
    // pName: the folder below the bench program's HOME; pRows: the transfers of the CSV.
    TRoadDatabase(const QString& pName, int pRows)
        : fDatabase(BenchProgramHome() + u'/' + pName),
          fRows(RoadTransfers(*TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE)),
                              pRows,
                              // Within the 15 days a bank takes orders ahead, over holidays too,
                              // and from the second working day on, which the bank takes after
                              // the day's deadline for orders as well: a run in the afternoon
                              // writes the same bookings as one in the morning.
                              {WorkingDaysAhead(2), WorkingDaysAhead(3), WorkingDaysAhead(4),
                               WorkingDaysAhead(5)}))
    {
        // The index of open bookings by name is the one the program under test makes at its start,
        // so that a program of another version measured through REMITRA_BENCH_PROGRAM runs with
        // its own.
        fDatabase.Execute(QStringLiteral("DROP INDEX IF EXISTS \"Buchungen_OpenByName\""));
        fDatabase.WriteOptions();
        WriteRoadCSV(CSV(), fRows);
    }

    TSeededDatabase& Database() { return fDatabase; }
    const QList<TRoadTransfer>& Rows() const { return fRows; }
    QString CSV() const { return fDatabase.Folder() + QStringLiteral("/ueberweisungen.csv"); }
    QString Errors() const { return fDatabase.Folder() + QStringLiteral("/stderr.txt"); }

    // The program's import of the CSV. Faulty rows are stored as faulty bookings, and the exit
    // code tells of them: Stored() tells whether the import worked.
    TMeasuredRun Import()
    {
        return RunMeasured({"/nogui", "/command", "import", "/file", CSV()}, Errors());
    }
    int Stored() const { return fDatabase.OpenCount(QStringLiteral("Verein")); }

    // The program's write of every valid open booking into pTarget, marking them.
    TMeasuredRun Write(const QString& pTarget)
    {
        QFile::remove(pTarget);
        return RunMeasured({"/nogui", "/command", "write", "/sepa", pTarget}, Errors());
    }
    // The write went through: the faulty rows stay open and are named, which ends the run
    // with 402 (146 as the process's status, which keeps the low eight bits).
    static bool Written(const TMeasuredRun& pRun, const QString& pTarget)
    {
        return (pRun.exitCode == 0 || pRun.exitCode == (402 & 0xff)) && QFile::exists(pTarget);
    }

    // Every booking open again and unwritten, as before the write.
    void Reopen()
    {
        fDatabase.Execute(QStringLiteral("UPDATE Buchungen SET Ausfuehrungsart = NULL, Offen = 1"));
    }
    void Empty() { fDatabase.Execute(QStringLiteral("DELETE FROM Buchungen")); }

private:
    TSeededDatabase fDatabase;
    QList<TRoadTransfer> fRows;
};
