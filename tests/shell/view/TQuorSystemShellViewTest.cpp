// The folder control over a real folder of the test's HOME: options, filtering, navigation with
// its history, selection, commands and the columns of its view.
#include "shell/view/TQuorSystemShellView.h"

#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorShellViewColumns.h"
#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/shell/view/FolderControlTestSupport.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

namespace
{
// Fixture with a details view already showing the work folder. Settle waits for the first
// populated step, so every test starts from a listed folder.
class SystemShellViewTest : public FolderControlTest
{
protected:
    void SetUp() override
    {
        FolderControlTest::SetUp();
        fView = std::make_unique<TQuorSystemShellView>();
        // The style is set before the path, so the first listing is already in details.
        fView->SetViewStyle(vmDetails);
        fView->SetPath(Work());
        Settle(*fView);
    }
    void TearDown() override
    {
        // The view goes before the base TearDown, so it is gone while the scripted dialog service
        // is still installed.
        fView.reset();
        FolderControlTest::TearDown();
    }

    // Display names in the view's order, in the dnfInFolder form that the expected lists in the
    // tests use.
    QStringList Names() const
    {
        QStringList names;
        for (const IItemIdListPtr& item : fView->GetAllItems())
            names.append(item->DisplayName(dnfInFolder));
        return names;
    }
    // Looks up a child of the work folder by its full path; the result is -1 when the view does
    // not list it.
    int Index(const char* pName) { return fView->IndexOf(Work() + "/" + pName); }

