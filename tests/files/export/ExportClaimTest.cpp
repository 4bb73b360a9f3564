// The claim of an export: the marking and the record of its files are kept or dropped together,
// a booking is never claimed twice, and what a run killed after its commit left is settled by the
// next claim.
#include "core/cmdline/TExitCode.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/export/EExportException.h"
#include "files/export/TExportClaim.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TExportedFilesStore.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/files/export/ExportDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{
class ExportClaimTest : public TExportDatabaseTest
{
protected:
    QSqlDatabase Connection() const { return TDatamod::GetInstance().Connection(); }
    static void WriteFile(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }
    static QByteArray Content(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int State(const QString& pTarget) const
    {
        return TQuorSqlQuery::SelectValue(
                   Connection(),
                   QStringLiteral("SELECT State FROM ExportedFiles WHERE FileName = "
                                  ":file"),
                   {{QStringLiteral("file"), pTarget}})
            .toInt();
    }
    // What a run killed between its commit and its rename leaves: marked bookings and a record
    // of the file, still staged.
    void LeaveInterruptedCommit(const QString& pTarget, const QString& pStaging)
    {
        TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Buchungen SET Offen = 0"));
        TExportedFile file;
        file.FileName = pTarget;
        file.StagingName = pStaging;
        file.Account = QStringLiteral("Testkonto");
        file.Created = QDateTime::currentDateTime();
        file.BookingCount = 2;
        file.ControlSum = Currency::FromCents(300);
        TExportedFilesStore(Connection()).Add(file);
    }
};

// The commit marks the bookings, records the file and puts it in place, whether the file was
// complete before or is completed while the bookings are marked: then the file is recorded as that
// completion staged it.
TEST_F(ExportClaimTest, CommitMarksRecordsAndPlacesTheFile)
{
    for (const bool whileMarking : {false, true})
    {
        SCOPED_TRACE(whileMarking ? "completed while marking" : "complete before");
        QList<qint64> ids;
        for (int i = 0; i < 250; ++i)
            ids << InsertBooking({QStringLiteral("Anna %1").arg(i)});
        const QString target = Folder() + QStringLiteral("/pay%1.xml").arg(int(whileMarking));
        {
            TExportClaim claim(Connection());
            const QString staging = claim.Stage(target);
            EXPECT_EQ(QFileInfo(staging).dir(), QFileInfo(target).dir());
            EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(u'.'));
            QList<TExportClaim::TFile> files;
            const auto complete = [&] {
                WriteFile(staging, "<Document/>");
                files.append({target, staging, 250, Currency::FromCents(25000)});
            };
            if (!whileMarking)
                complete();
            claim.Commit(fBookings.get(), ids, teSEPAFile, true, QStringLiteral("Testkonto"),
                         files,
                         whileMarking ? std::function<void()>(complete) : std::function<void()>());
            EXPECT_FALSE(QFile::exists(staging));
        }
        EXPECT_EQ(Content(target), QByteArray("<Document/>"));
        EXPECT_EQ(OpenCount(), 0);
        EXPECT_EQ(State(target), int(TExportedFilesStore::efsPlaced));
    }
}

// A file that could not be completed while the bookings were marked takes the marking with it:
// nothing is marked, recorded or put in place, and the completion's failure is what is reported.
TEST_F(ExportClaimTest, FileNotCompletedWhileMarkingMarksNothing)
{
    QList<qint64> ids;
    for (int i = 0; i < 250; ++i)
        ids << InsertBooking({QStringLiteral("Anna %1").arg(i)});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    TExportClaim claim(Connection());
    const QString staging = claim.Stage(target);
    try
    {
        claim.Commit(fBookings.get(), ids, teSEPAFile, true, QStringLiteral("Testkonto"), {},
                     [] { throw EExportPredictableException(QStringLiteral("Datenträger voll")); });
        FAIL() << "the commit succeeded";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Datenträger voll"));
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(OpenCount(), 250);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ExportedFiles")), 0);
}

// A booking marked meanwhile by another run makes the whole marking fail: nothing is marked,
// recorded or put in place, whether the file was complete before or completed while marking.
TEST_F(ExportClaimTest, BookingNoLongerOpenFailsTheWholeCommit)
{
    for (const bool whileMarking : {false, true})
    {
        SCOPED_TRACE(whileMarking ? "completed while marking" : "complete before");
        TQuorSqlQuery::Execute(Connection(), QStringLiteral("DELETE FROM Buchungen"));
        const qint64 open = InsertBooking({QStringLiteral("Anna")});
        const qint64 taken = InsertBooking({QStringLiteral("Bert")});
        TQuorSqlQuery::Execute(Connection(),
                               QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = :id"),
                               {{QStringLiteral("id"), taken}});
        const QString target = Folder() + QStringLiteral("/pay.xml");
        TExitCode::Set(0);
        TExportClaim claim(Connection());
        const QString staging = claim.Stage(target);
        const auto complete = [&] { WriteFile(staging, "<Document/>"); };
        if (!whileMarking)
            complete();
        try
        {
            claim.Commit(fBookings.get(), {open, taken}, teSEPAFile, true,
                         QStringLiteral("Testkonto"), {{target, staging, 2, Currency::FromCents(200)}},
                         whileMarking ? std::function<void()>(complete) : std::function<void()>());
            FAIL() << "the commit succeeded";
        }
        catch (const EExportPredictableException& e)
        {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("weiterhin offen")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(TExitCode::Get(), 1);
        EXPECT_FALSE(QFile::exists(staging));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(OpenCount(), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ExportedFiles")), 0);
    }
    TExitCode::Set(0);
}

TEST_F(ExportClaimTest, NextClaimPlacesTheFileOfAnInterruptedCommit)
{
    InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    const QString staging = Folder() + QStringLiteral("/.pay.xml.1-x.remitra-part");
    WriteFile(staging, "<Document/>");
    LeaveInterruptedCommit(target, staging);

    {
        TExportClaim claim(Connection());
    }

    EXPECT_EQ(Content(target), QByteArray("<Document/>"));
    EXPECT_FALSE(QFile::exists(staging));
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsPlaced));
    // The user is told which file appeared.
    ASSERT_FALSE(fDialogs->Calls().isEmpty());
    const auto& told = fDialogs->Calls().last();
    EXPECT_TRUE((told.Title + told.Text).contains(target)) << told.Text.toStdString();
}

TEST_F(ExportClaimTest, MissingFileOfAnInterruptedCommitIsReportedOnce)
{
    InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    LeaveInterruptedCommit(target, Folder() + QStringLiteral("/.pay.xml.1-x.remitra-part"));

    TExitCode::Set(0);
    try
    {
        TExportClaim claim(Connection());
        FAIL() << "the missing file was not reported";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_TRUE(e.Message().contains(target)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("3,00 EUR"))) << e.Message().toStdString();
    }
    EXPECT_EQ(TExitCode::Get(), 1);
    TExitCode::Set(0);
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsLost));
    EXPECT_NO_THROW({ TExportClaim again(Connection()); });
}
} // namespace
