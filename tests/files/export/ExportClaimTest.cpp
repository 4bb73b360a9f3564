// The claim of an export: the marking and the record of its files are kept or dropped together,
// a booking is never claimed twice, and what a run killed after its commit left is settled by the
// next claim.
#include "core/cmdline/TExitCode.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/export/EExportException.h"
#include "files/export/IExportClaimWait.h"
#include "files/export/TExportClaim.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TExportedFilesStore.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/files/export/ExportDatabaseTest.h"
#include "tests/files/export/OtherExport.h"
#include "tests/support/HeldExportLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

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

// A run killed after putting its file in place and before recording that: the next claim finds
// the file at its target, records it as placed and has nothing to tell.
TEST_F(ExportClaimTest, PlacedFileOfAnInterruptedCommitIsSettledSilently)
{
    InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    WriteFile(target, "<Document/>");
    LeaveInterruptedCommit(target, Folder() + QStringLiteral("/.pay.xml.1-x.remitra-part"));

    {
        TExportClaim claim(Connection());
    }

    EXPECT_EQ(Content(target), QByteArray("<Document/>"));
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsPlaced));
    EXPECT_TRUE(fDialogs->Calls().isEmpty());
}

// A missing file is told once and blocks nothing: the export that finds it goes on.
TEST_F(ExportClaimTest, MissingFileOfAnInterruptedCommitIsReportedOnce)
{
    InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    LeaveInterruptedCommit(target, Folder() + QStringLiteral("/.pay.xml.1-x.remitra-part"));

    TExitCode::Set(0);
    EXPECT_NO_THROW({ TExportClaim claim(Connection()); });
    ASSERT_EQ(fDialogs->Calls().size(), 1);
    const QString told = fDialogs->Calls().last().Text;
    EXPECT_TRUE(told.contains(target)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("3,00 EUR"))) << told.toStdString();
    EXPECT_EQ(TExitCode::Get(), 0);
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsLost));
    EXPECT_NO_THROW({ TExportClaim again(Connection()); });
    EXPECT_EQ(fDialogs->Calls().size(), 1);
}

// A file that cannot be put in place (its folder is gone) is told once where it lies, stays
// there through later exports into its folder, and blocks none of them.
TEST_F(ExportClaimTest, FileOfAnInterruptedCommitThatCannotBePlacedIsKeptAndToldOnce)
{
    InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/weg/pay.xml");
    QString mark;
    {
        TExportClaim probe(Connection());
        const QString staged = probe.Stage(Folder() + QStringLiteral("/probe.xml"));
        mark = staged.mid(staged.indexOf(QLatin1String(".remitra-part")));
    }
    // Named as this database's staging files are, so that only the record keeps it.
    const QString staging = Folder() + QStringLiteral("/.pay.xml.1-x") + mark;
    WriteFile(staging, "<Document/>");
    LeaveInterruptedCommit(target, staging);

    {
        TExportClaim claim(Connection());
        ASSERT_EQ(fDialogs->Calls().size(), 1);
        EXPECT_TRUE(fDialogs->Calls().last().Text.contains(staging))
            << fDialogs->Calls().last().Text.toStdString();
        // A later export into the staging file's folder keeps it.
        claim.Stage(Folder() + QStringLiteral("/other.xml"));
    }
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsReported));
    EXPECT_EQ(Content(staging), QByteArray("<Document/>"));
    {
        TExportClaim again(Connection());
    }
    EXPECT_EQ(fDialogs->Calls().size(), 1);
    EXPECT_EQ(Content(staging), QByteArray("<Document/>"));

    // Once its folder is back, the next export puts it in place.
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/weg")));
    {
        TExportClaim placed(Connection());
    }
    EXPECT_EQ(Content(target), QByteArray("<Document/>"));
    EXPECT_EQ(State(target), int(TExportedFilesStore::efsPlaced));
}

// What lies at the target when the file is put in place.
enum class TAtTarget
{
    Nothing,
    // The file the user saw and agreed to replace.
    SeenFile,
    // A file that took the name after the user was asked, or without a question.
    Newcomer,
    // The seen file was replaced by another one between the question and the placement.
    ReplacedAfterSeen
};

struct TPlacementCase
{
    const char* name;
    TAtTarget atTarget;
    bool replacesTarget;
};

