/*
 * Tests the recently-used lists: capacity and order by time stamp, reuse that ignores case, and
 * storing and reading entries through a TXMLOptionsReaderWriter with no file. For
 * TRecentlyUsedPaths it also checks the canonical form and that newly added paths exist.
 * TSteppedClock wraps either list so that each Add gets a time one minute after the last, which
 * makes the order independent of the real clock.
 */
#include "core/paths/TRecentlyUsedPaths.h"
#include "core/paths/TRecentlyUsedStrings.h"

#include "core/options/TXMLOptionsReaderWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A list whose clock moves on by one minute per Add, so that the order of use is certain.
template <typename TBase> class TSteppedClock : public TBase
{
public:
    using TBase::TBase;
    // The clock moves before the base Add, so the entry gets the new time from Now.
    void Add(const QString& pString) override
    {
        fNow = fNow.addSecs(60);
        TBase::Add(pString);
    }

protected:
    QDateTime Now() const override { return fNow; }

private:
    // A fixed start, so every run gets the same times.
    QDateTime fNow = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
};

// A reader/writer with an empty file name and the root element "Root", which the tests fill with
// Assign or WriteProperties.
std::shared_ptr<TXMLOptionsReaderWriter> Memory()
{
    return std::make_shared<TXMLOptionsReaderWriter>(QString(), QStringLiteral("Root"), false,
                                                     false, 0, true);
}

TEST(RecentlyUsedStrings, OldestIsDroppedWhenFullAndReuseMakesNewest)
{
    TSteppedClock<TRecentlyUsedStrings> list(3);
    for (const char* text : {"A", "B", "C", "D"})
        list.Add(QString::fromLatin1(text));
    // Four adds into three places drop "A", the oldest.
    EXPECT_EQ(list.GetEnumerator(), QStringList({"B", "C", "D"}));
    // "b" matches "B" regardless of case, so the count stays 3 and the existing entry becomes
    // newest.
    list.Add(QStringLiteral("b"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetNewest(), QStringLiteral("B")) << "the entry keeps its first spelling";
    EXPECT_EQ(list.GetOldest(), QStringLiteral("C"));
    // Shrinking drops the oldest entries at once.
    list.SetMaxEntries(1);
    EXPECT_EQ(list.GetEnumerator(), QStringList({"B"}));
}

TEST(RecentlyUsedStrings, EqualTimesLetTheFirstEntryCountAsOldest)
{
    TRecentlyUsedStrings list(5);
    auto rw = Memory();
    // Two entries with equal time stamps.
    rw->Assign(QStringLiteral("<Root><Item><Path>x</Path><TimeStamp>45000</TimeStamp></Item>"
                              "<Item><Path>y</Path><TimeStamp>45000</TimeStamp></Item></Root>"));
    list.ReadProperties(rw, QString());
    EXPECT_EQ(list.GetOldest(), QStringLiteral("x"));
    EXPECT_EQ(list.GetNewest(), QStringLiteral("x"));
}

TEST(RecentlyUsedStrings, StoredEntriesRoundTripAndCapacityWaitsForTheNextAdd)
{
    TSteppedClock<TRecentlyUsedStrings> written(10);
    for (int i = 0; i < 10; ++i)
        written.Add(QStringLiteral("entry %1").arg(i));
    auto rw = Memory();
    written.WriteProperties(rw, QStringLiteral("Recent"));
    // After writing, the reader/writer is back at its root element.
    EXPECT_EQ(rw->ReadCurrentName(), QStringLiteral("Root"));

    TSteppedClock<TRecentlyUsedStrings> read(5);
    // All ten stored entries are read although the capacity is five, and their times come back
    // unchanged.
    EXPECT_TRUE(read.ReadProperties(rw, QStringLiteral("Recent")));
    EXPECT_EQ(read.Count(), 10);
    EXPECT_EQ(read.TimeOf(QStringLiteral("entry 3")), written.TimeOf(QStringLiteral("entry 3")));
    // The next Add trims the list to the capacity.
    read.Add(QStringLiteral("new"));
    EXPECT_EQ(read.Count(), 5);

    // A missing section gives false and leaves the list as it was.
    EXPECT_FALSE(read.ReadProperties(rw, QStringLiteral("Missing")));
    EXPECT_EQ(read.Count(), 5);
}

TEST(RecentlyUsedPaths, FreshPathsMustExistButStoredOnesNeedNoFileSystem)
{
    QTemporaryDir folder;
    TRecentlyUsedPaths list(10);
    // A fresh path that does not exist is not added.
    list.Add(folder.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(list.Count(), 0);
    list.Add(QString());
    EXPECT_EQ(list.Count(), 0) << "an empty path is not the current folder";
    // Relative parts go; the folder's trailing delimiter stays part of the canonical form.
    list.Add(folder.path() + QStringLiteral("/sub/../"));
    EXPECT_EQ(list.GetEnumerator(), QStringList({QDir::cleanPath(folder.path()) + u'/'}));
    // Deleting matches the canonical form, so "/./" finds the entry.
    list.Delete(folder.path() + QStringLiteral("/./"));
    EXPECT_EQ(list.Count(), 0);
    list.Add(folder.path() + QStringLiteral("/sub/../"));
    // A wildcard pattern and a network path are taken although neither exists here.
    list.Add(QStringLiteral("/nowhere/*.xml"));
    list.Add(QStringLiteral("//server/share/file.csv"));
    EXPECT_EQ(list.Count(), 3);

    auto rw = Memory();
    // A stored path that does not exist is kept when read.
    rw->Assign(QStringLiteral("<Root><Item><Path>/gone/old.csv</Path>"
                              "<TimeStamp>40000.5</TimeStamp></Item></Root>"));
    TRecentlyUsedPaths read(10);
    EXPECT_TRUE(read.ReadProperties(rw, QString()));
    EXPECT_EQ(read.GetEnumerator(), QStringList({QStringLiteral("/gone/old.csv")}));
    // Clone returns a base pointer whose object is still a TRecentlyUsedPaths.
    auto clone = read.Clone();
    EXPECT_NE(std::dynamic_pointer_cast<TRecentlyUsedPaths>(clone), nullptr);
    EXPECT_EQ(clone->Count(), 1);
}
} // namespace
