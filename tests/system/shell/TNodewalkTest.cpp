/*
 * Tests TNodewalk, the cursor that walks a folder's objects and answers their names, sizes, types,
 * column texts, renames and show options, on the German test home from ShellTestHome. A test sets
 * a folder or special folder and then either walks it with Next or selects one object with
 * SetObjectName and asks about it. SetFolder and SetFolderIdList clear the selected object.
 * BrowseObject enters the selected object, and SelectParent returns with the left folder selected
 * as the object. Dialogs go through a scripted service installed with TDialog::SetService, and the
 * network through a fake browser; each test resets what it installs.
 */
#include "system/shell/TNodewalk.h"

#include "ShellTestHome.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "core/utils/TSystem.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TQuorTrash.h"
#include "tests/system/network/FakeNetworkBrowser.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// Each test starts with a hidden empty file, a 2000-byte PDF, a short text file and an empty
// folder in the work folder.
class NodewalkCursorTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        WriteFile(Work() + "/brief.txt", "Hallo");
        WriteFile(Work() + "/Auszug.pdf", QByteArray(2000, 'x'));
        WriteFile(Work() + "/.versteckt", "");
        QDir(Work()).mkpath("Ablage");
    }

    // The in-folder names the cursor walks, in order.
    static QStringList Walk(TNodewalk& pCursor)
    {
        QStringList names;
        while (pCursor.Next())
            names << pCursor.GetShellObjectName(true);
        return names;
    }
};

TEST_F(NodewalkCursorTest, WalksAFolderWithNamesSizesAndTypes)
{
    TNodewalk cursor;
    cursor.SetFolder(Work());
    EXPECT_EQ(cursor.GetFolder(), Work() + "/");
    // Hidden objects are walked too, and GetFolder returns the folder with a trailing slash.
    EXPECT_EQ(Walk(cursor), QStringList({".versteckt", "Ablage", "Auszug.pdf", "brief.txt"}));

    cursor.SetObjectName("Auszug.pdf");
    EXPECT_EQ(cursor.ObjectName(), "Auszug.pdf");
    EXPECT_EQ(cursor.FullPath(), Work() + "/Auszug.pdf");
    EXPECT_FALSE(cursor.IsFolder());
    EXPECT_EQ(cursor.GetFileSize(), 2000);
    // 2000 bytes show as "2 KB" in the size column.
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::Size(), false), "2 KB");
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::ElementType(), false), "PDF-Dokument");
    EXPECT_TRUE(cursor.CanRename());

    cursor.SetObjectName("Ablage");
    EXPECT_TRUE(cursor.IsFolder());
    // Column index 2 holds the element type; a folder shows "Dateiordner" there and an empty size.
    EXPECT_EQ(cursor.GetColumnText(2, false), "Dateiordner");
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::Size(), false), "");

    cursor.SetObjectName(".versteckt");
    EXPECT_TRUE(cursor.IsHidden());
    // The attribute column gives "H" for the dot file.
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::Attributes(), false), "H");
}

TEST_F(NodewalkCursorTest, FilterKeepsFolders)
{
    TNodewalk cursor;
    cursor.SetFolder(Work());
    cursor.SetFilter("*.txt");
    EXPECT_EQ(cursor.GetFilter(), "*.txt");
    // Folders pass any filter, so Ablage stays next to brief.txt.
    EXPECT_EQ(Walk(cursor), QStringList({"Ablage", "brief.txt"}));
    cursor.SetFilter("*.pdf;*.txt");
    // Two masks separated by ';' keep both files plus the folder, 3 objects, while the hidden file
    // matches neither mask.
    EXPECT_EQ(Walk(cursor).size(), 3);
    cursor.SetFilter("*");
    EXPECT_EQ(cursor.GetFilter(), "*");
}

TEST_F(NodewalkCursorTest, UnknownObjectNamesObjectAndFolder)
{
    TNodewalk cursor;
    cursor.SetFolder(Work());
    try
    {
        cursor.SetObjectName("fehlt.txt");
        FAIL() << "no error";
    }
    catch (const ENodewalkError& error)
    {
        // The message quotes the object name and the folder with its trailing slash.
        EXPECT_EQ(error.Message(),
                  "Error: Cannot find Object \"fehlt.txt\" in Folder \"" + Work() + "/\"");
    }
    TNodewalk noFolder;
    // Without a folder, any object name is refused with the same error type.
    EXPECT_THROW(noFolder.SetObjectName("x"), ENodewalkError);
}

