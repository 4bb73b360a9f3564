/*
 * Tests the event-log classes against a recording service installed for each test, with the
 * registry store folder removed before and after so registrations start fresh. They cover source
 * registration and removal, LogError's handling of source names and call stacks, the message
 * handler's level mapping, and viewer arguments. A last test points PATH at a generated journalctl
 * script to check how the counters read the journal.
 */
#include "core/eventlog/TEventLogMessageHandler.h"
#include "core/eventlog/TQUOREventLog.h"
#include "core/eventlog/TWindowsEventLog.h"

#include "core/eventlog/IEventLogService.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/registry/TRegUtils.h"
#include "core/registry/TRegistryStore.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Keeps every entry as "source|type|id|text".
class TRecordingEventLogService : public IEventLogService
{
public:
    // Handles count up from 1, and every call gets a new one, even for a name already registered.
    quintptr RegisterEventSource(const QString& pSourceName) override
    {
        sources.insert(++next, pSourceName);
        return next;
    }
    bool DeregisterEventSource(quintptr pHandle) override { return sources.remove(pHandle) > 0; }
    // The entry is recorded even for an unknown handle, with an empty source, but the call then
    // reports failure.
    bool ReportEvent(quintptr pHandle, quint16 pEventType, quint16, quint16 pEventID,
                     const QString& pMessage, const QByteArray&) override
    {
        entries << QStringLiteral("%1|%2|%3|%4")
                       .arg(sources.value(pHandle))
                       .arg(pEventType)
                       .arg(pEventID)
                       .arg(pMessage);
        return sources.contains(pHandle);
    }
    QString LastErrorText() const override { return {}; }
    qint64 NumberOfRecords(const QString& pLogName) const override
    {
        // Only the Application log has records, so other logs count zero.
        return pLogName == u"Application" ? entries.size() : 0;
    }
    // A fixed oldest record makes newest checkable: 41 + 2 entries - 1 = 42.
    qint64 OldestRecord(const QString&) const override { return 41; }

    // Live registrations by handle; removed on deregistration, so what remains shows which sources
    // are still held.
    QHash<quintptr, QString> sources;
    quintptr next = 0;
    QStringList entries;
};

class EventLog : public ::testing::Test
{
protected:
    // The service is installed before any event-log object exists. The title becomes the source
    // name whenever none is given.
    void SetUp() override
    {
        TTestEnvironment::RemoveTree(TRegistryStore::Folder());
        IEventLogService::Install(service);
        TApplicationHelper::SetTitle(QStringLiteral("Remitra"));
    }
    // Releases the shared TWindowsEventLog before uninstalling the service, then resets the
    // application and exception-log state so later tests start clean.
    void TearDown() override
    {
        TWindowsEventLog::Release();
        IEventLogService::Install(nullptr);
        TApplicationHelper::ResetState();
        TExceptionLogUtils::Finalize();
        TTestEnvironment::RemoveTree(TRegistryStore::Folder());
    }

    std::shared_ptr<TRecordingEventLogService> service =
        std::make_shared<TRecordingEventLogService>();
};

// An empty source name falls back to the application title. Construction writes the source into
// the log key's Sources value and gives it a subkey with an EventMessageFile.
TEST_F(EventLog, SourceIsRegisteredWithItsMessageFile)
{
    TQUOREventLog eventLog(QStringLiteral("Application"), QString());
    EXPECT_EQ(eventLog.EventSourceName(), QStringLiteral("Remitra"));
    const QString key = TQUOREventLog::EventLogKey() + QStringLiteral("Application");
    EXPECT_EQ(TRegUtils::GetKeyString(key, QStringLiteral("Sources"), {}, HKEY_LOCAL_MACHINE),
              QStringLiteral("Remitra"));
    EXPECT_FALSE(TRegUtils::GetKeyString(key + QStringLiteral("\\Remitra"),
                                         QStringLiteral("EventMessageFile"), {}, HKEY_LOCAL_MACHINE)
                     .isEmpty());
    // Warnings are reported as event type 2 with id 0.
    EXPECT_TRUE(eventLog.WriteWarning(QStringLiteral("low disk")));
    EXPECT_EQ(service->entries, QStringList{QStringLiteral("Remitra|2|0|low disk")});
    EXPECT_TRUE(eventLog.WriteInformation(QStringLiteral("started")));
    EXPECT_EQ(eventLog.Entries(), 2);
    EXPECT_EQ(eventLog.NewestEntry(), 42);

    // Deleting a registered source succeeds once; a second delete finds nothing and returns false.
    // An empty log or source name throws instead.
    EXPECT_TRUE(
        TQUOREventLog::Delete(QStringLiteral("Application"), QStringLiteral("Remitra"), false));
    EXPECT_FALSE(
        TQUOREventLog::Delete(QStringLiteral("Application"), QStringLiteral("Remitra"), false));
    EXPECT_THROW(TQUOREventLog::Delete(QString(), QStringLiteral("x"), true),
                 EQuorEventLogException);
    EXPECT_THROW(TQUOREventLog::Delete(QStringLiteral("Application"), QString(), false),
                 EQuorEventLogException);
    EXPECT_THROW(TQUOREventLog::CreateEventLog(QStringLiteral("Other"), QString()), Exception);
}

