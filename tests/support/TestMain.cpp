// The one main of every test binary: the environment is private and German before the
// application object exists, so that every test sees the same formats and folders.
#include "tests/support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TTestEnvironment::Install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Remitra"));
    QApplication::setOrganizationName(QStringLiteral("QUOR Software"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TTestEnvironment::Remove();
    return result;
}
