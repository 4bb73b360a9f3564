/*
 * Exercises the shell UI layer on the folders of ShellTestHome: the context menu's verbs,
 * thumbnails and their cache, the system image lists, icon association with an extension, the
 * network connect dialog and posted key presses. Each fixture test starts with a.txt, b.txt, c.txt
 * and an empty Ablage folder under Work(). Programs launched from the menu are shell scripts that
 * append their arguments to Work()/marker, which WaitForMarker polls, since launches do not wait
 * for the program. TearDown undoes the opener program and the desktop and mime files a test may
 * have written, so later tests see the defaults again.
 */
#include "shellui/TShellContextMenu.h"

#include "core/errors/Exceptions.h"
#include "shellui/TDesktopEntries.h"
#include "shellui/TNetConnectionDialog.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"
#include "shellui/TShellPropertiesDialog.h"
#include "shellui/TShellThumbnails.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorTrash.h"
#include "system/shell/TShellIconIndex.h"
#include "tests/support/CapsLockNoticeCheck.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/shell/ShellTestHome.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/graphics/TQuorImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{
class ShellUiTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, as every file below goes under its Work() folder.
        ShellTestHome::SetUp();
        // Each file holds its own name as content, e.g. a.txt holds "a.txt".
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteFile(Work() + "/" + name, name);
        // Ablage is the target folder of the cut, paste and link steps.
        QDir(Work()).mkpath("Ablage");
    }
    void TearDown() override
    {
        // An empty program undoes SetOpenerProgram from OpenWithoutAProgramSaysSo before the next
        // test.
        TDesktopEntries::SetOpenerProgram(QString());
        TDesktopEntries::Reset();
        // These two files make the test editor the default for text/plain; left behind, they would
        // change what later tests open with.
        QFile::remove(Data() + "/applications/remitra-test.desktop");
        QFile::remove(Config() + "/mimeapps.list");
        ShellTestHome::TearDown();
    }

    // Chooses the action of a verb without showing the menu.
    static QAction* Choose(QMenu& pMenu, const QString& pVerb)
    {
        // Actions are matched by their data, which carries the verb; the text is only the shown
        // label.
        for (QAction* action : pMenu.actions())
            if (action->data().toString() == pVerb)
                return action;
        // Null when no action carries the verb.
        return nullptr;
    }

    // Lists only the top-level actions, so entries of a submenu such as Open with are not in the
    // result.
    static QStringList Verbs(QMenu& pMenu)
    {
        QStringList verbs;
        for (QAction* action : pMenu.actions())
            verbs << (action->isSeparator() ? QString("-") : action->data().toString());
        return verbs;
    }

    // A program that writes its arguments into a marker file.
    QString MarkerProgram() const
    {
        const QString script = Work() + "/programm.sh";
        // The script appends all its arguments as one newline-ended line, so one launch gives
        // exactly one line, e.g. "--datei <Work>/a.txt".
        WriteFile(script, "#!/bin/sh\necho \"$@\" >> \"" + Work().toUtf8() + "/marker\"\n");
        // Owner-only execute permission is enough for the launcher to start the script directly.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    // The program's line: the shell makes the file before it writes to it, so the line is there
    // once it ends.
    QString WaitForMarker() const
    {
        QFile marker(Work() + "/marker");
        QDeadlineTimer deadline(cHangLimitMs);
        QByteArray line;
        // Reads until a whole line is there or cHangLimitMs has passed; on timeout it returns what
        // it has, possibly an empty string.
        while (!line.endsWith('\n') && !deadline.hasExpired())
        {
            QThread::msleep(10);
            // Opened afresh each round, because the file does not exist until the program has
            // started.
            if (marker.open(QIODevice::ReadOnly))
            {
                line = marker.readAll();
                marker.close();
            }
        }
        // Trimmed so callers compare without the trailing newline.
        return QString::fromUtf8(line).trimmed();
    }
};

