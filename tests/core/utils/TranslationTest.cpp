#include "core/utils/TTranslation.h"

#include "core/utils/TVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Builds a German translation that claims the given file version, with lrelease.
class Translation : public ::testing::Test
{
protected:
    void TearDown() override { TTranslation::Finalize(); }

    QString Build(const QString& pVersion)
    {
        const QString lrelease =
            QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
        if (!QFile::exists(lrelease))
            return {};
        const QString source = fDir.filePath(QStringLiteral("remitra_de.ts"));
        QFile ts(source);
        if (!ts.open(QIODevice::WriteOnly))
            return {};
        ts.write(QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="de_DE">
<context><name>TTranslation</name>
<message><source>FileVersion</source><translation>%1</translation></message></context>
<context><name>StringResources</name>
<message><source>4711</source><translation>Überweisung</translation></message></context>
<context><name>TExceptionLogUtils</name>
<message><source>bug report</source><translation>Fehlerbericht</translation></message></context>
</TS>)")
                     .arg(pVersion)
                     .toUtf8());
        ts.close();
        const QString target = fDir.filePath(QStringLiteral("remitra.de"));
        QProcess::execute(lrelease,
                          {QStringLiteral("-silent"), source, QStringLiteral("-qm"), target});
        return QFile::exists(target) ? target : QString();
    }

    QTemporaryDir fDir;
};

TEST_F(Translation, SameVersionIsInstalled)
{
    const QString file = Build(TVersion::GetFileInfo(fiFileVersion, {}, true));
    if (file.isEmpty())
        GTEST_SKIP() << "lrelease is not installed";
    TTranslation::InitializeFrom(file);
    EXPECT_TRUE(TTranslation::IsTranslationAvailable());
    EXPECT_EQ(TTranslation::GetStringResource(4711), QStringLiteral("Überweisung"));
    EXPECT_EQ(QCoreApplication::translate("TExceptionLogUtils", "bug report"),
              QStringLiteral("Fehlerbericht"));
}

TEST_F(Translation, OtherVersionKeepsTheProgramsTexts)
{
    const QString file = Build(QStringLiteral("1.2.3.4"));
    if (file.isEmpty())
        GTEST_SKIP() << "lrelease is not installed";
    TTranslation::InitializeFrom(file);
    EXPECT_FALSE(TTranslation::IsTranslationAvailable());
    EXPECT_EQ(TTranslation::GetStringResource(4711), QString());
    EXPECT_EQ(QCoreApplication::translate("TExceptionLogUtils", "bug report"),
              QStringLiteral("bug report"));
}

TEST_F(Translation, MissingOrDamagedFile)
{
    TTranslation::InitializeFrom(fDir.filePath(QStringLiteral("none.de")));
    EXPECT_FALSE(TTranslation::IsTranslationAvailable());
    TTranslation::Finalize();
    QFile damaged(fDir.filePath(QStringLiteral("damaged.de")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a translation");
    damaged.close();
    TTranslation::InitializeFrom(damaged.fileName());
    EXPECT_FALSE(TTranslation::IsTranslationAvailable());
}
} // namespace