TEST_F(EventLog, LogErrorFollowsTheSourceName)
{
    // Trailing blanks and the line break are trimmed from the text, and the given id is passed
    // through.
    EXPECT_TRUE(
        TWindowsEventLog::LogError(QStringLiteral("first  \r\n"), 1, 7, QStringLiteral("Alpha")));
    TWindowsEventLog::LogError(QStringLiteral("second"), 1, 0, QStringLiteral("Beta"));
    // Source names compare without case, so "BETA" reuses the Beta registration and its spelling.
    TWindowsEventLog::LogError(QStringLiteral("third"), 1, 0, QStringLiteral("BETA"));
    EXPECT_EQ(service->entries,
              (QStringList{QStringLiteral("Alpha|1|7|first"), QStringLiteral("Beta|1|0|second"),
                           QStringLiteral("Beta|1|0|third")}));
    // The source of the first entry was released when the second source took over.
    EXPECT_EQ(service->sources.values(), QStringList{QStringLiteral("Beta")});
}

TEST_F(EventLog, LogErrorWithCallStack)
{
    // An empty source falls back to the title, and the last argument appends a blank line and
    // "Call Stack: " to the text.
    TWindowsEventLog::LogError(QStringLiteral("failed"), 1, 0, {}, true);
    ASSERT_EQ(service->entries.size(), 1);
    EXPECT_TRUE(service->entries.first().startsWith(
        QStringLiteral("Remitra|1|0|failed\r\n\r\nCall Stack: ")));
}

// Levels map to event types: error 1, warning 2, and both detail and debug 4. The id is the length
// of the written text, e.g. "abc" plus a blank plus "x" is 5.
TEST_F(EventLog, HandlerMapsLevelsAndUsesTheLengthAsIdentifier)
{
    auto handler = std::make_shared<TEventLogMessageHandler>();
    handler->SetMessageLevel(mlDebug);
    handler->Write(QStringLiteral("abc"), QStringLiteral("x"), mlError, {});
    handler->Write(QStringLiteral("careful"), {}, mlWarning, {});
    handler->Write(QStringLiteral("d"), {}, mlDetail, {});
    handler->Write(QStringLiteral("dbg"), {}, mlDebug, {});
    EXPECT_EQ(
        service->entries,
        (QStringList{QStringLiteral("Remitra|1|5|abc x"), QStringLiteral("Remitra|2|7|careful"),
                     QStringLiteral("Remitra|4|1|d"), QStringLiteral("Remitra|4|3|dbg")}));

    auto errorsOnly = std::make_shared<TEventLogMessageHandler>();
    errorsOnly->SetMessageLevel(mlError);
    // A handler set to mlError drops the warning, so the count stays at 4.
    errorsOnly->Write(QStringLiteral("warn"), {}, mlWarning, {});
    EXPECT_EQ(service->entries.size(), 4);
}

TEST_F(EventLog, InstallRegistersTheNamedSource)
{
    // The named source gets its own subkey under the Application log key.
    TWindowsEventLog::InstallRegisterEventLog(QStringLiteral("Remitra Setup"));
    EXPECT_TRUE(TRegUtils::GetKeyExists(TQUOREventLog::EventLogKey() +
                                            QStringLiteral("Application\\Remitra Setup"),
                                        HKEY_LOCAL_MACHINE));
}

TEST(EventLogViewer, OneIdentifierPerSource)
{
    // The list splits on ";" with blanks trimmed, and each source becomes its own --identifier
    // argument after the program name.
    EXPECT_EQ(TWindowsEventLog::EventLogViewerArguments(QStringLiteral("A; B")),
              (QStringList{QStringLiteral("journalctl"), QStringLiteral("--identifier=A"),
                           QStringLiteral("--identifier=B")}));
}
} // namespace

namespace
{
// The system log's counters read the journal: a stand-in journalctl on the search path answers
// with two entries and notes what it was asked.
TEST(EventLogCounters, CountTheJournalsEntriesOfTheRegisteredSources)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile journal(bin.filePath(QStringLiteral("journalctl")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // The script saves its arguments, exits with failure when a "fail" file exists, and otherwise
    // prints two JSON lines. The second message contains an escaped newline, yet entries are still
    // counted by output line, giving 2.
    journal.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/asked'\n"
                                 "[ -e '%1/fail' ] && exit 1\n"
                                 "printf '{\"MESSAGE\":\"a\"}\\n{\"MESSAGE\":\"b\\\\nc\"}\\n'\n")
                      .arg(bin.path())
                      .toLocal8Bit());
    journal.close();
    journal.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH holds only the temporary directory, so the counters run the script.
    const TEnvironmentVariable path("PATH", QFile::encodeName(bin.path()).constData());

    // With no service installed, the counters read the journal instead.
    IEventLogService::Install(nullptr);
    TQUOREventLog none(QStringLiteral("Application"), QStringLiteral("Remitra Zähler"));
    // Two entries are numbered from 1, so oldest is 1 and newest 2.
    EXPECT_EQ(none.Entries(), 2);
    EXPECT_EQ(none.OldestEntry(), 1);
    EXPECT_EQ(none.NewestEntry(), 2);
    QFile asked(bin.filePath(QStringLiteral("asked")));
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    // The source name reaches journalctl as one identifier argument, blank and non-ASCII letter
    // included.
    EXPECT_TRUE(QString::fromLocal8Bit(asked.readAll())
                    .contains(QStringLiteral("--output=json --identifier=Remitra Zähler")));

    // A journal that cannot be read counts nothing.
    QFile(bin.filePath(QStringLiteral("fail"))).open(QIODevice::WriteOnly);
    // The counts are not cached; each call runs journalctl again and sees the failure.
    EXPECT_EQ(none.Entries(), 0);
    EXPECT_EQ(none.OldestEntry(), 0);
}
} // namespace
