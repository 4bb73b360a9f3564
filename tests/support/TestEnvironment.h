#pragma once

#include <QFileInfo>
#include <QString>

// The private world every test binary runs in: a temporary HOME with its own XDG folders, so that
// nothing a test writes reaches the real user's files, and a German locale pinned for the formats.
class TTestEnvironment
{
public:
    // Sets up the environment before the application object exists; safe to call once per process.
    static void Install();
    // Removes the temporary HOME; false, with the folder named on stderr, when it stays behind.
    static bool Remove();

    static QString Home();
    // The folder of the shared reference data; empty when it is not present.
    static QString TestDataDir();
    // True when a test must fail instead of skipping because reference data is missing.
    static bool RequireTestData();
    // Removes a folder tree that lies inside the test's temporary HOME; anything else (an empty
    // path, which Qt reads as the current folder, or a real system path) is refused and reported,
    // so a broken path lookup can never make a test delete outside its sandbox.
    static bool RemoveTree(const QString& pPath);
};

// Skips the current test when the shared reference data is absent, or fails it when CI is set.
#define REMITRA_REQUIRE_TESTDATA(relativePath)                                                     \
    do                                                                                             \
    {                                                                                              \
        const QString requiredPath_ = TTestEnvironment::TestDataDir() + "/" + (relativePath);      \
        if (TTestEnvironment::TestDataDir().isEmpty() || !QFileInfo::exists(requiredPath_))        \
        {                                                                                          \
            if (TTestEnvironment::RequireTestData())                                               \
                FAIL() << "reference data missing: " << requiredPath_.toStdString();               \
            GTEST_SKIP() << "reference data missing: " << requiredPath_.toStdString();             \
        }                                                                                          \
    } while (false)
