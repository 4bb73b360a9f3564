/*
 * Support shared by the parser tests: a services implementation that notes each standard-option
 * call as a short text, and a fixture built around it. In SetUp the fixture installs the recorder
 * and resets the exit code, and it registers a recording log handler. TearDown undoes this and
 * also releases the registry parser instance and the process parameters, so each test parses its
 * own arguments. A test sets its arguments with SetArguments before any parse and compares the
 * text in calls.
 */
#pragma once

#include "core/cmdline/IStandardOptionServices.h"
#include "core/cmdline/TCommandLineParser.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/log/TMessageManager.h"
#include "tests/support/TRecordingMessageHandler.h"

#include <QStringList>

#include <gtest/gtest.h>

// Notes every call of the standard options as one line, in order.
class TRecordingOptionServices : public IStandardOptionServices
{
public:
    // Always reports success.
    bool SetShortcutRunAsAdministrator(const QString& pShortcutPath) override
    {
        calls << QStringLiteral("runas:") + pShortcutPath;
        return true;
    }
    void EndWithoutMainWindow() override { calls << QStringLiteral("end"); }
    void SetShortDateFormat(const QString& pFormat, const QString& pDateSeparator) override
    {
        // An empty separator leaves a trailing bar, e.g. "date:yyyyMMdd|".
        calls << QStringLiteral("date:%1|%2").arg(pFormat, pDateSeparator);
    }
    void SupplyUser(const QString& pUserName, const QString& pPassword) override
    {
        calls << QStringLiteral("user:%1|%2").arg(pUserName, pPassword);
    }
    void ProcessMailCommandLineOptions() override { calls << QStringLiteral("mail"); }

    // Tests clear this between passes to tell the two apart.
    QStringList calls;
};

// Owns the process parameters, the parser instance, the standard-option services and the exit
// code for one test, and gives them back as they were.
class TCommandLineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = std::make_shared<TRecordingOptionServices>();
        // Installed before any parse, so the parser's calls reach the recorder.
        IStandardOptionServices::Install(services);
        TExitCode::Set(0);
        log = std::make_shared<TRecordingMessageHandler>();
        TMessageManager::Enregister(log);
    }
    void TearDown() override
    {
        TMessageManager::Deregister(log);
        // Released so the next test's GetInstance builds a new instance from its own arguments.
        TQuorCommandLineParser::ReleaseInstance();
        TProcessParameters::Reset();
        TCommandLineParser::ForgetRememberedUser();
        // Takes the recorder out of the parser's reach before the fixture's pointer to it goes
        // away.
        IStandardOptionServices::Install(nullptr);
        TExitCode::Set(0);
    }
    static void SetArguments(const QStringList& pArguments)
    {
        // The fixed program path fills index 0, so the given arguments start at index 1.
        TProcessParameters::Set(QStringList{QStringLiteral("/usr/bin/remitra")} + pArguments);
    }

    std::shared_ptr<TRecordingOptionServices> services;
    std::shared_ptr<TRecordingMessageHandler> log;
};
