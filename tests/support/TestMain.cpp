// The one main of every test binary: the environment is private and German before the
// application object exists, so that every test sees the same formats and folders.
#include "tests/support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TTestEnvironment::Install();
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Remitra"));
        QApplication::setOrganizationName(QStringLiteral("QUOR Software"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Only after the application object is gone: it may still write into HOME as it ends. A
    // test run that leaves its folder behind fails, so a leak is seen where it starts.
    if (!TTestEnvironment::Remove() && result == 0)
        result = 1;
    return result;
}