TEST_F(NodewalkCursorTest, InvalidListsAreRefused)
{
    TNodewalk cursor;
    // A null list is an argument error, distinct from the ENodewalkError raised for a missing
    // object.
    EXPECT_THROW(cursor.SetAbsoluteItemIdList(nullptr), EInvalidArgument);
    try
    {
        cursor.SetAbsoluteItemIdList(TQuorItemIdList::Parse(Work() + "/fehlt"));
        FAIL() << "no error";
    }
    catch (const ENodewalkError& error)
    {
        // A missing path is reported with code 3, and the path follows a CR LF pair in the
        // message.
        EXPECT_EQ(error.ErrorCode(), 3u);
        EXPECT_TRUE(error.Message().endsWith("\r\n" + Work() + "/fehlt"));
    }
}

TEST_F(NodewalkCursorTest, SettingTheFolderClearsTheObject)
{
    // Constructing from a file path selects its folder, with the file as the object.
    TNodewalk cursor(Work() + "/brief.txt");
    EXPECT_EQ(cursor.ObjectName(), "brief.txt");
    EXPECT_EQ(cursor.GetFolder(), Work() + "/");
    EXPECT_TRUE(cursor.CheckIfValid(false));
    // Setting the same folder again still clears the object.
    cursor.SetFolderIdList(cursor.FolderIdList());
    EXPECT_EQ(cursor.ObjectName(), "");
    // Names asked without object are the folder's.
    EXPECT_EQ(cursor.FullPath(), Work());
    cursor.SetObjectName("Ablage");
    // BrowseObject enters the selected folder, which has nothing to walk. SelectParent then
    // returns to the work folder with Ablage selected again.
    EXPECT_TRUE(cursor.BrowseObject());
    EXPECT_EQ(cursor.GetFolder(), Work() + "/Ablage/");
    EXPECT_FALSE(cursor.Next());
    EXPECT_TRUE(cursor.SelectParent());
    EXPECT_EQ(cursor.ObjectName(), "Ablage");
}

TEST_F(NodewalkCursorTest, RenameNeverReplacesAnotherObject)
{
    auto dialogs = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(dialogs);
    TNodewalk cursor(Work() + "/brief.txt");
    QString name = "Auszug.pdf";
    // A clash with an existing name fails, resets the argument to the current name and leaves the
    // other file's content untouched.
    EXPECT_FALSE(cursor.RenameObject(name));
    EXPECT_EQ(name, "brief.txt");
    EXPECT_TRUE(QFile::exists(Work() + "/Auszug.pdf"));
    EXPECT_EQ(Read(Work() + "/Auszug.pdf"), QByteArray(2000, 'x'));
    // The refusal reaches the user with its reason and the name that has to change.
    ASSERT_EQ(dialogs->CallCount(), 1);
    EXPECT_EQ(dialogs->Calls().constLast().Text,
              "„brief.txt“ kann nicht in „Auszug.pdf“ umbenannt werden: In diesem Ordner gibt es "
              "bereits eine Datei oder einen Ordner mit dem Namen „Auszug.pdf“.");
    // A slash is not allowed in a name, and the second dialog opens with the invalid-name text.
    name = "a/b";
    EXPECT_FALSE(cursor.RenameObject(name));
    ASSERT_EQ(dialogs->CallCount(), 2);
    EXPECT_TRUE(dialogs->Calls().constLast().Text.startsWith("„a/b“ ist kein gültiger Name."));
    // Without error messages the cursor only answers.
    cursor.ShowErrorMessages = false;
    name = "Auszug.pdf";
    // With ShowErrorMessages off the call still fails, but no third dialog is recorded.
    EXPECT_FALSE(cursor.RenameObject(name));
    EXPECT_EQ(dialogs->CallCount(), 2);
    // The dialog service is cleared before a rename that succeeds; afterwards both the argument
    // and the cursor carry the new name.
    TDialog::SetService(nullptr);
    name = "Brief an Bank.txt";
    EXPECT_TRUE(cursor.RenameObject(name));
    EXPECT_EQ(name, "Brief an Bank.txt");
    EXPECT_TRUE(QFile::exists(Work() + "/Brief an Bank.txt"));
    EXPECT_EQ(cursor.FullPath(), Work() + "/Brief an Bank.txt");
}

