/*
 * Checks how special folders, product folders, placeholders and path templates resolve on a
 * desktop that uses XDG user directories. The fixture gives each test its own home and points
 * HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at it. It writes a user-dirs.dirs with three entries and
 * then clears TPath's caches, so each lookup reads this setup. Tear-down restores the saved
 * variables and clears the caches again.
 */
#include "core/paths/TPath.h"

#include "core/paths/Nodewalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A home of its own with a German desktop's user directories, so that every special folder is
// read afresh from it.
class SpecialFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.isValid());
        // Current values are saved before being overwritten, so TearDown can put them back.
        fSaved = {{"HOME", Get("HOME")},
                  {"XDG_CONFIG_HOME", Get("XDG_CONFIG_HOME")},
                  {"XDG_DATA_HOME", Get("XDG_DATA_HOME")}};
        // .config must exist before the dirs file is written into it; .local/share is only named,
        // never created.
        QDir(fHome.path()).mkpath(".config");
        ::setenv("HOME", Home().toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (Home() + "/.config").toLocal8Bit().constData(), 1);
        ::setenv("XDG_DATA_HOME", (Home() + "/.local/share").toLocal8Bit().constData(), 1);
        QFile dirs(Home() + "/.config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // "$HOME" is left in the entries for the reader to expand. Pictures has no entry, so that
        // folder falls back to its default.
        dirs.write("# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        dirs.close();
        // This runs after the variables change; otherwise folders cached earlier would still point
        // at the real home.
        TPath::ResetCaches();
    }

    void TearDown() override
    {
        // The saved values go back before the caches are cleared, so the next test resolves
        // against them.
        for (const auto& [name, value] : fSaved)
            ::setenv(name, value.constData(), 1);
        TPath::ResetCaches();
    }

    QString Home() const { return fHome.path(); }

private:
    static QByteArray Get(const char* pName) { return qgetenv(pName); }

    QTemporaryDir fHome;
    // The names are string literals, so the pointers stay valid for the fixture's whole life.
    QList<std::pair<const char*, QByteArray>> fSaved;
};

TEST_F(SpecialFolderTest, FoldersComeFromTheXdgDirectories)
{
    // SF_PERSONAL maps to the documents entry. A folder without an entry gets its default name
    // under the home.
    EXPECT_EQ(GetSpecialFolderPath(SF_PERSONAL), Home() + "/Dokumente");
    EXPECT_EQ(GetSpecialFolderPath(SF_DESKTOPDIRECTORY), Home() + "/Schreibtisch");
    EXPECT_EQ(GetSpecialFolderPath(SF_DOWNLOADS), Home() + "/Downloads");
    EXPECT_EQ(GetSpecialFolderPath(SF_MYPICTURES), Home() + "/Pictures"); // no entry: default
    // Application-data folders come from the XDG variables. The common variants resolve to the
    // same local data folder.
    EXPECT_EQ(GetSpecialFolderPath(SF_APPDATA), Home() + "/.config");
    EXPECT_EQ(GetSpecialFolderPath(SF_LOCAL_APPDATA), Home() + "/.local/share");
    EXPECT_EQ(GetSpecialFolderPath(SF_COMMON_APPDATA), Home() + "/.local/share");
    EXPECT_EQ(GetSpecialFolderPath(SF_COMMON_DOCUMENTS), Home() + "/.local/share");
    EXPECT_EQ(GetSpecialFolderPath(SF_PROFILE), Home());
    // Folders with no counterpart here give empty text, and the x86 program folder equals the
    // ordinary one.
    EXPECT_EQ(GetSpecialFolderPath(SF_DRIVES), "");
    EXPECT_EQ(GetSpecialFolderPath(SF_BITBUCKET), "");
    EXPECT_EQ(GetSpecialFolderPath(SF_PROGRAM_FILESX86), GetSpecialFolderPath(SF_PROGRAM_FILES));
    EXPECT_FALSE(GetSpecialFolderPath(SF_PROGRAM_FILES).isEmpty());
}

