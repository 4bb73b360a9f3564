#pragma once

// The database as a user's comes to be: the seeded accounts and options, and the transfers of
// RoadTransfers imported into the current account "Verein" by the program itself, from their CSV.

#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"

#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TWriteCache.h"
#include "payments/storage/TQuorSqlQuery.h"

#include "bench/BenchProgram.h"
#include "bench/RoadTransfers.h"

#include <QDate>
#include <QElapsedTimer>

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
        // A user has started the program on the database before the first import: it is where
        // the account was set up. That first start makes the index, a change of the database with
        // its syncs that every later start finds done; here it is a start that is not measured,
        // so that the first measured import does not pay for it alone.
        ImportTitleOnly();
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

    // The program's run on a CSV of the title row alone, which it refuses as holding no rows to
    // import: what every import costs besides its rows, the program's start and end.
    TMeasuredRun ImportTitleOnly()
    {
        const QString csv = fDatabase.Folder() + QStringLiteral("/titel.csv");
        WriteRoadCSV(csv, {});
        return RunMeasured({"/nogui", "/command", "import", "/file", csv}, Errors());
    }

    // SQLite's own share of storing the imported rows, which no import of them can go below: the
    // stored bookings copied into an empty copy of the database (the same table, indexes, foreign
    // key, collation and connection settings, and the import's cache) by one INSERT ... SELECT and
    // its commit, with nothing read from the CSV, checked or bound. Seconds; negative when it
    // could not be measured.
    double StoringFloorSeconds() const
    {
        const QString source = fDatabase.DatabaseFile();
        const QString copy = fDatabase.Folder() + QStringLiteral("/floor.db");
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            return -1;
        try
        {
            {
                TDatabaseConnection empty(copy);
                TQuorSqlQuery::Execute(empty.Database(), QStringLiteral("DELETE FROM Buchungen"));
                TQuorSqlQuery::Execute(empty.Database(), QStringLiteral("VACUUM"));
            }
            TDatabaseConnection connection(copy);
            QSqlDatabase database = connection.Database();
            QString attached = source;
            attached.replace(u'\'', QStringLiteral("''"));
            TQuorSqlQuery::Execute(
                database, QStringLiteral("ATTACH DATABASE '%1' AS imported").arg(attached));
            double seconds = -1;
            {
                const TWriteCache cache(database, QStringLiteral("StoringFloor"));
                QElapsedTimer timer;
                timer.start();
                if (database.transaction())
                {
                    TQuorSqlQuery::Execute(database,
                                           QStringLiteral("INSERT INTO main.Buchungen SELECT * "
                                                          "FROM imported.Buchungen"));
                    if (database.commit())
                        seconds = timer.nsecsElapsed() / 1e9;
                }
            }
            TQuorSqlQuery::Execute(database, QStringLiteral("DETACH DATABASE imported"));
            return seconds;
        }
        catch (const std::exception&)
        {
            return -1;
        }
    }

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