TEST_F(NodewalkCursorTest, DesktopIsTheGermanDesktopFolder)
{
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_DESKTOP);
    // SF_DESKTOP resolves through user-dirs.dirs to Schreibtisch, and its walk adds the virtual
    // objects to the folder's own files.
    EXPECT_EQ(cursor.GetFolder(), Home() + "/Schreibtisch/");
    const QStringList names = Walk(cursor);
    for (const char* name : {"Schnellzugriff", "Computer", "Netzwerk", "Papierkorb"})
        EXPECT_TRUE(names.contains(name)) << name;
    cursor.SetSpecialFolder(SF_DRIVES);
    // Computer has no file system path, so its folder text is empty.
    EXPECT_EQ(cursor.GetFolder(), "");
    cursor.SetSpecialFolder(SF_PERSONAL);
    EXPECT_EQ(cursor.GetFolder(), Home() + "/Dokumente/");
}

TEST_F(NodewalkCursorTest, TrashShowsWhereAnEntryCameFrom)
{
    // A result of 0 means the move worked; the trash then lists the file under its old name.
    ASSERT_EQ(TQuorTrash::MoveToTrash(Work() + "/brief.txt"), 0u);
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_BITBUCKET);
    EXPECT_EQ(Walk(cursor), QStringList({"brief.txt"}));
    cursor.SetObjectName("brief.txt");
    // In the trash, the parent folder column gives where the entry came from, and column 1's title
    // names that column.
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::ParentFolder(), false), Work());
    EXPECT_EQ(cursor.GetColumnText(1, true), "Ursprünglicher Ort");
    // The entry shows the icon of its own file type, while the trash, now holding an entry, shows
    // the full-trash icon.
    EXPECT_EQ(cursor.IconName(false), "text-plain");
    cursor.SelectParent();
    EXPECT_EQ(cursor.IconName(false), "user-trash-full");
}

TEST_F(NodewalkCursorTest, RecentFilesAndBookmarks)
{
    // One recent entry and one bookmark, labelled "Ablage" after its URL, are written straight
    // into the files these special folders read.
    WriteFile(Data() + "/recently-used.xbel",
              "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://" +
                  Work().toUtf8() + "/Auszug.pdf\"/>\n</xbel>\n");
    WriteFile(Config() + "/gtk-3.0/bookmarks", "file://" + Work().toUtf8() + "/Ablage Ablage\n");

    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_RECENT);
    // The recent folder lists the entry by its file name, but the full path and parent are those
    // of the real file.
    EXPECT_EQ(Walk(cursor), QStringList({"Auszug.pdf"}));
    cursor.SetObjectName("Auszug.pdf");
    EXPECT_EQ(cursor.FullPath(), Work() + "/Auszug.pdf");
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::ParentFolder(), false), Work());

    cursor.SetSpecialFolder(SF_QUICKACCESS);
    // Quick access lists the bookmarked folder, which can be entered like a real folder.
    EXPECT_EQ(Walk(cursor), QStringList({"Ablage"}));
    cursor.SetObjectName("Ablage");
    EXPECT_TRUE(cursor.IsFolder());
    EXPECT_TRUE(cursor.BrowseObject());
    EXPECT_EQ(cursor.GetFolder(), Work() + "/Ablage/");
}

TEST_F(NodewalkCursorTest, DrivesAndNetworkPlaces)
{
    QDir(Work()).mkpath("usb");
    // The root from UseMountTable plus the extra vfat mount give two drives, and both show as
    // local disks.
    UseMountTable("/dev/sdb1 " + Work().toUtf8() + "/usb vfat rw 0 0\n");
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_DRIVES);
    QStringList types;
    while (cursor.Next())
        types << cursor.GetColumnText(TShellColumns::ElementType(), false);
    EXPECT_EQ(types, QStringList({"Lokaler Datenträger", "Lokaler Datenträger"}));
    // In the drives folder, the title of column 2 is the total size.
    EXPECT_EQ(cursor.GetColumnText(2, true), "Gesamtgröße");

    // Without mounted network file systems and with nobody in the neighbourhood, the network
    // holds this computer alone.
    SetNetworkBrowser(std::make_shared<TFakeBrowser>());
    cursor.SetSpecialFolder(SF_NETWORK);
    QStringList computers;
    while (cursor.Next())
        computers << cursor.GetShellObjectName(true);
    SetNetworkBrowser(nullptr);
    const QString own = TSystem::GetComputerName();
    // When the computer has no name, the list is expected to be empty.
    EXPECT_EQ(computers, own.isEmpty() ? QStringList() : QStringList{own});
}

