#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Removes the temporary HOME also where a test left a folder without write permission, which
// would otherwise make the removal stop half-way and leave the folder in the system's temp.
bool RemoveHomeFolder(const QString& pPath)
{
    if (!QFileInfo::exists(pPath))
        return true;
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(pPath, writable);
    QDirIterator folders(pPath, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
    {
        const QString folder = folders.next();
        if (!QFileInfo(folder).isSymLink())
            QFile::setPermissions(folder, writable);
    }
    QDir(pPath).removeRecursively();
    return !QFileInfo::exists(pPath);
}

// Removes the folder once this process has ended, however it ends: a late destructor that
// writes into HOME again, an abort or a kill by the parent test would otherwise leave the folder
// in the system's temp. A helper process waits for the end of the pipe that only this process
// holds open; it is made before the application object, while the process has one thread.
void RemoveWhenThisProcessEnds(const QString& pPath)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t helper = ::fork();
    if (helper < 0)
    {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (helper > 0)
    {
        ::close(ends[0]);
        return;
    }
    // Holds nothing of the test's open: a parent that reads the test's output or waits for its
    // pipes must not wait for this helper. Standard error stays for the report below.
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    for (int fd = STDERR_FILENO + 1, last = static_cast<int>(::sysconf(_SC_OPEN_MAX)); fd < last;
         ++fd)
        if (fd != ends[0])
            ::close(fd);
    // A Ctrl+C on the test's terminal reaches this helper too; it must still clean up.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    char byte;
    ssize_t got = 0;
    do
        got = ::read(ends[0], &byte, 1);
    while (got < 0 && errno == EINTR);
    if (QFileInfo::exists(pPath) && !RemoveHomeFolder(pPath))
        std::fprintf(stderr, "test environment: %s could not be removed\n", qPrintable(pPath));
    ::_exit(0);
}

// The temporary HOME of this process; empty before the environment is installed.
QString& HomePath()
{
    static QString path;
    return path;
}

void SetEnv(const char* pName, const QString& pValue)
{
    ::setenv(pName, pValue.toLocal8Bit().constData(), 1);
}
} // namespace

void TTestEnvironment::Install()
{
    QString& home = HomePath();
    if (!home.isEmpty())
        return;
    QTemporaryDir made(QDir::tempPath() + "/remitra-test-XXXXXX");
    made.setAutoRemove(false);
    home = made.path();
    RemoveWhenThisProcessEnds(home);
    const QString root = home;
    for (const char* sub : {".config", ".local/share", ".cache", "Desktop", "Dokumente", "tmp"})
        QDir(root).mkpath(QString::fromLatin1(sub));

    SetEnv("HOME", root);
    SetEnv("XDG_CONFIG_HOME", root + "/.config");
    SetEnv("XDG_DATA_HOME", root + "/.local/share");
    SetEnv("XDG_CACHE_HOME", root + "/.cache");
    // Qt insists on a private runtime folder.
    QFile::setPermissions(root + "/tmp", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    SetEnv("XDG_RUNTIME_DIR", root + "/tmp");
    SetEnv("TMPDIR", root + "/tmp");
    // A test never talks to a real bank: FinTS goes to the test bank on loopback only.
    SetEnv("REMITRA_FINTS_LOOPBACK_ONLY", "1");
    // Nor a real printer: every job becomes a PDF file below HOME.
    SetEnv("REMITRA_PRINT_FOLDER", root + "/printed");
    SetEnv("LANG", "de_DE.UTF-8");
    SetEnv("LC_ALL", "de_DE.UTF-8");
    if (!std::getenv("QT_QPA_PLATFORM"))
        SetEnv("QT_QPA_PLATFORM", "offscreen");
    // The programs the tests start must end on their own, also when they open their main window.
    SetEnv("REMITRA_CLOSE_AFTER_START", "1");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

bool TTestEnvironment::Remove()
{
    const QString& home = HomePath();
    if (home.isEmpty() || RemoveHomeFolder(home))
        return true;
    std::fprintf(stderr, "test environment: %s could not be removed\n", qPrintable(home));
    return false;
}

QString TTestEnvironment::Home()
{
    return HomePath();
}

QString TTestEnvironment::TestDataDir()
{
#ifdef REMITRA_TESTDATA_DIR
    const QString dir = QDir::cleanPath(QStringLiteral(REMITRA_TESTDATA_DIR));
#else
    const QString dir = QDir::cleanPath(QDir::currentPath() + "/../shared/testdata");
#endif
    return QFileInfo(dir).isDir() ? dir : QString();
}

bool TTestEnvironment::RequireTestData()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool TTestEnvironment::RemoveTree(const QString& pPath)
{
    const QString home = Home();
    const QString path = QDir::cleanPath(pPath);
    if (home.isEmpty() || pPath.isEmpty() || !QDir::isAbsolutePath(path) ||
        !(path + u'/').startsWith(QDir::cleanPath(home) + u'/') || path == QDir::cleanPath(home))
    {
        ADD_FAILURE() << "refusing to remove a folder outside the test's HOME: "
                      << pPath.toStdString();
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // Resolved again, so a link inside HOME cannot lead the removal elsewhere.
    const QString canonical = info.isSymLink() ? path : info.canonicalFilePath();
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    if (!(canonical + u'/').startsWith(canonicalHome + u'/'))
    {
        ADD_FAILURE() << "refusing to remove a folder that resolves outside the test's HOME: "
                      << pPath.toStdString();
        return false;
    }
    if (info.isSymLink())
        return QFile::remove(path);
    return QDir(canonical).removeRecursively();
}
