#pragma once

#include "system/mail/IMailProcessRunner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A stand-in for the user's mail program in a folder of the test: "xdg-email" there writes its
// arguments to a file beside itself and ends with the given code. While it lives, PATH holds only
// its folder, and the process runner never counts as elevated (test machines may run as root).
class TMailProgramStandIn
{
public:
    explicit TMailProgramStandIn(const QString& pFolder, int pExitCode = 0)
        : fFolder(pFolder), fOldPath(qgetenv("PATH"))
    {
        QDir().mkpath(fFolder);
        QFile script(fFolder + QStringLiteral("/xdg-email"));
        if (script.open(QIODevice::WriteOnly))
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n")
                             .arg(ArgumentsFile())
                             .arg(pExitCode)
                             .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(fFolder));
        IMailProcessRunner::SetService(nullptr);
        IMailProcessRunner::SetService(
            std::make_shared<TNotElevated>(IMailProcessRunner::Service(), fOnRun));
    }
    ~TMailProgramStandIn()
    {
        IMailProcessRunner::SetService(nullptr);
        qputenv("PATH", fOldPath);
    }
    TMailProgramStandIn(const TMailProgramStandIn&) = delete;
    TMailProgramStandIn& operator=(const TMailProgramStandIn&) = delete;

    // Runs on the program's side when the mail program is started, before it runs.
    void SetOnRun(std::function<void()> pOnRun) { *fOnRun = std::move(pOnRun); }
    bool WasRun() const { return QFile::exists(ArgumentsFile()); }
    // The arguments of the last run; empty when it did not run.
    QStringList Arguments() const
    {
        QFile file(ArgumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList result;
        for (const QByteArray& argument : file.readAll().split('\0'))
            result << QString::fromUtf8(argument);
        result.removeLast();
        return result;
    }

private:
    class TNotElevated : public IMailProcessRunner
    {
    public:
        TNotElevated(std::shared_ptr<IMailProcessRunner> pReal,
                     std::shared_ptr<std::function<void()>> pOnRun)
            : fReal(std::move(pReal)), fOnRun(std::move(pOnRun))
        {}
        bool IsElevated() override { return false; }
        void StartNonElevated(const QString&, const QString&, const QString&) override {}
        void GiveToNonElevatedUser(const QString&) override {}
        int Run(const QString& pProgram, const QStringList& pArguments, int pTimeoutMs) override
        {
            if (*fOnRun)
                (*fOnRun)();
            return fReal->Run(pProgram, pArguments, pTimeoutMs);
        }

    private:
        std::shared_ptr<IMailProcessRunner> fReal;
        std::shared_ptr<std::function<void()>> fOnRun;
    };

    QString ArgumentsFile() const { return fFolder + QStringLiteral("/arguments.bin"); }

    QString fFolder;
    QByteArray fOldPath;
    std::shared_ptr<std::function<void()>> fOnRun = std::make_shared<std::function<void()>>();
};
