/*
 * Tests the shell search. First the name matcher is run against a table of queries. Then search
 * folders made by CreateSearchFolder are walked by TShellSearch, and their hits are read back with
 * ListedPaths. SetUp builds a fixed tree under the work folder, and TearDown stops every search
 * before the base fixture tears down. Further tests cover following links, staying out of /proc,
 * the round trip through the search-ms display path, and browsing into hits with TNodewalk. The
 * last test covers how Start, Stop and Find share one search per item chain.
 */
#include "system/shell/TShellSearch.h"

#include "ShellTestHome.h"
#include "core/paths/Nodewalk.h"
#include "system/shell/TNodewalk.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace
{
// fName becomes the test's name through the lambda given to the instantiation below.
struct TMatchCase
{
    const char* fName;
    const char* fFile;
    const char* fQuery;
    bool fMatches;
};

class NameMatchTest : public ::testing::TestWithParam<TMatchCase>
{
};

TEST_P(NameMatchTest, MatchesTheQuery)
{
    const TMatchCase& row = GetParam();
    // QueryTerms splits the query, and NameMatches checks one file name against the terms.
    EXPECT_EQ(TShellSearch::NameMatches(row.fFile, TShellSearch::QueryTerms(row.fQuery)),
              row.fMatches);
}

// The table fixes these rules. Matching ignores case, including Ü. Every word must occur, in any
// order. A quoted phrase must occur in order. A mask with * must match the whole name. A blank
// query matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Queries, NameMatchTest,
    ::testing::Values(TMatchCase{"Substring", "Rechnung-Januar.pdf", "januar", true},
                      TMatchCase{"OtherCase", "RECHNUNG.txt", "Rechnung", true},
                      TMatchCase{"Umlaut", "Überweisung.xml", "überw", true},
                      TMatchCase{"Absent", "Brief.txt", "Rechnung", false},
                      TMatchCase{"EveryWord", "Miete Januar 2026.pdf", "januar miete", true},
                      TMatchCase{"OneWordMissing", "Miete Januar.pdf", "miete februar", false},
                      TMatchCase{"QuotedPhrase", "Miete Januar.pdf", "\"miete januar\"", true},
                      TMatchCase{"PhraseOutOfOrder", "Januar Miete.pdf", "\"miete januar\"", false},
                      TMatchCase{"Mask", "auszug.PDF", "*.pdf", true},
                      TMatchCase{"MaskIsWholeName", "auszug.pdf.bak", "*.pdf", false},
                      TMatchCase{"BlankQuery", "x.txt", "   ", false}),
    [](const ::testing::TestParamInfo<TMatchCase>& pInfo) { return pInfo.param.fName; });

class ShellSearchTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // The tree has three names containing "rechnung" at different depths: two files and the
        // empty folder rechnungen. Brief.txt does not match.
        WriteFile(Work() + "/Buchhaltung/Rechnung-Januar.pdf", "x");
        WriteFile(Work() + "/Buchhaltung/2026/RECHNUNG_Februar.txt", "x");
        WriteFile(Work() + "/Privat/Brief.txt", "x");
        QDir(Work()).mkpath("Privat/rechnungen");
    }
    void TearDown() override
    {
        // Running searches are stopped before the base fixture's TearDown runs.
        TShellSearch::StopAll();
        ShellTestHome::TearDown();
    }

    IItemIdListPtr Scope(const QString& pBelowWork = {})
    {
        // With no argument the scope is the work folder itself.
        return TQuorItemIdList::Parse(pBelowWork.isEmpty() ? Work() : Work() + "/" + pBelowWork);
    }
    // The search folder's objects once its walk is over, as the folder lists them.
    QStringList Results(const IItemIdListPtr& pFolder)
    {
        // The search is started from the folder's item chain and polled until it finishes. EXPECT
        // rather than ASSERT means a timeout still returns whatever is listed.
        const std::shared_ptr<TShellSearch> search =
            TShellSearch::Start(*pFolder->WindowsPointer());
        EXPECT_TRUE(WaitUntil([&] { return search->IsFinished(); }));
        return ListedPaths(pFolder);
    }
};

