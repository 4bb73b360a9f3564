#pragma once

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

// Stand-in programs on a search path of the test's own, which note how they were called.
class SystemPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fBin = fDir.path() + QStringLiteral("/bin");
        ASSERT_TRUE(QDir().mkpath(fBin));
        UsePath(fBin + u':' + QString::fromLocal8Bit(qgetenv("PATH")));
    }
    void TearDown() override
    {
        TProcessParameters::Reset();
        TApplicationHelper::ResetState();
    }
    void UsePath(const QString& pPath)
    {
        fPath.reset();
        fPath = std::make_unique<TEnvironmentVariable>("PATH", pPath.toLocal8Bit().constData());
    }
    // A stand-in program that writes its arguments into "<name>.args" and then runs pBody.
    QString Script(const QString& pName, const QString& pBody = {})
    {
        const QString path = fBin + u'/' + pName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args.tmp'\n/bin/mv '%1.args.tmp' "
                                  "'%1.args'\n%2\n")
                       .arg(ArgsFile(pName), pBody)
                       .toLocal8Bit());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString ArgsFile(const QString& pName) const { return fDir.path() + u'/' + pName; }
    // The arguments the stand-in was called with; "<not run>" when it did not run within pWaitMs,
    // which is short only where the stand-in must not run at all.
    QString Called(const QString& pName, int pWaitMs = cHangLimitMs) const
    {
        QFile file(ArgsFile(pName) + QStringLiteral(".args"));
        for (int waited = 0; !file.exists() && waited < pWaitMs; waited += 20)
            QThread::msleep(20);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<not run>");
        return QString::fromLocal8Bit(file.readAll()).trimmed();
    }

    QTemporaryDir fDir;
    QString fBin;
    std::unique_ptr<TEnvironmentVariable> fPath;
};
