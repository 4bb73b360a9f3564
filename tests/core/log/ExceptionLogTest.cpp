/*
 * Tests the exception handler that the crash handler calls, with every outside effect recorded. An
 * event-log service keeps the type and first line of each entry, a message handler keeps the debug
 * lines, and a message-box callback records caption, text and kind and returns an answer the test
 * sets. SetUp installs these before the module starts and restores the process signal and
 * terminate handlers that the module's Initialize replaces; TearDown removes them again and resets
 * the helper state. Each test builds a bug report from an exception and checks what the handler
 * showed, logged and returned. A last test covers how the product name is taken from the
 * application title.
 */
#include "core/log/TExceptionLogUtils.h"

#include "core/crash/TCrashHandler.h"
#include "core/errors/Exceptions.h"
#include "core/eventlog/IEventLogService.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/log/IMessageHandler.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <iterator>
#include <new>

namespace
{
// Event-log service that records each report as 'type|first line of the message' and returns
// success from every call.
class TEntryCounter : public IEventLogService
{
public:
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16 pEventType, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        entries << QString::number(pEventType) + u'|' +
                       pMessage.section(QStringLiteral("\r\n"), 0, 0);
        return true;
    }
    QString LastErrorText() const override { return {}; }

    QStringList entries;
};

class TDebugLines : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlDebug; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel, const QString&) override
    {
        lines << pMessage;
    }

    QStringList lines;
};

// The module's start without the process-wide handlers it installs: a failure of this test program
// is to reach the test runner, not a bug report.
void InitializeWithoutProcessHandlers()
{
    // sigaction with a null new action only reads each signal's current action into previous, so
    // nothing changes before Initialize runs.
    const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    struct sigaction previous[std::size(fatalSignals)];
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], nullptr, &previous[i]);
    const std::terminate_handler terminateHandler = std::get_terminate();
    TExceptionLogUtils::Initialize();
    // Restored right after Initialize, so nothing it installed for these signals or for
    // termination stays in force during the tests.
    std::set_terminate(terminateHandler);
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &previous[i], nullptr);
}

// The handler as the crash handler calls it, with the message boxes, the system log and the debug
// lines recorded.
class ExceptionHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The event-log service and the debug handler are in place before Initialize runs and
        // before any exception is handled.
        IEventLogService::Install(eventLog);
        TMessageManager::Enregister(debugLines);
        InitializeWithoutProcessHandlers();
        TExceptionLogUtils::SetMessageBox([this](const QString& pCaption, const QString& pText,
                                                 TExceptionLogUtils::TMessageBoxKind pKind) {
            // Caption, text and kind are joined with '|', and the tests split them again with
            // section.
            boxes << QStringLiteral("%1|%2|%3").arg(pCaption, pText).arg(int(pKind));
            // Returns whatever the test has put in answer, so a test can steer the retry loop.
            return answer;
        });
    }
    void TearDown() override
    {
        TExceptionLogUtils::SetMessageBox(nullptr);
        TExceptionLogUtils::Finalize();
        TWindowsEventLog::Release();
        TMessageManager::Deregister(debugLines);
        IEventLogService::Install(nullptr);
        TApplicationHelper::ResetState();
    }
    bool Handle(const std::exception& pException)
    {
        // The report is built by the crash handler first, then the exception handler fills it in
        // and acts on it; the returned flag tells whether the exception counts as handled.
        report = TCrashHandler::CreateReport(&pException, QStringLiteral("test"));
        bool handled = false;
        TExceptionLogUtils::ExceptionHandler(&pException, report, handled);
        return handled;
    }

    std::shared_ptr<TEntryCounter> eventLog = std::make_shared<TEntryCounter>();
    std::shared_ptr<TDebugLines> debugLines = std::make_shared<TDebugLines>();
    QStringList boxes;
    TExceptionLogUtils::TMessageBoxAnswer answer = TExceptionLogUtils::maOk;
    TBugReport report;
};

TEST_F(ExceptionHandler, ReportOfAnOrdinaryException)
{
    // An ordinary exception stays unhandled, shows no box and writes exactly one event-log entry
    // of type 1 naming its class.
    EXPECT_FALSE(Handle(EQuorException(QStringLiteral("import failed"))));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(report.HeaderField(QStringLiteral("Bitness")), TApplicationHelper::GetEditionText());
    EXPECT_EQ(report.HeaderField(QStringLiteral("user name")), QString());
    EXPECT_TRUE(report.MailSubject.startsWith(QStringLiteral("Remitra Error Log V")));
    EXPECT_TRUE(QFileInfo(report.BugReportFile).isAbsolute());
    EXPECT_TRUE(report.BugReportFile.endsWith(QStringLiteral("/Remitra/bugreport.jer")));
    EXPECT_EQ(eventLog->entries, QStringList{QStringLiteral("1|Exception Class : EQuorException")});
    const auto& fields = TCrashHandler::Settings().AdditionalFields;
    // The three extra fields hold the mail subject and then two addresses.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(0).second, report.MailSubject);
    // Without a sender the customer address is the support address.
    EXPECT_EQ(fields.at(1).second, TCrashHandler::Settings().MailAddr);
    EXPECT_EQ(fields.at(2).second, TCrashHandler::Settings().MailAddr);
}