TEST_F(ShellUiTest, CopyPathPutsOneLinePerSelectedObject)
{
    TNodewalk cursor;
    cursor.SetFolder(Work());
    // Three objects selected at once, in this order.
    cursor.MultiObjects()->AddStrings({Work() + "/a.txt", Work() + "/b.txt", Work() + "/c.txt"});
    TShellContextMenu menu(cursor);
    EXPECT_TRUE(menu.InvokeContextMenuCommand(ShellActionToVerb(saCopyPath)));
    // Paths are joined with "\n" in selection order, with no newline after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              Work() + "/a.txt\n" + Work() + "/b.txt\n" + Work() + "/c.txt");
    // The command also empties the multi-object selection.
    EXPECT_EQ(cursor.MultiObjects()->Count(), 0);
}

TEST_F(ShellUiTest, DeleteMovesToTheTrashWithItsInfoFile)
{
    TNodewalk cursor(Work() + "/a.txt");
    TShellContextMenu menu(cursor);
    ASSERT_TRUE(menu.InvokeContextMenuCommand("DELETE"));
    EXPECT_FALSE(QFile::exists(Work() + "/a.txt"));
    const QString trash = TQuorTrash::TrashDir();
    EXPECT_TRUE(QFile::exists(trash + "/files/a.txt"));
    QFile info(trash + "/info/a.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The Path= key keeps '/' unescaped and percent-encodes the rest of the folder, as the
    // freedesktop trash specification writes it.
    EXPECT_TRUE(info.readAll().contains("Path=" + QUrl::toPercentEncoding(Work(), "/") + "/a.txt"));

    // The root and the system's folders never go, and neither do virtual objects.
    TNodewalk root("/");
    EXPECT_FALSE(TShellContextMenu(root).InvokeContextMenuCommand("DELETE"));
    TNodewalk usr("/usr");
    TShellContextMenu usrMenu(usr);
    // /usr is added as a selected object, so the refusal names it in LastError.
    usr.MultiObjects()->Add(QString("/usr"));
    // The lowercase verb reaches the same refusal.
    EXPECT_FALSE(usrMenu.InvokeContextMenuCommand("delete"));
    EXPECT_EQ(usrMenu.LastError(), "„/usr“ kann nicht gelöscht werden.");
    TNodewalk computer;
    // A special object such as SF_DRIVES has no file to move to the trash.
    computer.SetSpecialObject(SF_DRIVES);
    EXPECT_FALSE(TShellContextMenu(computer).InvokeContextMenuCommand("DELETE"));
}

TEST_F(ShellUiTest, ReadOnlyRefusesDeleteFromTheMenu)
{
    TNodewalk cursor(Work() + "/a.txt");
    cursor.ReadOnly = true;
    TShellContextMenu menu(cursor);
    // MenuRunner replaces showing the menu and picks the delete action as a click would.
    menu.MenuRunner = [](QMenu& pMenu, const QPoint&) { return Choose(pMenu, "delete"); };
    // An empty result and the file still in place show that ReadOnly blocks delete even when it is
    // chosen from the menu.
    EXPECT_EQ(menu.ShowContextMenu(QPoint()), "");
    EXPECT_TRUE(QFile::exists(Work() + "/a.txt"));
}

TEST_F(ShellUiTest, OwnItemsAndVerbsAreMerged)
{
    TNodewalk cursor(Work() + "/a.txt");
    QMenu own;
    QAction* first = own.addAction("Eigener Eintrag");
    first->setData("own");
    own.addAction("Zweiter")->setData("own2");
    TShellContextMenu menu(cursor);
    // With first as the anchor, the shell verbs go right after it: own, then open, and own2 ends
    // the menu.
    auto merged = menu.BuildMenu(&own, first);
    QStringList verbs = Verbs(*merged);
    EXPECT_EQ(verbs.first(), "own");
    EXPECT_EQ(verbs.at(1), "open");
    EXPECT_EQ(verbs.last(), "own2");

    // ShowContextMenuOnTop puts the shell verbs first and moves both own items to the end.
    cursor.ShowContextMenuOnTop = true;
    merged = menu.BuildMenu(&own);
    verbs = Verbs(*merged);
    EXPECT_EQ(verbs.first(), "open");
    EXPECT_EQ(verbs.mid(verbs.size() - 2), QStringList({"own", "own2"}));

    // An own item that is chosen runs alone.
    bool clicked = false;
    QObject::connect(first, &QAction::triggered, [&] { clicked = true; });
    // The runner triggers the own action itself and returns it, as QMenu::exec would on a click.
    menu.MenuRunner = [&](QMenu&, const QPoint&) {
        first->trigger();
        return first;
    };
    // An own item is no shell verb, so the result is empty and only its own slot ran.
    EXPECT_EQ(menu.ShowContextMenu(QPoint(), &own, first), "");
    EXPECT_TRUE(clicked);
}

TEST_F(ShellUiTest, CopyAndPasteNeverReplaceAFile)
{
    TNodewalk cursor(Work() + "/a.txt");
    TShellContextMenu menu(cursor);
    ASSERT_TRUE(menu.InvokeContextMenuCommand("copy"));
    EXPECT_EQ(GetFilenamesFromClipboard(), QStringList({Work() + "/a.txt"}));
    // Pasting next to a.txt, where the name is taken, gives "a (2).txt" and leaves the original
    // untouched.
    ASSERT_TRUE(menu.InvokeContextMenuCommand("paste"));
    EXPECT_TRUE(QFile::exists(Work() + "/a (2).txt"));

    cursor.SetObjectName("b.txt");
    ASSERT_TRUE(menu.InvokeContextMenuCommand("cut"));
    cursor.SetObjectName("Ablage");
    // With the folder Ablage as the object, the paste goes into it and the cut file leaves Work().
    ASSERT_TRUE(menu.InvokeContextMenuCommand("paste"));
    EXPECT_TRUE(QFile::exists(Work() + "/Ablage/b.txt"));
    EXPECT_FALSE(QFile::exists(Work() + "/b.txt"));
    // After a cut is pasted the clipboard holds no file names, so the move happens once.
    EXPECT_TRUE(GetFilenamesFromClipboard().isEmpty());

    cursor.SetObjectName("Ablage");
    ASSERT_TRUE(menu.InvokeContextMenuCommand("link"));
    // link makes a symbolic link beside the object, named "Verknüpfung mit " followed by the
    // object's name.
    EXPECT_EQ(QFileInfo(Work() + "/Verknüpfung mit Ablage").symLinkTarget(), Work() + "/Ablage");
}

TEST_F(ShellUiTest, VerbsComeFromTheDesktopEntries)
{
    const QString program = MarkerProgram();
    // Name[de] is chosen over Name, and %f stands for a single file.
    WriteFile(Data() + "/applications/remitra-test.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Editor\nName[de]=Testeditor\n"
              "Exec=" +
                  program.toUtf8() + " --datei %f\nMimeType=text/plain;\n");
    // mimeapps.list makes this entry the default program for text/plain.
    WriteFile(Config() + "/mimeapps.list",
              "[Default Applications]\ntext/plain=remitra-test.desktop\n");
    // Called after the files are written, so the lookup below reads them.
    TDesktopEntries::Reset();
    const TDesktopEntry entry = TDesktopEntries::DefaultProgramFor(Work() + "/a.txt");
    EXPECT_EQ(entry.fName, "Testeditor");
    // %f becomes one argument, so a path with a space such as "/x y.txt" stays whole.
    EXPECT_EQ(entry.CommandLine({"/x y.txt"}), QStringList({program, "--datei", "/x y.txt"}));

    TNodewalk cursor(Work() + "/a.txt");
    TShellContextMenu menu(cursor);
    auto built = menu.BuildMenu();
    QMenu* openWith = nullptr;
    // The Open with submenu is found as the action that carries a menu.
    for (QAction* action : built->actions())
        if (action->menu())
            openWith = action->menu();
    ASSERT_NE(openWith, nullptr);
    ASSERT_FALSE(openWith->actions().isEmpty());
    EXPECT_EQ(openWith->actions().first()->text(), "Testeditor");
    // A submenu entry's data is a verb that InvokeContextMenuCommand accepts directly.
    ASSERT_TRUE(menu.InvokeContextMenuCommand(openWith->actions().first()->data().toString()));
    EXPECT_EQ(WaitForMarker(), "--datei " + Work() + "/a.txt");
}

TEST_F(ShellUiTest, OpenWithoutAProgramSaysSo)
{
    // The opener points to a file that does not exist, so open must fail.
    TDesktopEntries::SetOpenerProgram(Work() + "/fehlt");
    TNodewalk cursor(Work() + "/a.txt");
    TShellContextMenu menu(cursor);
    EXPECT_FALSE(menu.InvokeContextMenuCommand("open"));
    EXPECT_EQ(menu.LastError(), "„a.txt“ konnte nicht geöffnet werden.");
    QString error;
    // An empty entry cannot launch and leaves a reason in error.
    EXPECT_FALSE(TDesktopEntries::Launch(TDesktopEntry(), {}, &error));
    EXPECT_FALSE(error.isEmpty());

    TDesktopEntries::SetOpenerProgram(MarkerProgram());
    // An empty verb opens with the opener program, which gets the path as its only argument.
    EXPECT_TRUE(menu.InvokeContextMenuCommand(""));
    EXPECT_EQ(WaitForMarker(), Work() + "/a.txt");
}

TEST_F(ShellUiTest, AThumbnailOfAPngIsWrittenScaled)
{
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(Work() + "/Beleg.png"));

    const QImage thumbnail = TShellThumbnails::GetThumbnail(Work() + "/Beleg.png", 100, 100);
    // Scaled to fit 100x100 with the aspect kept: 1000x500 becomes 100x50.
    EXPECT_EQ(thumbnail.size(), QSize(100, 50));
    const QString cached = TShellThumbnails::CacheFileOf(Work() + "/Beleg.png", 100);
    EXPECT_TRUE(cached.startsWith(Home() + "/.cache/thumbnails/normal/"));
    const QImage stored(cached);
    // The cache stores 128 pixels on the long side: 1000x500 gives 128x64.
    EXPECT_EQ(stored.size(), QSize(128, 64));
    // Thumb::URI and Thumb::MTime follow the freedesktop thumbnail specification; MTime decides
    // whether a cached thumbnail is still current.
    EXPECT_EQ(stored.text("Thumb::URI"), "file://" + Work() + "/Beleg.png");
    EXPECT_EQ(stored.text("Thumb::MTime"),
              QString::number(QFileInfo(Work() + "/Beleg.png").lastModified().toSecsSinceEpoch()));
    // The cached file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(cached).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // An unchanged picture comes from the cache: same time, so the cached green stays.
    const QDateTime written = QFileInfo(Work() + "/Beleg.png").lastModified();
    picture.fill(Qt::blue);
    picture.save(Work() + "/Beleg.png");
    {
        QFile same(Work() + "/Beleg.png");
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        // Setting back the old time makes the blue picture look unchanged, so the green thumbnail
        // from the cache is expected.
        same.setFileTime(written, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(TShellThumbnails::GetThumbnail(Work() + "/Beleg.png", 100, 100).pixelColor(50, 25),
              QColor(Qt::darkGreen));

    // A changed picture is made again.
    picture.fill(Qt::red);
    picture.save(Work() + "/Beleg.png");
    QFile changed(Work() + "/Beleg.png");
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // Ten seconds ahead ensures the time differs from the cached Thumb::MTime, which has second
    // resolution, even when both saves fall in the same second.
    changed.setFileTime(QDateTime::currentDateTime().addSecs(10),
                        QFileDevice::FileModificationTime);
    changed.close();
    // (50, 25) is the middle of the 100x50 thumbnail.
    EXPECT_EQ(TShellThumbnails::GetThumbnail(Work() + "/Beleg.png", 100, 100).pixelColor(50, 25),
              QColor(Qt::red));
}

TEST_F(ShellUiTest, AFileWithoutThumbnailGetsItsIconWhenAsked)
{
    TNodewalk cursor(Work() + "/a.txt");
    // Without the icon fallback a file with no thumbnail gives a null image.
    EXPECT_TRUE(GetThumbnailBitmap(cursor, 64, 64, false, Qt::white).isNull());
    const QImage icon = GetThumbnailBitmap(cursor, 300, 280, true, Qt::white);
    ASSERT_EQ(icon.size(), QSize(300, 280));
    EXPECT_EQ(icon.pixelColor(1, 1), QColor(0xC0, 0xC0, 0xC0));
    // The corner keeps the background colour passed in.
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::white));
}