TEST_F(SpecialFolderTest, ProductFoldersAndTheirOwnerOnlyCreation)
{
    const QString appData = Home() + "/.config/QUOR Software/Remitra/";
    // A product path is the special folder, then a maker folder, then the product, with a trailing
    // delimiter. It is created only when the third argument is true.
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_APPDATA, "Remitra"), appData);
    EXPECT_FALSE(QFileInfo::exists(appData));
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_APPDATA, "Remitra", true), appData);
    ASSERT_TRUE(QFileInfo(appData).isDir());
    // Both the product folder and the maker folder above it are created with owner-only
    // permissions.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(appData).permissions(), ownerOnly);
    EXPECT_EQ(QFileInfo(Home() + "/.config/QUOR Software").permissions(), ownerOnly);

    // Documents get no maker folder.
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_COMMON_DOCUMENTS, "Remitra"),
              Home() + "/.local/share/Remitra/");
    // The upper-case "APPLICATION.TITLE" resolves to the same folder as the explicit product name
    // above; the lower-case text is kept as a literal folder name.
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_APPDATA, "APPLICATION.TITLE"), appData);
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_APPDATA, "application.title"),
              Home() + "/.config/QUOR Software/application.title/");
}

TEST_F(SpecialFolderTest, MissingFolderGivesNothingWhileAppDataPathStaysRelative)
{
    // A special folder with no location here gives empty text, even when creation is requested.
    EXPECT_EQ(TPath::GetProductPathForSpecialFolder(SF_COOKIES, "Remitra", true), "");
    EXPECT_EQ(TPath::GetAppDataPath("Remitra", false, false),
              Home() + "/.config/QUOR Software/Remitra/");
    // Without arguments, GetAppDataPath gives the same folder as the explicit product name.
    EXPECT_EQ(TPath::GetAppDataPath(), Home() + "/.config/QUOR Software/Remitra/");
}

TEST_F(SpecialFolderTest, PlaceholdersExpandAndNormaliseBothWays)
{
    EXPECT_EQ(TPath::ExpandSpecialFolder("%SF_APPDATA%/x"), Home() + "/.config/x");
    // Placeholder names match in any case, and an empty input stays empty.
    EXPECT_EQ(TPath::ExpandSpecialFolder("%sf_appdata%/x"), Home() + "/.config/x");
    EXPECT_EQ(TPath::ExpandSpecialFolder(""), "");

    const QString inAppData = Home() + "/.config/QUOR Software/Remitra/Remitra.config";
    // The application data folder is longer than the profile folder and wins.
    EXPECT_EQ(TPath::NormalizeSpecialFolder(inAppData),
              "%SF_APPDATA%/QUOR Software/Remitra/Remitra.config");
    // Normalising keeps the rest of the path after the placeholder, so expanding it gives back the
    // original path exactly.
    EXPECT_EQ(TPath::ExpandSpecialFolder(TPath::NormalizeSpecialFolder(inAppData)), inAppData);
    EXPECT_EQ(TPath::NormalizeSpecialFolder(Home() + "/Dokumente/a.xml"), "%SF_PERSONAL%/a.xml");
    // A path under no known folder comes back unchanged.
    EXPECT_EQ(TPath::NormalizeSpecialFolder("/nowhere/x"), "/nowhere/x");
}

TEST_F(SpecialFolderTest, PathTemplates)
{
    // %temp%, %date% and %Time% match in any case. Date and time are written as YYYY-MM-DD and
    // HH-MM-SS, joined by an underscore.
    const QString expanded = ExpandPathTemplate("%temp%/export_%date%_%Time%.xml");
    EXPECT_TRUE(expanded.startsWith(QDir::tempPath() + "/export_")) << expanded.toStdString();
    EXPECT_TRUE(QRegularExpression("_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.xml$")
                    .match(expanded)
                    .hasMatch())
        << expanded.toStdString();
    EXPECT_EQ(ExpandPathTemplate("%MYDOCUMENTS%;%mydocuments%"),
              Home() + "/Dokumente;" + Home() + "/Dokumente");
    // Each variable expands in place with no path logic, so two absolute folders are simply
    // concatenated.
    EXPECT_EQ(ExpandPathTemplate("%USERPROFILE%/%APPDATA%"), Home() + "/" + Home() + "/.config");
    // A lone % and an unknown variable name are both left as written.
    EXPECT_EQ(ExpandPathTemplate("100% sure %NO_SUCH_VARIABLE_HERE%"),
              "100% sure %NO_SUCH_VARIABLE_HERE%");
}
} // namespace