TEST_F(ExceptionHandler, ExceptionLogOffLeavesTwoDebugLinesOnly)
{
    // With the exception log turned off, the exception counts as handled and leaves only the two
    // debug lines.
    TExceptionLogUtils::DisableExceptionLog();
    EXPECT_TRUE(Handle(EQuorException(QStringLiteral("late failure"))));
    EXPECT_EQ(debugLines->lines,
              (QStringList{QStringLiteral("TExceptionLogUtils.ExceptionHandler: late failure"),
                           QStringLiteral("TExceptionLogUtils.ExceptionHandler: Exceptionlog "
                                          "has been turned off.")}));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(eventLog->entries.isEmpty());
}

TEST_F(ExceptionHandler, MissingRequiredFileEndsTheProgram)
{
    const EQUORRequiredFileNotFoundException missing(QStringLiteral("/usr/share/remitra/blz.dat"));
    // A missing required file shows one box with a three-line text ending in the exception's
    // message, and sets the helper's terminated flag.
    EXPECT_TRUE(Handle(missing));
    ASSERT_EQ(boxes.size(), 1);
    // The text is the part between the first and second '|', split on CRLF.
    const QStringList lines = boxes.first().section(u'|', 1, 1).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(2), missing.Message());
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Remitra|")));
    EXPECT_TRUE(TApplicationHelper::Terminated());
}

TEST_F(ExceptionHandler, OutOfMemoryAsksUntilIgnored)
{
    const std::bad_alloc outOfMemory;
    // Retry first, then Ignore: three calls show only two boxes, so once Ignore has been chosen no
    // further box appears, yet each call still writes an event-log entry.
    answer = TExceptionLogUtils::maRetry;
    EXPECT_TRUE(Handle(outOfMemory));
    answer = TExceptionLogUtils::maIgnore;
    EXPECT_TRUE(Handle(outOfMemory));
    EXPECT_TRUE(Handle(outOfMemory));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(0).section(u'|', 2, 2),
              QString::number(TExceptionLogUtils::mbAbortRetryIgnore));
    EXPECT_TRUE(boxes.at(0).contains(QStringLiteral("ran out of memory")));
    EXPECT_EQ(eventLog->entries.size(), 3);
}

TEST(ProductName, VersionBeforeTheMainWindowThenItsTitle)
{
    TApplicationHelper::SetTitle(QStringLiteral("Vorläufig Titel"));
    // No main form is registered yet, so the name does not come from the title 'Vorläufig Titel'.
    EXPECT_EQ(TExceptionLogUtils::GetProductName(), QStringLiteral("Remitra"));
    EXPECT_TRUE(TApplicationHelper::IsMainFormVisible());

    bool visible = false;
    // From here the callback decides visibility, and SetShowMainForm(false) overrides a visible
    // form.
    TApplicationHelper::SetMainForm([&visible] { return visible; });
    TApplicationHelper::SetTitle(QStringLiteral("Remitra Verein"));
    EXPECT_FALSE(TApplicationHelper::IsMainFormVisible());
    visible = true;
    EXPECT_TRUE(TApplicationHelper::IsMainFormVisible());
    TApplicationHelper::SetShowMainForm(false);
    EXPECT_FALSE(TApplicationHelper::IsMainFormVisible());

    EXPECT_EQ(TExceptionLogUtils::GetProductName(), QStringLiteral("Remitra"));
    // Kept once taken from the main window.
    TApplicationHelper::SetTitle(QStringLiteral("Anders"));
    EXPECT_EQ(TExceptionLogUtils::GetProductName(), QStringLiteral("Remitra"));

    // Finalize forgets the kept name, so the next call takes it from the current title again:
    // 'Zweiter' from 'Zweiter Titel'.
    TExceptionLogUtils::Finalize();
    TApplicationHelper::SetTitle(QStringLiteral("Zweiter Titel"));
    EXPECT_EQ(TExceptionLogUtils::GetProductName(), QStringLiteral("Zweiter"));
    TExceptionLogUtils::Finalize();
    TApplicationHelper::ResetState();
}
} // namespace