TEST(SystemImageList, InstancesByWidthAndIconIndexes)
{
    EXPECT_EQ(TQuorSystemImageList::GetInstance(16)->Size(), si_small);
    EXPECT_EQ(TQuorSystemImageList::GetInstance(32)->Size(), si_large);
    // 40 is between the small and jumbo widths and gets the large list.
    EXPECT_EQ(TQuorSystemImageList::GetInstance(40)->Size(), si_large);
    EXPECT_EQ(TQuorSystemImageList::GetInstance(256)->Size(), si_jumbo);
    // A leading dot in the extension makes no difference.
    EXPECT_EQ(TQuorSystemImageList::GetIndexFromExtension("txt"),
              TQuorSystemImageList::GetIndexFromExtension(".txt"));
    // A path of the form //server/share gets the index of GetFolderIconNumber(false).
    EXPECT_EQ(TQuorSystemImageList::GetIndexFromPathByExt("//server/share", false),
              TQuorSystemImageList::GetFolderIconNumber(false));
    EXPECT_NE(TQuorSystemImageList::GetFolderIconNumber(true),
              TQuorSystemImageList::GetFolderIconNumber(false));
    EXPECT_FALSE(TQuorSystemImageList::GetInstance(si_small)
                     ->Icon(TQuorSystemImageList::GetFolderIconNumber(false))
                     .isNull());
    EXPECT_EQ(TQuorSystemImageList::GetFileType("pdf"), "PDF-Dokument");
}