TEST_F(NodewalkCursorTest, RemovableMediaAreNamedSo)
{
    // A mount below /media counts as removable, with its own type and icon; it is the second
    // drive, after "/".
    UseMountTable("/dev/sdb1 /media/stick vfat rw 0 0\n");
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_DRIVES);
    ASSERT_TRUE(cursor.Next());
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.FullPath(), "/media/stick");
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::ElementType(), false), "Wechseldatenträger");
    EXPECT_EQ(cursor.IconName(false), "drive-removable-media");
}

TEST_F(NodewalkCursorTest, ShowOptionsHideWhatTheViewDoesNotWant)
{
    TNodewalk cursor;
    cursor.SetFolder(Work());
    cursor.SetObjectName(".versteckt");
    // A hidden object needs soShowHidden in addition to soShowFiles, and soShowHidden on its own
    // does not show a plain file.
    EXPECT_FALSE(cursor.ShowObjectAccordingShowOptions(soShowFiles));
    EXPECT_TRUE(cursor.ShowObjectAccordingShowOptions(soShowFiles | soShowHidden));
    cursor.SetObjectName("brief.txt");
    EXPECT_FALSE(cursor.ShowObjectAccordingShowOptions(soShowHidden));
    cursor.SetObjectName("Ablage");
    // A folder passes soFileSystemOnly.
    EXPECT_TRUE(cursor.ShowObjectAccordingShowOptions(soFileSystemOnly));

    cursor.SetSpecialFolder(SF_DESKTOP);
    cursor.SetObjectName("Papierkorb");
    // Virtual desktop objects need their own flags: the trash needs soShowRecycleBin, the network
    // needs soShowNethood.
    EXPECT_FALSE(cursor.ShowObjectAccordingShowOptions(soShowFiles));
    EXPECT_TRUE(cursor.ShowObjectAccordingShowOptions(soShowFiles | soShowRecycleBin));
    cursor.SetObjectName("Netzwerk");
    EXPECT_FALSE(cursor.ShowObjectAccordingShowOptions(soShowFiles | soShowRecycleBin));
    EXPECT_TRUE(cursor.ShowObjectAccordingShowOptions(soShowFiles | soShowNethood));
}

TEST(NodewalkTexts, AttributeLettersAndNullValues)
{
    // Each set attribute bit adds its letter, and the all-ones value gives no letters at all.
    EXPECT_EQ(AttributesToString(0x821), "RAC");
    EXPECT_EQ(AttributesToString(0x1410), "DLO");
    EXPECT_EQ(AttributesToString(0xFFFFFFFF), "");
    // A null variant, zero and an empty string all count as null, while the string "0" does not.
    EXPECT_FALSE(VarNotNull(QVariant()));
    EXPECT_FALSE(VarNotNull(0));
    EXPECT_FALSE(VarNotNull(QString()));
    EXPECT_TRUE(VarNotNull(1));
    EXPECT_TRUE(VarNotNull(QString("0")));
    // An unknown extension gives "<EXT>-Datei" in upper case, and a name without a dot gives
    // "Datei".
    EXPECT_EQ(ShellFileTypeText("Kontoauszug.XYZQ"), "XYZQ-Datei");
    EXPECT_EQ(ShellFileTypeText("ohne"), "Datei");
}

TEST(NodewalkColumns, OwnColumnAndKeys)
{
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_PERSONAL);
    // The invalid id yields -1, and the free-percentage column of the drive list sits at index
    // 256.
    EXPECT_EQ(cursor.GetIndexOfShColumnId(TShellColumns::Invalid()), -1);
    EXPECT_EQ(cursor.GetIndexOfShColumnId(TShellColumns::QuorDriveListFreePercentage()), 256);
    EXPECT_EQ(cursor.GetColumnText(TShellColumns::QuorDriveListFreePercentage(), true),
              "% Freier Speicher");
    EXPECT_TRUE(TShellColumns::IsCustomColumnId(TShellColumns::CreateCustomId(77)));
    EXPECT_FALSE(TShellColumns::IsCustomColumnId(TShellColumns::Size()));
    int width = 0;
    // The first column has a non-zero default width.
    cursor.GetColumnInfo(0, width);
    EXPECT_EQ(width, 30 * 8 + 100);
    cursor.GetColumnInfo(4, width); // creation date: not shown by default
    EXPECT_EQ(width, 0);
}
} // namespace