    std::unique_ptr<TQuorSystemShellView> fView;
};

// The clamp to 16..256 reaches the folder view as well as the control. Setting the current value
// again fires no OnChanged.
TEST_F(SystemShellViewTest, IconDimensionsAreClampedAndTheSameValueDoesNothing)
{
    int changes = 0;
    fView->OnChanged = [&changes](QObject*) { ++changes; };
    fView->SetIconDimensions(8);
    EXPECT_EQ(16, fView->IconDimensions());
    fView->SetIconDimensions(300);
    EXPECT_EQ(256, fView->IconDimensions());
    EXPECT_EQ(256, fView->GetFolderView()->IconSize());
    changes = 0;
    fView->SetIconDimensions(256);
    EXPECT_EQ(0, changes);
}

// Each style brings its own icon size: thumbnail 96, icon 48, details 16. Turning thumbnails off
// leaves the thumbnail style for the icon style.
TEST_F(SystemShellViewTest, StyleBringsItsIconSizeAndReachesTheView)
{
    fView->SetViewStyle(vmThumbnail);
    EXPECT_EQ(96, fView->IconDimensions());
    EXPECT_EQ(FVM_THUMBNAIL, fView->GetFolderView()->CurrentViewMode());
    fView->SetThumbnails(false);
    EXPECT_EQ(vmIcon, fView->ViewStyle());
    EXPECT_EQ(48, fView->IconDimensions());
    fView->SetViewStyle(vmDetails);
    EXPECT_EQ(16, fView->IconDimensions());
}

// A fresh view without a set style reports the style it reads back from its folder view, which
// shows details, hence 16 pixels.
TEST_F(SystemShellViewTest, AutomaticStyleReadsTheViewsModeBack)
{
    TQuorSystemShellView view;
    ASSERT_EQ(vmDetails, view.ViewStyle()) << "the view shows details for the automatic mode";
    EXPECT_EQ(16, view.IconDimensions());
}

// Folders come before files. The hidden file appears only once SetShowHidden(true) is set.
TEST_F(SystemShellViewTest, ListsFoldersFirstWithoutHiddenObjects)
{
    EXPECT_EQ(
        QStringList({"Archiv", "Import", "konten.csv", "lastschriften.xml", "zahlungen.xlsx"}),
        Names());
    fView->SetShowHidden(true);
    EXPECT_TRUE(Names().contains(".versteckt"));
}

// Files created and removed on disk show up in the view without a refresh call, and the selected
// object stays selected through both changes.
TEST_F(SystemShellViewTest, ObjectsMadeElsewhereShowAndTheSelectionStays)
{
    fView->SelectItem(Index("konten.csv"), false);
    WriteFile(Work() + "/neu.csv", "x");
    ASSERT_TRUE(WaitUntil([this] { return Names().contains("neu.csv"); }));
    ASSERT_TRUE(QFile::remove(Work() + "/zahlungen.xlsx"));
    ASSERT_TRUE(WaitUntil([this] { return !Names().contains("zahlungen.xlsx"); }));
    EXPECT_EQ(QStringList({Work() + "/konten.csv"}), fView->SelectedFiles());
}

// With error messages off, losing the shown folder moves the view to its parent and raises no
// dialog. The path reads back with a trailing slash.
TEST_F(SystemShellViewTest, AShownFolderRemovedElsewhereLeadsToItsParent)
{
    fView->SetShowErrorMessages(false);
    fView->SetPath(Work() + "/Archiv");
    ASSERT_TRUE(QDir(Work() + "/Archiv").removeRecursively());
    ASSERT_TRUE(WaitUntil([this] { return fView->Path() == Work() + "/"; }));
    EXPECT_FALSE(Names().contains("Archiv"));
    EXPECT_EQ(0, fDialogs->CallCount());
}

// Filter patterns are separated by semicolons and apply only to files, so both folders stay. "*"
// shows all five visible objects, and SetShowFolders(false) then removes the folders.
TEST_F(SystemShellViewTest, FilterKeepsFoldersAndMatchingFiles)
{
    fView->SetFilter("*.xml;*.csv");
    EXPECT_EQ(QStringList({"Archiv", "Import", "konten.csv", "lastschriften.xml"}), Names());
    fView->SetFilter("*");
    EXPECT_EQ(5, fView->ItemCount());
    fView->SetShowFolders(false);
    EXPECT_EQ(QStringList({"konten.csv", "lastschriften.xml", "zahlungen.xlsx"}), Names());
}

// In the drives folder the filter is not applied, but SetShowFolders(false) still drops entries,
// so the count falls.
TEST_F(SystemShellViewTest, ComputerIgnoresTheFilterButNotShowFolders)
{
    fView->SetFilter("*.xml");
    fView->SetSpecialFolder(SF_DRIVES);
    ASSERT_EQ(SF_DRIVES, fView->SpecialFolder());
    const int drives = fView->ItemCount();
    EXPECT_GT(drives, 0) << "the filter does not hide the mount points";
    fView->SetShowFolders(false);
    EXPECT_LT(fView->ItemCount(), drives);
}

// The handler decides per object through pCanAdd. FullRefresh rebuilds the list so the handler
// sees every object again.
TEST_F(SystemShellViewTest, OnAddItemMayRefuseAnObject)
{
    fView->OnAddItem = [](const IQuorSystemShellItemPtr& pItem, bool& pCanAdd) {
        pCanAdd = !pItem->GetCaption().startsWith("konten");
    };
    fView->FullRefresh();
    EXPECT_FALSE(Names().contains("konten.csv"));
    EXPECT_TRUE(Names().contains("zahlungen.xlsx"));
}

// IndexOf accepts either a full path or a bare name within the shown folder. An empty string, an
// unknown name or a path inside a subfolder all give -1.
TEST_F(SystemShellViewTest, IndexOfFindsPathsAndBareNames)
{
    EXPECT_EQ(-1, fView->IndexOf(QString()));
    const int byPath = Index("konten.csv");
    ASSERT_GE(byPath, 0);
    EXPECT_EQ(byPath, fView->IndexOf("konten.csv"));
    EXPECT_EQ(-1, fView->IndexOf("fehlt.csv"));
    EXPECT_EQ(-1, fView->IndexOf(Work() + "/Import/sepa.xml")) << "not in the shown folder";
}

// The second argument of SelectItem adds to the selection. SelectedIndex and Selected report the
// first selected object, and a negative index returns false.
TEST_F(SystemShellViewTest, SelectionApi)
{
    int changes = 0;
    fView->OnSelectionChanged = [&changes](QObject*) { ++changes; };
    ASSERT_TRUE(fView->SelectItem(Index("konten.csv"), false));
    ASSERT_TRUE(fView->SelectItem(Index("zahlungen.xlsx"), true));
    EXPECT_EQ(2, fView->SelectedCount());
    EXPECT_EQ(QStringList({Work() + "/konten.csv", Work() + "/zahlungen.xlsx"}),
              fView->SelectedFiles());
    EXPECT_EQ(Index("konten.csv"), fView->SelectedIndex());
    EXPECT_EQ(Work() + "/konten.csv", fView->Selected()->GetPath());
    EXPECT_EQ(2, fView->SelectedFilesSize());
    EXPECT_FALSE(fView->SelectItem(-5, true));

    // SelectAll reports a single change rather than one per object.
    changes = 0;
    fView->SelectAll();
    EXPECT_EQ(fView->ItemCount(), fView->SelectedCount());
    EXPECT_EQ(1, changes) << "selecting everything reports one change";
    fView->DeselectAll();
    EXPECT_EQ(0, fView->SelectedCount());

    // With ffSingleSelect, adding a second object still leaves only one selected.
    fView->SetFolderOptions(fView->FolderOptions() + TQuorShellFolderFlags{ffSingleSelect});
    fView->SelectItem(Index("konten.csv"), true);
    fView->SelectItem(Index("zahlungen.xlsx"), true);
    EXPECT_EQ(1, fView->SelectedCount()) << "single selection";
    EXPECT_TRUE(fView->IsFolder(Index("Archiv")));
    EXPECT_FALSE(fView->IsFolder(Index("konten.csv")));
}

// Without an OnDefaultAction handler, the default action opens a selected folder. MoveBack then
// selects the folder it came from, but only after the parent has been listed, hence the wait.
TEST_F(SystemShellViewTest, OpeningAFolderAndGoingBackSelectsIt)
{
    ASSERT_TRUE(fView->SelectItem(Index("Import"), false));
    ASSERT_TRUE(fView->DoDefaultAction()) << "no handler: the view opens the folder";
    EXPECT_EQ(Work() + "/Import/", fView->Path());
    Settle(*fView);
    fView->MoveBack();
    EXPECT_EQ(Work() + "/", fView->Path());
    // Selected once the view has listed the folder.
    ASSERT_TRUE(WaitUntil([&] { return fView->SelectedCount() == 1; }));
    EXPECT_EQ(Work() + "/Import", fView->Selected()->GetPath());
}

// With nothing selected and no handler, the result is false. Once a handler is set, it runs
// instead of the view opening anything, and the result is true.
TEST_F(SystemShellViewTest, DefaultCommandWithoutSelectionAnswersWhetherAHandlerRan)
{
    EXPECT_FALSE(fView->DoDefaultAction());
    int calls = 0;
    fView->OnDefaultAction = [&calls](QObject*) { ++calls; };
    EXPECT_TRUE(fView->DoDefaultAction());
    EXPECT_EQ(1, calls);
    fView->SelectItem(Index("Import"), false);
    EXPECT_TRUE(fView->DoDefaultAction());
    EXPECT_EQ(Work() + "/", fView->Path()) << "the handler decides, the view does not open";
}

// Each SetPath adds one history entry, while MoveBack and MoveForward only move within the
// history. GoUp from Archiv returns to the work folder.
TEST_F(SystemShellViewTest, HistoryMovesAddNoEntries)
{
    const int start = fView->History().Count();
    fView->SetPath(Work() + "/Import");
    fView->SetPath(Work() + "/Archiv");
    const int count = fView->History().Count();
    EXPECT_EQ(start + 2, count);
    fView->MoveBack();
    EXPECT_EQ(Work() + "/Import/", fView->Path());
    fView->MoveForward();
    EXPECT_EQ(Work() + "/Archiv/", fView->Path());
    EXPECT_EQ(count, fView->History().Count());
    EXPECT_TRUE(fView->GoUp());
    EXPECT_EQ(Work() + "/", fView->Path());
}

// A missing folder fires OnNavigationImpossible once and leaves the view where it was. With no
// handler and error messages on, a file path raises exactly one dialog through the scripted
// service.
TEST_F(SystemShellViewTest, MissingFolderReportsInsteadOfRaising)
{
    int impossible = 0;
    fView->OnNavigationImpossible = [&impossible](QObject*) { ++impossible; };
    fView->SetPath(Work() + "/gibt-es-nicht");
    EXPECT_EQ(1, impossible);
    EXPECT_EQ(Work() + "/", fView->Path());

    fView->OnNavigationImpossible = nullptr;
    fView->SetShowErrorMessages(true);
    fView->SetPath(Work() + "/konten.csv");
    ASSERT_EQ(1, fDialogs->CallCount()) << "a file is no folder to show";
}

// OnPathChanged stays silent until the view has a shell link. The link is cleared before the local
// link object is destroyed.
TEST_F(SystemShellViewTest, PathChangedFiresOnlyWithALink)
{
    int changes = 0;
    fView->OnPathChanged = [&changes](QObject*) { ++changes; };
    fView->SetPath(Work() + "/Import");
    EXPECT_EQ(0, changes);
    TQuorShellLink link;
    fView->SetShellLink(&link);
    fView->SetPath(Work() + "/Archiv");
    EXPECT_GT(changes, 0);
    fView->SetShellLink(nullptr);
}

// Two views share one link. A selection in one reaches the other only after the selection delay,
// so the other is still empty straight after SelectItem. Both views are unlinked before the local
// link goes out of scope.
TEST_F(SystemShellViewTest, ASelectionReachesTheLinkedControlsAfterItsDelay)
{
    TQuorShellLink link;
    TQuorSystemShellView other;
    other.SetPath(Work());
    fView->SetShellLink(&link);
    other.SetShellLink(&link);
    Settle(other);
    fView->SelectItem(Index("zahlungen.xlsx"), false);
    EXPECT_EQ(0, other.SelectedCount()) << "not before the delay";
    ASSERT_TRUE(WaitUntil([&other] { return other.SelectedCount() == 1; }));
    EXPECT_EQ(Work() + "/zahlungen.xlsx", other.Selected()->GetPath());
    other.SetShellLink(nullptr);
    fView->SetShellLink(nullptr);
}

// A count above zero sets ffSetGroups and zero clears it. The count alone sets no group key and no
// direction.
TEST_F(SystemShellViewTest, GroupSubsetCountMarksTheFolderFlags)
{
    fView->SetGroupSubsetCount(0);
    EXPECT_FALSE(fView->FolderOptions().Contains(ffSetGroups));
    fView->SetGroupSubsetCount(3);
    EXPECT_TRUE(fView->FolderOptions().Contains(ffSetGroups));
    EXPECT_EQ(3u, fView->GroupSubsetCount());
    EXPECT_EQ(TShellColumns::Invalid(), fView->GroupBy());
    EXPECT_EQ(0, fView->GroupDirection());
}

// The group headers of the details view, in their order, with the objects under each.
QStringList Groups(TQuorSystemShellView& pView)
{
    QStringList groups;
    const QAbstractItemModel* model = pView.GetFolderView()->ItemView()->model();
    // Top-level rows are the group headers and their children are the objects, giving strings such
    // as "L (2): lastschriften.xml, leer.txt".
    for (int group = 0; group < model->rowCount(); ++group)
    {
        const QModelIndex header = model->index(group, 0);
        QStringList names;
        for (int row = 0; row < model->rowCount(header); ++row)
            names << model->index(row, 0, header).data().toString();
        groups << header.data().toString() + ": " + names.join(", ");
    }
    return groups;
}

// fKey is a function returning the column id, because the ids come from TShellColumns calls rather
// than constants.
struct TGroupCase
{
    const char* fName;
    TShellColumnId (*fKey)();
    QStringList fGroups;
};

class SystemShellViewGrouping : public SystemShellViewTest,
                                public ::testing::WithParamInterface<TGroupCase>
{
};

// An empty file and a 20 KB file are added so that size grouping has an empty class and a class
// above 16 KB. Settle waits for the refresh before grouping, and grouping sets direction 1.
TEST_P(SystemShellViewGrouping, GathersEveryObjectUnderItsGroup)
{
    WriteFile(Work() + "/leer.txt", "");
    WriteFile(Work() + "/gross.bin", QByteArray(20 * 1024, 'x'));
    fView->FullRefresh();
    Settle(*fView);
    const TShellColumnId key = GetParam().fKey();
    fView->SetGroupBy(key);
    EXPECT_EQ(key, fView->GroupBy());
    EXPECT_EQ(1, fView->GroupDirection());
    EXPECT_EQ(GetParam().fGroups, Groups(*fView));
}

// Name groups by first letter regardless of case, e.g. gross.bin and Import, with the count in
// each header. Size puts the folders, which have no size, last under "Nicht angegeben".
INSTANTIATE_TEST_SUITE_P(
    Columns, SystemShellViewGrouping,
    ::testing::Values(
        TGroupCase{"NameByFirstLetter",
                   &TShellColumns::Name,
                   {"A (1): Archiv", "G (1): gross.bin", "I (1): Import", "K (1): konten.csv",
                    "L (2): lastschriften.xml, leer.txt", "Z (1): zahlungen.xlsx"}},
        TGroupCase{"SizeByClassWithFoldersLast",
                   &TShellColumns::Size,
                   {"Leer (1): leer.txt",
                    "Sehr klein (< 16 KB) (3): konten.csv, lastschriften.xml, zahlungen.xlsx",
                    "Klein (16 KB - 1 MB) (1): gross.bin", "Nicht angegeben (2): Archiv, Import"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Grouping keeps the selection. SmartRefresh then picks up a new file into a group of its own.
TEST_F(SystemShellViewTest, GroupingKeepsTheSelectionAndFollowsTheFolder)
{
    fView->SelectItem(Index("konten.csv"), false);
    fView->SetGroupBy(TShellColumns::Name());
    EXPECT_EQ(QStringList({Work() + "/konten.csv"}), fView->SelectedFiles());
    EXPECT_TRUE(fView->IsSelected(Index("konten.csv")));

    // A new object opens its own group; the selection stays on its object.
    WriteFile(Work() + "/neu.txt", "x");
    fView->SmartRefresh();
    EXPECT_TRUE(Groups(*fView).contains("N (1): neu.txt"))
        << Groups(*fView).join(" | ").toStdString();
    EXPECT_EQ(QStringList({Work() + "/konten.csv"}), fView->SelectedFiles());

    // Only the details view shows groups; the others list the objects and keep the key.
    const auto firstRow = [this] {
        const QAbstractItemModel* model = fView->GetFolderView()->ItemView()->model();
        return model->index(0, 0).data().toString();
    };
    fView->SetViewStyle(vmList);
    EXPECT_EQ("Archiv", firstRow());
    EXPECT_EQ(TShellColumns::Name(), fView->GroupBy());
    fView->SetViewStyle(vmDetails);
    EXPECT_EQ("A (1)", firstRow());

    // Other folders are grouped the same way; a group header is no object to open.
    fView->SetPath(Work() + "/Import");
    Settle(*fView);
    EXPECT_EQ(TShellColumns::Name(), fView->GroupBy());
    EXPECT_EQ(QStringList({"S (1): sepa.xml"}), Groups(*fView));
    QAbstractItemView* items = fView->GetFolderView()->ItemView();
    EXPECT_EQ(Qt::ItemIsEnabled, items->model()->flags(items->model()->index(0, 0)));

    // Ungroup clears both key and direction, so the first row is an object again.
    fView->Ungroup();
    EXPECT_EQ(TShellColumns::Invalid(), fView->GroupBy());
    EXPECT_EQ(0, fView->GroupDirection());
    EXPECT_EQ("sepa.xml", firstRow());
}

// With nothing selected, a verb returns false. "rename" on a file returns false as well, while
// "Open" on a folder navigates into it, so the verb is matched regardless of case.
TEST_F(SystemShellViewTest, OpenAndRenameOnTheSelection)
{
    EXPECT_FALSE(fView->InvokeCommandOnSelected("open")) << "nothing selected";
    fView->SelectItem(Index("konten.csv"), false);
    EXPECT_FALSE(fView->InvokeCommandOnSelected("rename"));
    fView->SelectItem(Index("Archiv"), false);
    EXPECT_TRUE(fView->InvokeCommandOnSelected("Open"));
    EXPECT_EQ(Work() + "/Archiv/", fView->Path());
}

// Editing the name through the model renames the file on disk and moves the selection to the new
// path. A name that is already taken is refused, and the file keeps its name.
TEST_F(SystemShellViewTest, RenamingInPlaceRenamesTheFileAndKeepsItSelected)
{
    fView->SelectItem(Index("konten.csv"), false);
    TQuorFolderView* view = fView->GetFolderView();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->ItemView()->model();
    EXPECT_TRUE(model->setData(model->index(Index("konten.csv"), 0), "Konten 2026.csv"));
    EXPECT_TRUE(QFileInfo::exists(Work() + "/Konten 2026.csv"));
    EXPECT_FALSE(QFileInfo::exists(Work() + "/konten.csv"));
    EXPECT_EQ(QStringList({Work() + "/Konten 2026.csv"}), fView->SelectedFiles());
    EXPECT_FALSE(model->setData(model->index(Index("Konten 2026.csv"), 0), "zahlungen.xlsx"))
        << "the name is taken";
    EXPECT_TRUE(QFileInfo::exists(Work() + "/Konten 2026.csv"));
}

// A symbolic link to Import, opened with the "default" verb, lists the objects of Import.
TEST_F(SystemShellViewTest, OpenOnALinkToAFolderShowsTheTargetsObjects)
{
    ASSERT_TRUE(QFile::link(Work() + "/Import", Work() + "/Verweis"));
    fView->FullRefresh();
    fView->SelectItem(Index("Verweis"), false);
    EXPECT_TRUE(fView->InvokeCommandOnSelected("default"));
    EXPECT_EQ(QStringList({"sepa.xml"}), Names()) << fView->Path().toStdString();
}

// CreateDir with an empty name uses "Neuer Ordner" plus the first free number: plain and (1)
// exist, so (2) is made. It is selected only once the view has listed it.
TEST_F(SystemShellViewTest, NewFolderTakesTheNextFreeNumberAndIsSelectedForRenaming)
{
    QDir(Work()).mkdir("Neuer Ordner");
    QDir(Work()).mkdir("Neuer Ordner (1)");
    fView->FullRefresh();
    ASSERT_TRUE(fView->CreateDir(QString(), true));
    EXPECT_TRUE(QFileInfo(Work() + "/Neuer Ordner (2)").isDir());
    // Selected once the view has listed the folder.
    ASSERT_TRUE(WaitUntil([&] { return fView->SelectedCount() == 1; }));
    EXPECT_EQ(Work() + "/Neuer Ordner (2)", fView->Selected()->GetPath());
}

// The "EmptyText" label exists but stays hidden in a folder with objects. Moving to the empty
// Archiv shows it in the new folder view with the set text.
TEST_F(SystemShellViewTest, EmptyTextShowsInAnEmptyFolderOnly)
{
    fView->SetEmptyText("Dieser Ordner ist leer.");
    fView->resize(400, 300);
    fView->show();
    const auto label = [this] { return fView->GetFolderView()->findChild<QLabel*>("EmptyText"); };
    ASSERT_NE(nullptr, label());
    EXPECT_FALSE(label()->isVisible());
    fView->SetPath(Work() + "/Archiv");
    ASSERT_NE(nullptr, label());
    EXPECT_TRUE(label()->isVisible()) << "a new view shows the text as well";
    EXPECT_EQ("Dieser Ordner ist leer.", label()->text());
}

// Header mode and check mode are kept as folder flags: chNever sets ffNoColumnHeader, and cmSelect
// clears ffAutoCheckSelect.
TEST_F(SystemShellViewTest, ColumnHeaderAndCheckModeAreFolderFlags)
{
    fView->SetColumnHeader(chNever);
    EXPECT_TRUE(fView->FolderOptions().Contains(ffNoColumnHeader));
    EXPECT_EQ(chNever, fView->ColumnHeader());
    fView->SetColumnHeader(chAlways);
    EXPECT_EQ(chAlways, fView->ColumnHeader());
    fView->SetColumnHeader(chAuto);
    EXPECT_EQ(chAuto, fView->ColumnHeader());
    fView->SetCheckMode(cmAutoCheckSelect);
    EXPECT_EQ(cmAutoCheckSelect, fView->CheckMode());
    fView->SetCheckMode(cmSelect);
    EXPECT_FALSE(fView->FolderOptions().Contains(ffAutoCheckSelect));
}

// Columns() is the control's column list, while Visible() asks the folder view, so tests can check
// both sides agree.
class ShellViewColumnsTest : public SystemShellViewTest
{
protected:
    TQuorShellViewColumns& Columns() { return *fView->Columns(); }
    QList<TShellColumnId> Visible() { return fView->GetFolderView()->Columns(CM_ENUM_VISIBLE); }
};

// Inserting a key that is already listed moves it instead of adding a copy, and shows it again.
TEST_F(ShellViewColumnsTest, InsertMovesAListedColumnAndShowsIt)
{
    ASSERT_GE(Columns().Count(), 3);
    const TShellColumnId third = Columns().Item(2)->ShellColumnId();
    Columns().Hide(third);
    EXPECT_FALSE(Visible().contains(third));
    const int count = Columns().Count();
    Columns().Insert(0, third);
    EXPECT_EQ(count, Columns().Count()) << "no second column of that key";
    EXPECT_EQ(third, Columns().Item(0)->ShellColumnId());
    EXPECT_EQ(third, Visible().first());
}

// The work folder shows name, size, type and write time by default. Creation time is among all the
// columns but is not shown.
TEST_F(ShellViewColumnsTest, AFileFolderShowsOnlyTheColumnsItShowsByDefault)
{
    using C = TShellColumns;
    EXPECT_EQ(Visible(),
              QList<TShellColumnId>({C::Name(), C::Size(), C::ElementType(), C::WriteTime()}));
    EXPECT_TRUE(fView->GetFolderView()->Columns(CM_ENUM_ALL).contains(C::CreateTime()));
}

// Hiding a key that is not listed fails, while Show adds it as the last column and makes it
// visible.
TEST_F(ShellViewColumnsTest, HideAndShowOfAKeyNotListed)
{
    const TShellColumnId unknown = TShellColumns::CreateCustomId(4711);
    EXPECT_FALSE(Columns().Hide(unknown));
    EXPECT_TRUE(Columns().Show(unknown));
    EXPECT_TRUE(Columns().Contains(unknown));
    EXPECT_TRUE(Columns().Item(Columns().Count() - 1)->Visible());
}

// A caption of 100 characters is cut to 79.
TEST_F(ShellViewColumnsTest, CaptionIsCutTo79Characters)
{
    TQuorShellViewColumn* column = Columns().Item(1);
    column->SetCaption(QString(100, u'x'));
    EXPECT_EQ(79, column->Caption().size());
}

// FullRefresh builds a new view with all its default columns, undoing the earlier Hide. A
// temporary list that hides and shows a column and is then freed leaves the visible columns as
// they were.
TEST_F(ShellViewColumnsTest, FreeingTheListLeavesTheViewsColumns)
{
    Columns().Hide(Columns().Item(1)->ShellColumnId());
    const QList<TShellColumnId> before = Visible();
    fView->FullRefresh();
    EXPECT_EQ(before.size() + 1, Visible().size()) << "a new view starts with all its columns";
    const QList<TShellColumnId> now = Visible();
    {
        TQuorShellViewColumns list(fView.get());
        list.Hide(list.Item(1)->ShellColumnId());
        list.Show(list.Item(1)->ShellColumnId());
    }
    EXPECT_EQ(now, Visible());
}

// The sort key starts as Name. Sorting by size still lists the folders first.
TEST_F(ShellViewColumnsTest, SortByFollowsTheView)
{
    EXPECT_EQ(TShellColumns::Name(), Columns().SortBy());
    Columns().SetSortBy(TShellColumns::Size());
    EXPECT_EQ(TShellColumns::Size(), Columns().SortBy());
    EXPECT_EQ("Archiv", fView->GetAllItems().first()->DisplayName(dnfInFolder))
        << "folders stay first";
}
} // namespace
