/*
 * Base fixture that gives each test a HOME with German XDG folder names and a work folder of its
 * own below HOME. Afterwards it clears the trash, the recent files, the bookmarks and the mount
 * table. SetUp writes user-dirs.dirs and only then resets the special-folder cache, so the next
 * lookup reads the German names. TearDown removes the file and resets the cache again. Derived
 * fixtures must call ShellTestHome::SetUp before their own setup.
 */
#pragma once

#include "core/paths/TMountTable.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The test's temporary HOME dressed as a German desktop: user-dirs.dirs with the German folder
// names, a work folder of its own, and the trash, recent files and bookmarks emptied afterwards.
class ShellTestHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TTestEnvironment::Home().isEmpty());
        ASSERT_TRUE(fWork.isValid());
        // fWork is created from Home() + "/work-XXXXXX" when the fixture is constructed; this
        // check confirms it landed there.
        ASSERT_TRUE(fWork.path().startsWith(TTestEnvironment::Home()));
        for (const char* folder : {"Schreibtisch", "Dokumente", "Downloads", "Bilder"})
            QDir(Home()).mkpath(QString::fromLatin1(folder));
        WriteFile(Config() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        // The reset comes after the file is written, so special-folder lookups see the German
        // names instead of values cached by an earlier test.
        TQuorItemIdList::ResetSpecialFolderCache();
    }
    void TearDown() override
    {
        QFile::remove(Config() + "/user-dirs.dirs");
        QFile::remove(Config() + "/gtk-3.0/bookmarks");
        QFile::remove(Data() + "/recently-used.xbel");
        TTestEnvironment::RemoveTree(Data() + "/Trash");
        // Clears any source installed by UseMountTable.
        TMountTable::SetSourceFile(QString());
        TQuorItemIdList::ResetSpecialFolderCache();
    }

    static QString Home() { return TTestEnvironment::Home(); }
    static QString Config() { return Home() + "/.config"; }
    static QString Data() { return Home() + "/.local/share"; }
    QString Work() const { return fWork.path(); }

    static void WriteFile(const QString& pPath, const QByteArray& pContent)
    {
        // section('/', 0, -2) drops the last path component, giving the parent folder; a failed
        // ASSERT returns only from this helper.
        QDir().mkpath(pPath.section('/', 0, -2));
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pContent);
    }
    static QByteArray Read(const QString& pPath)
    {
        QFile file(pPath);
        // A missing file reads as the marker "<fehlt>", so comparing it with expected content
        // fails visibly instead of matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }
    // The paths of a folder's objects, sorted, as a view lists them.
    static QStringList ListedPaths(const IItemIdListPtr& pFolder)
    {
        QStringList paths;
        // The cast picks the QObject* constructor for the null argument.
        TNodewalk cursor(static_cast<QObject*>(nullptr));
        cursor.SetFolderIdList(pFolder);
        while (cursor.Next())
            paths << cursor.FullPath();
        paths.sort();
        return paths;
    }
    // A mount table of its own: "/" and whatever the test adds.
    void UseMountTable(const QByteArray& pLines)
    {
        // "/" always comes first, so the drive listing begins with the root and then shows the
        // added mounts.
        WriteFile(Work() + "/mounts", "/dev/sda1 / ext4 rw 0 0\n" + pLines);
        TMountTable::SetSourceFile(Work() + "/mounts");
    }

    QTemporaryDir fWork{TTestEnvironment::Home() + "/work-XXXXXX"};
};