void PrintTo(const TPlacementCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class ClaimPlacement : public ExportClaimTest, public ::testing::WithParamInterface<TPlacementCase>
{
};

// Only the very file the user agreed to replace is replaced; anything else at the target stays,
// and the new file goes under a free name beside it, recorded there and told with exit code 1.
TEST_P(ClaimPlacement, ReplacesOnlyTheSeenFile)
{
    const TPlacementCase& tc = GetParam();
    const qint64 id = InsertBooking({QStringLiteral("Anna")});
    const QString target = Folder() + QStringLiteral("/pay.xml");
    const QString beside = Folder() + QStringLiteral("/pay (2).xml");
    QHash<QString, TExportClaim::TSeenFile> seen;
    if (tc.atTarget != TAtTarget::Nothing)
    {
        WriteFile(target, "seen");
        seen = TExportClaim::Seen({target});
    }
    if (tc.atTarget == TAtTarget::Newcomer)
        seen.clear();
    if (tc.atTarget == TAtTarget::ReplacedAfterSeen)
    {
        WriteFile(target + QStringLiteral(".new"), "other");
        // Put over the seen file in one step, as another program's save does.
        ASSERT_EQ(std::rename(QFile::encodeName(target + QStringLiteral(".new")).constData(),
                              QFile::encodeName(target).constData()),
                  0);
    }
    const QByteArray before = Content(target);
    TExitCode::Set(0);
    QStringList placed;
    {
        TExportClaim claim(Connection());
        const QString staging = claim.Stage(target);
        WriteFile(staging, "<Document/>");
        const TExportClaim::TFile file{target, staging, 1, Currency::FromCents(100)};
        claim.AllowReplacing(seen);
        placed = claim.Commit(fBookings.get(), {id}, teSEPAFile, true,
                              QStringLiteral("Testkonto"), {file});
    }
    EXPECT_EQ(OpenCount(), 0);
    if (tc.replacesTarget)
    {
        EXPECT_EQ(placed, QStringList{target});
        EXPECT_EQ(Content(target), QByteArray("<Document/>"));
        EXPECT_FALSE(QFile::exists(beside));
        EXPECT_EQ(TExitCode::Get(), 0);
    }
    else
    {
        EXPECT_EQ(placed, QStringList{beside});
        EXPECT_EQ(Content(target), before);
        EXPECT_EQ(Content(beside), QByteArray("<Document/>"));
        EXPECT_EQ(State(beside), int(TExportedFilesStore::efsPlaced));
        EXPECT_EQ(TExitCode::Get(), 1);
        ASSERT_FALSE(fDialogs->Calls().isEmpty());
        EXPECT_TRUE(fDialogs->Calls().last().Text.contains(beside))
            << fDialogs->Calls().last().Text.toStdString();
    }
    QStringList hidden = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
    hidden.removeIf([](const QString& pName) { return !pName.startsWith(u'.'); });
    EXPECT_EQ(hidden, QStringList());
    TExitCode::Set(0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ClaimPlacement,
    ::testing::Values(TPlacementCase{"FreeTarget", TAtTarget::Nothing, true},
                      TPlacementCase{"SeenAndAgreed", TAtTarget::SeenFile, true},
                      TPlacementCase{"NewcomerNotSeen", TAtTarget::Newcomer, false},
                      TPlacementCase{"ReplacedAfterTheQuestion", TAtTarget::ReplacedAfterSeen,
                                     false}),
    [](const ::testing::TestParamInfo<TPlacementCase>& pInfo) {
        return std::string(pInfo.param.name);
    });

// A target name near the longest a folder takes still gets a hidden staging name beside it.
TEST_F(ExportClaimTest, LongTargetNameGetsAStagingName)
{
    const QString target = Folder() + u'/' + QString(246, u'z') + QStringLiteral(".xml");
    TExportClaim claim(Connection());
    const QString staging = claim.Stage(target);
    EXPECT_EQ(QFileInfo(staging).dir(), QFileInfo(target).dir());
    EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(u'.'));
    EXPECT_LE(QFile::encodeName(QFileInfo(staging).fileName()).size(), 251);
    QFile file(staging);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
}
// What the user is shown while a claim waits, and how the wait ends, as a window would answer:
// once the claim has waited its first pause the other export ends, or the user gives up.
class TRecordedWait : public IExportClaimWait
{
public:
    explicit TRecordedWait(std::function<bool()> pAtPause) : fAtPause(std::move(pAtPause)) {}
    void Begin(int pWaitSeconds) override { Begun << pWaitSeconds; }
    bool Pause(int) override
    {
        ++Pauses;
        return fAtPause();
    }
    void End() override { ++Ended; }

    QList<int> Begun;
    int Pauses = 0;
    int Ended = 0;

private:
    std::function<bool()> fAtPause;
};

enum class TOtherExportState
{
    // No other export: the lock is free.
    None,
    // Another export holds the lock and ends during the first pause.
    EndsWhileWaited,
    // Another export holds the lock; the user gives up during the first pause.
    OutwaitedByTheUser,
    // Another export holds the lock, and the claim may not wait at all.
    HeldWithoutTimeToWait,
};

struct TClaimWaitCase
{
    const char* name;
    TOtherExportState other;
    int waitSeconds;
    bool waitShown;
    // Empty: the claim is had.
    const char* refusal;
};

void PrintTo(const TClaimWaitCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class ClaimWait : public ExportClaimTest, public ::testing::WithParamInterface<TClaimWaitCase>
{
protected:
    void TearDown() override
    {
        IExportClaimWait::SetService(nullptr);
        ExportClaimTest::TearDown();
    }
};

// A wait is shown only when another export holds the lock, and only when there is time to
// wait; it ends with the claim had, or with nothing claimed when the user gives up.
TEST_P(ClaimWait, IsShownOnlyWhileAnotherExportHoldsTheLock)
{
    const TClaimWaitCase& tc = GetParam();
    const QString lockFile = TExportClaim::LockFileOf(Connection().databaseName());
    std::optional<THeldExportLock> other;
    if (tc.other != TOtherExportState::None)
        other.emplace(Connection().databaseName());
    const auto wait = std::make_shared<TRecordedWait>([&] {
        if (tc.other == TOtherExportState::OutwaitedByTheUser)
            return false;
        other.reset();
        return true;
    });
    IExportClaimWait::SetService(wait);
    TExitCode::Set(0);

    QString refusal;
    bool cancelled = false;
    try
    {
        TExportClaim claim(Connection(), tc.waitSeconds);
        EXPECT_EQ(OpenCountOf(lockFile), 1);
    }
    catch (const EExportCancelledException& e)
    {
        cancelled = true;
        refusal = e.Message();
    }
    catch (const EExportPredictableException& e)
    {
        refusal = e.Message();
    }
    other.reset();

    EXPECT_EQ(wait->Begun, tc.waitShown ? QList<int>{tc.waitSeconds} : QList<int>());
    EXPECT_EQ(wait->Ended, tc.waitShown ? 1 : 0);
    EXPECT_EQ(wait->Pauses, tc.waitShown ? 1 : 0);
    const QString expected = QString::fromUtf8(tc.refusal);
    EXPECT_EQ(refusal.left(expected.isEmpty() ? refusal.size() : expected.size()), expected);
    EXPECT_EQ(cancelled, tc.other == TOtherExportState::OutwaitedByTheUser);
    EXPECT_EQ(TExitCode::Get(), refusal.isEmpty() ? 0 : 1);
    // Nothing of the claim is left: the lock file is closed, and the next claim has the lock at
    // once.
    EXPECT_EQ(OpenCountOf(lockFile), 0);
    wait->Begun.clear();
    EXPECT_NO_THROW({ TExportClaim next(Connection(), 0); });
    EXPECT_EQ(wait->Begun, QList<int>());
    TExitCode::Set(0);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ClaimWait,
    ::testing::Values(TClaimWaitCase{"FreeLock", TOtherExportState::None, 600, false, ""},
                      TClaimWaitCase{"OtherExportEndsWhileWaited",
                                     TOtherExportState::EndsWhileWaited, 600, true, ""},
                      TClaimWaitCase{"UserGivesUp", TOtherExportState::OutwaitedByTheUser, 600,
                                     true, "Der Vorgang wurde abgebrochen"},
                      TClaimWaitCase{"NoTimeToWait", TOtherExportState::HeldWithoutTimeToWait, 0,
                                     false,
                                     "Ein anderer Export aus dieser Datenbank läuft gerade."}),
    [](const ::testing::TestParamInfo<TClaimWaitCase>& pInfo) {
        return std::string(pInfo.param.name);
    });
} // namespace
