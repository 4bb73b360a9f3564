#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

// The temporary HOME of this process. It outlives every singleton made after it, so when a late
// destructor writes into HOME again, the folder is still removed and the writer is named.
struct THomeFolder
{
    QString Path;
    bool Removed = false;

    ~THomeFolder()
    {
        if (Path.isEmpty() || !QFileInfo::exists(Path))
            return;
        if (Removed)
            std::fprintf(stderr,
                         "test environment: %s was written again after the tests ended\n",
                         qPrintable(Path));
        if (!RemoveHomeFolder(Path))
            std::fprintf(stderr, "test environment: %s could not be removed\n",
                         qPrintable(Path));
    }
};

std::unique_ptr<THomeFolder>& HomeDir()
{
    static std::unique_ptr<THomeFolder> dir;
    return dir;
}

void SetEnv(const char* pName, const QString& pValue)
{
    ::setenv(pName, pValue.toLocal8Bit().constData(), 1);
}
} // namespace

void TTestEnvironment::Install()
{
    auto& home = HomeDir();
    if (home)
        return;
    QTemporaryDir made(QDir::tempPath() + "/remitra-test-XXXXXX");
    made.setAutoRemove(false);
    home = std::make_unique<THomeFolder>();
    home->Path = made.path();
    const QString root = home->Path;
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
    auto& home = HomeDir();
    if (!home || home->Removed)
        return true;
    if (RemoveHomeFolder(home->Path))
    {
        home->Removed = true;
        return true;
    }
    std::fprintf(stderr, "test environment: %s could not be removed\n", qPrintable(home->Path));
    return false;
}

QString TTestEnvironment::Home()
{
    return HomeDir() ? HomeDir()->Path : QString();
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