TEST_F(ShellSearchTest, FindsMatchesInEverySubfolderWithoutRegardToCase)
{
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("rechnung", Scope());
    ASSERT_NE(folder, nullptr);
    // Matches come from every depth, and folder names match like file names.
    EXPECT_EQ(Results(folder), (QStringList{Work() + "/Buchhaltung/2026/RECHNUNG_Februar.txt",
                                            Work() + "/Buchhaltung/Rechnung-Januar.pdf",
                                            Work() + "/Privat/rechnungen"}));
}

TEST_F(ShellSearchTest, NoMatchGivesAnEmptyFolder)
{
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("Kontoauszug", Scope());
    EXPECT_TRUE(Results(folder).isEmpty());
    // With no hits, the result is still a folder, just an empty one.
    EXPECT_TRUE(folder->IsFolder());
}

TEST_F(ShellSearchTest, BlankQueryOrInvalidScopeGivesNoFolder)
{
    // A blank query, an invalid scope or a null scope gives no folder at all.
    EXPECT_EQ(TQuorItemIdList::CreateSearchFolder("  ", Scope()), nullptr);
    EXPECT_EQ(TQuorItemIdList::CreateSearchFolder("x", TQuorItemIdList::InvalidList()), nullptr);
    EXPECT_EQ(TQuorItemIdList::CreateSearchFolder("x", nullptr), nullptr);
}

TEST_F(ShellSearchTest, LinksAreFollowedIntoEveryFolderOnlyOnce)
{
    // A link back to the work folder, which holds the folder of the link itself.
    ASSERT_TRUE(QFile::link(Work(), Work() + "/Privat/zurueck"));
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("rechnung", Scope("Privat"));
    // The link leads back to Work, which holds Privat again, yet rechnungen appears only once.
    // Privat is not entered a second time through zurueck.
    EXPECT_EQ(Results(folder),
              (QStringList{Work() + "/Privat/rechnungen",
                           Work() + "/Privat/zurueck/Buchhaltung/2026/RECHNUNG_Februar.txt",
                           Work() + "/Privat/zurueck/Buchhaltung/Rechnung-Januar.pdf"}));
}

TEST_F(ShellSearchTest, NeverEntersTheKernelsFolders)
{
    ASSERT_TRUE(QFile::link("/proc", Work() + "/Privat/prozesse"));
    // Neither a link into /proc nor /proc as the scope gives any hits.
    EXPECT_TRUE(Results(TQuorItemIdList::CreateSearchFolder("self", Scope("Privat"))).isEmpty());
    EXPECT_TRUE(
        Results(TQuorItemIdList::CreateSearchFolder("self", TQuorItemIdList::Parse("/proc")))
            .isEmpty());
}

TEST_F(ShellSearchTest, TheScopeIsTheParentAndHitsKeepTheirPaths)
{
    const IItemIdListPtr scope = Scope("Buchhaltung");
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("Januar", scope);
    // The scope is the folder's parent, and the display name is "Suchergebnisse in" plus the
    // scope's name. The folder has no file path, only a search-ms display path.
    EXPECT_TRUE(folder->GetParent()->Equals(scope, ilcExact));
    EXPECT_EQ(folder->DisplayName(dnfInFolder), "Suchergebnisse in Buchhaltung");
    EXPECT_TRUE(folder->Path().isEmpty());
    EXPECT_TRUE(IsSearchMsPath(folder->DisplayPath()));
    // The shown path leads back to the same folder.
    EXPECT_TRUE(TQuorItemIdList::Parse(folder->DisplayPath())->Equals(folder, ilcExact));

    ASSERT_EQ(Results(folder), QStringList{Work() + "/Buchhaltung/Rechnung-Januar.pdf"});
    // The cursor has no owner and walks the search folder like any other folder.
    TNodewalk cursor(static_cast<QObject*>(nullptr));
    cursor.SetFolderIdList(folder);
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.ObjectName(), "Rechnung-Januar.pdf");
    EXPECT_FALSE(cursor.IsFolder());
    EXPECT_TRUE(cursor.GetAttributes(SFGAO_FILESYSTEM | SFGAO_CANDELETE));
    const IItemIdListPtr hit = cursor.AbsoluteItemIdList();
    // The hit's absolute list lies under the search folder. It matches the file's own list only in
    // display comparison, not in exact comparison.
    EXPECT_TRUE(folder->IsParentOf(hit));
    EXPECT_TRUE(hit->Equals(TQuorItemIdList::Parse(Work() + "/Buchhaltung/Rechnung-Januar.pdf"),
                            ilcDisplay));
}