TEST_F(ShellUiTest, ThumbnailImageTakesTheSizeOfTheImageItFills)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(Work() + "/Beleg.png"));
    TNodewalk cursor(Work() + "/Beleg.png");
    QImage image(100, 100, QImage::Format_RGB32);
    // The thumbnail replaces image's contents and size: 400x200 fit into 100x100 gives 100x50.
    ASSERT_TRUE(GetThumbnailImage(cursor, image));
    EXPECT_EQ(image.size(), QSize(100, 50));

    TNodewalk text(Work() + "/a.txt");
    QImage unchanged(10, 10, QImage::Format_RGB32);
    // A text file has no thumbnail, so the call fails and leaves the image as it was.
    EXPECT_FALSE(GetThumbnailImage(text, unchanged));
    EXPECT_EQ(unchanged.size(), QSize(10, 10));
}

// The extension's picture goes into the user's icon theme and a mime package names it; the
// shell's icon of the extension is that picture at once.
TEST_F(ShellUiTest, IconAssociatedWithAnExtension)
{
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Work() + "/zahlung.png"));

    const int index =
        TShellControlHelper::AssociateIconWithExtension(".RMTX", Work() + "/zahlung.png", -1);
    EXPECT_EQ(index, TShellIconIndex::IndexOf("remitra-x-rmtx"));
    EXPECT_EQ(TQuorSystemImageList::GetIndexFromExtension("rmtx"), index);
    const QImage installed(Data() + "/icons/hicolor/48x48/mimetypes/remitra-x-rmtx.png");
    // Scaled into the theme folder of the next size.
    EXPECT_EQ(installed.size(), QSize(48, 48));
    QFile package(Data() + "/mime/packages/remitra-rmtx.xml");
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray xml = package.readAll();
    EXPECT_TRUE(xml.contains("type=\"application/x-remitra-rmtx\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.rmtx\"/>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<icon name=\"remitra-x-rmtx\"/>")) << xml.constData();

    // A file that is not a picture gives -1.
    EXPECT_EQ(TShellControlHelper::AssociateIconWithExtension("rmtx", Work() + "/a.txt", -1), -1);
    // An extension with a path separator is refused with -1.
    EXPECT_EQ(TShellControlHelper::AssociateIconWithExtension("../x", Work() + "/zahlung.png", -1),
              -1);
    // Removed so later tests do not find this icon or mime package.
    QDir(Data() + "/icons").removeRecursively();
    QDir(Data() + "/mime").removeRecursively();
}

