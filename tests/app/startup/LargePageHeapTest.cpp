// The launcher starts itself once more with the allocator's large pages, keeps other settings of
// the allocator, and leaves a setting of the user's own as it is; the start that goes on hands the
// programs it starts the user's settings again. This test program takes the launcher's part:
// started with cStart, it runs the launcher's step and writes the allocator settings of the start
// that goes on, and beside them those it hands on, before any test runs.
#include "app/program/TLargePageHeap.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
constexpr const char* cStart = "REMITRA_TEST_LARGE_PAGE_REPORT";
constexpr const char* cAgain = "REMITRA_TEST_LARGE_PAGE_AGAIN";
constexpr const char* cHandedSuffix = ".handed";

// Writes pStart and the allocator's settings as the environment holds them now, pAbsent where it
// holds none.
void Report(const std::string& pPath, const char* pStart, const char* pAbsent)
{
    if (std::FILE* file = std::fopen(pPath.c_str(), "w"))
    {
        const char* settings = std::getenv("GLIBC_TUNABLES");
        std::fprintf(file, "%s%s", pStart, settings ? settings : pAbsent);
        std::fclose(file);
    }
}

__attribute__((constructor)) void TakeTheLaunchersPart(int, char** pArgv, char**)
{
    const char* report = std::getenv(cStart);
    if (!report)
        return;
    if (std::getenv(cAgain))
    {
        Report(report, "again:", "");
        // The second start runs the launcher's step as well, which hands the settings back.
        TLargePageHeap::Ensure(pArgv);
    }
    else
    {
        ::setenv(cAgain, "1", 1);
        TLargePageHeap::Ensure(pArgv);
        Report(report, "once:", "");
    }
    Report(std::string(report) + cHandedSuffix, "", "(none)");
    std::_Exit(0);
}

struct THeapCase
{
    const char* Name;
    // Null: not set.
    const char* Given;
    const char* Started;
};

class LargePageHeap : public ::testing::TestWithParam<THeapCase>
{
};

TEST_P(LargePageHeap, StartsAgainWithTheAllocatorsLargePages)
{
    const QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("settings"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(cStart), report);
    environment.remove(QString::fromLatin1(cAgain));
    if (GetParam().Given)
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(GetParam().Given));
    else
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {});
    ASSERT_TRUE(process.waitForFinished(-1));
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray(GetParam().Started), written.readAll());
    // What the programs it starts get is what the user gave.
    QFile handed(report + QLatin1String(cHandedSuffix));
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray(GetParam().Given ? GetParam().Given : "(none)"), handed.readAll());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LargePageHeap,
    ::testing::Values(
        THeapCase{"NoneGiven", nullptr,
                  "again:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152:glibc.malloc."
                  "tcache_count=250:glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold="
                  "33554432"},
        THeapCase{"OthersKept", "glibc.malloc.arena_max=2",
                  "again:glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad="
                  "2097152:glibc.malloc.tcache_count=250:glibc.malloc.mmap_threshold=33554432"},
        THeapCase{"OwnSettingOfOursStands", "glibc.malloc.tcache_count=0",
                  "again:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1:glibc.malloc.top_pad="
                  "2097152:glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=33554432"},
        THeapCase{"OwnLargePageSettingStands", "glibc.malloc.hugetlb=0",
                  "once:glibc.malloc.hugetlb=0"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