TEST_F(ShellSearchTest, AFolderFoundOpensLikeAnyOther)
{
    // "2026" matches only the folder name, and BrowseObject then enters that folder like a normal
    // one.
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("2026", Scope());
    ASSERT_EQ(Results(folder), QStringList{Work() + "/Buchhaltung/2026"});
    TNodewalk cursor(static_cast<QObject*>(nullptr));
    cursor.SetFolderIdList(folder);
    ASSERT_TRUE(cursor.Next());
    ASSERT_TRUE(cursor.BrowseObject());
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.FullPath(), Work() + "/Buchhaltung/2026/RECHNUNG_Februar.txt");
}

TEST_F(ShellSearchTest, ATypedSearchTextIsTheResultsFolder)
{
    // The query and the location are both percent-encoded, the query space as %20.
    const QString text = "search-ms:query=Rechnung%20Januar&crumb=location:" +
                         QString::fromLatin1(QUrl::toPercentEncoding(Work()));
    const IItemIdListPtr parsed = TQuorItemIdList::Parse(text);
    ASSERT_FALSE(parsed->IsInvalid());
    EXPECT_TRUE(
        parsed->Equals(TQuorItemIdList::CreateSearchFolder("Rechnung Januar", Scope()), ilcExact));
    // Names with "%" and "&" come back as they were.
    const IItemIdListPtr odd = TQuorItemIdList::CreateSearchFolder("50% & mehr", Scope("Privat"));
    // This folder name holds a literal percent sign followed by hex digits, so it can only come
    // back unchanged if the display path encodes it.
    QDir(Work()).mkpath("100%41 & Co");
    const IItemIdListPtr oddScope = TQuorItemIdList::CreateSearchFolder("x", Scope("100%41 & Co"));
    for (const IItemIdListPtr& folder : {odd, oddScope})
        EXPECT_TRUE(TQuorItemIdList::Parse(folder->DisplayPath())->Equals(folder, ilcExact))
            << folder->DisplayPath().toStdString();
    // Created from the text, the folder is just as virtual.
    EXPECT_TRUE(TQuorItemIdList::Create(text)->Equals(parsed, ilcExact));
    EXPECT_TRUE(TQuorItemIdList::Create(text)->Path().isEmpty());
    // A location that does not exist makes the text parse as invalid.
    EXPECT_TRUE(
        TQuorItemIdList::Parse("search-ms:query=x&crumb=location:/gibt/es/nicht")->IsInvalid());
    const IItemIdListPtr trash =
        TQuorItemIdList::Parse("search-ms:query=x&crumb=location:Papierkorb");
    // The location text Papierkorb makes the folder's parent the SF_BITBUCKET special folder.
    EXPECT_TRUE(trash->GetParent()->IsSpecialFolder(SF_BITBUCKET));
}

TEST_F(ShellSearchTest, StoppingForgetsTheSearchAndStartingAgainBeginsAfresh)
{
    const IItemIdListPtr folder = TQuorItemIdList::CreateSearchFolder("rechnung", Scope());
    const TItemIdChain chain = *folder->WindowsPointer();
    const std::shared_ptr<TShellSearch> first = TShellSearch::Start(chain);
    // Starting again with the same chain returns the search that is already running.
    EXPECT_EQ(TShellSearch::Start(chain), first);
    // Stop ends the search and also drops it, so Find returns null afterwards.
    TShellSearch::Stop(chain);
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(TShellSearch::Find(chain), nullptr);
    // Passing true gives a new search, which finds the same three hits as the first test.
    const std::shared_ptr<TShellSearch> second = TShellSearch::Start(chain, true);
    EXPECT_NE(second, first);
    ASSERT_TRUE(WaitUntil([&] { return second->IsFinished(); }));
    EXPECT_EQ(second->Hits().size(), 3);
}
} // namespace
