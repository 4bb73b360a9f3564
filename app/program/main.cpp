// Entry point of the remitra program.
#include "RemitraBuild.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace
{
bool HasArgument(int argc, char** argv, const char* pName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], pName) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (HasArgument(argc, argv, "--version"))
    {
        QTextStream(stdout) << "Remitra " << REMITRA_VERSION_TEXT << " (" << REMITRA_BUILD_DATE
                            << ")\n";
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Remitra"));
    QApplication::setOrganizationName(QStringLiteral("QUOR Software"));
    return 0;
}