TEST(SystemImageList, DesktopIconAndCopiesIntoAnotherList)
{
    EXPECT_EQ(TQuorSystemImageList::GetDesktopIconIndex(),
              TShellIconIndex::IndexOf("user-desktop"));
    TQuorImageList list(QSize(24, 24));
    // One picture already in the list, so the copied icon lands at index 1.
    list.Add(QPixmap(24, 24));
    // CopySystemImageTo returns the index the picture got in list.
    EXPECT_EQ(TQuorSystemImageList::CopySystemImageTo(
                  list, TQuorSystemImageList::GetFolderIconNumber(false)),
              1);
    EXPECT_EQ(list.Count(), 2);
    // The copy takes the list's own 24x24 size.
    EXPECT_EQ(list.Image(1).size(), QSize(24, 24));
}

// The connect dialog mounts through a stand-in mount service that knows the share "daten" only;
// a wrong share keeps the dialog open with the reason.
TEST_F(ShellUiTest, NetConnectionDialogConnectsAndStaysOpenOnFailure)
{
    const QString bin = Work() + "/bin";
    QDir().mkpath(bin);
    // The gio script logs its arguments, succeeds for any $2 containing "daten" and otherwise
    // prints a mount error and exits with 2.
    WriteFile(bin + "/gio", "#!/bin/sh\necho \"$@\" >> '" + Work().toUtf8() +
                                "/gio.calls'\ncase \"$2\" in *daten*) exit 0;; esac\n"
                                "echo \"gio: $2: Failed to mount Windows share: No such file or "
                                "directory\" >&2\nexit 2\n");
    QFile::setPermissions(bin + "/gio", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // bin goes first in PATH, so the dialog runs this gio; PATH returns when path is destroyed.
    const TEnvironmentVariable path("PATH", QFile::encodeName(bin + ":/usr/bin:/bin").constData());

    QString shownFailure;
    WhenModalShows([&](QWidget* pDialog) {
        auto* folder = pDialog->findChild<QLineEdit*>("Folder");
        auto* buttons = pDialog->findChild<QDialogButtonBox*>();
        EXPECT_TRUE(ShowsCapsLockNotice(*pDialog->findChild<QLineEdit*>("Password")));
        folder->setText("//srv/fehlt");
        // The first Ok fails, so the dialog stays open and the Failure label carries the reason.
        buttons->button(QDialogButtonBox::Ok)->click();
        shownFailure = pDialog->findChild<QLabel*>("Failure")->text();
        folder->setText("//srv/daten");
        // The second Ok mounts daten and closes the dialog.
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(ShowNetConnectionDialog(nullptr));
    EXPECT_EQ(shownFailure, SysErrorMessage(67));

    WhenModalShows([](QWidget* pDialog) {
        pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel closes the dialog with false and starts no mount.
    EXPECT_FALSE(ShowNetConnectionDialog(nullptr));
    QFile calls(Work() + "/gio.calls");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(calls.readAll(), "mount smb://srv/fehlt/\nmount smb://srv/daten/\n");
}

TEST(ShellControlHelper, KeyPressesAreTypedIntoTheWindow)
{
    QLineEdit edit;
    TShellControlHelper::PostKeyPress(&edit, Qt::Key_A, Qt::NoModifier, false);
    // Shift makes the letter upper case.
    TShellControlHelper::PostKeyPress(&edit, Qt::Key_B, Qt::ShiftModifier, false);
    EXPECT_EQ(edit.text(), "aB");
    TShellControlHelper::PostKeyPress(&edit, Qt::Key_A, Qt::ControlModifier, false);
    // Ctrl+A selects all, so Delete clears the whole text.
    TShellControlHelper::PostKeyPress(&edit, Qt::Key_Delete, Qt::NoModifier, true);
    EXPECT_EQ(edit.text(), "");
    // A null target must be accepted without a crash.
    TShellControlHelper::PostKeyPress(nullptr, Qt::Key_A, Qt::NoModifier, false);
}

class Screenshots : public TScreenshotTest<ShellUiTest>
{
};

TEST_F(Screenshots, ShellProperties)
{
    TWidgetDialogService::InstallPlatformTranslation();
    // 123456 bytes give the dialog a file size to show.
    WriteFile(Work() + "/Ablage/Kontoauszug Januar 2026.pdf", QByteArray(123456, 'x'));
    TNodewalk cursor(Work() + "/Ablage/Kontoauszug Januar 2026.pdf");
    TShellPropertiesDialog dialog(cursor);
    Save(&dialog, "ShellProperties");

    TNodewalk folderCursor(Work() + "/Ablage");
    TShellPropertiesDialog folderDialog(folderCursor);
    Save(&folderDialog, "ShellPropertiesFolder");

    TShellContextMenu menu(cursor);
    auto built = menu.BuildMenu();
    built->popup(QPoint(10, 10));
    // Processing events lets the menu appear and lay out before it is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(built->grab().save(fFolder + "/ShellContextMenu.png"));
    built->hide();
}
} // namespace
