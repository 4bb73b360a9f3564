/*
 * Tests TDeletionSafeEnumerator, which takes its own copy of a source's items when it is built.
 * Walk drains any enumerator into a list. TCountingEnumerator computes its items on the fly, so it
 * shows that Create reads a live enumerator instead of a stored range.
 */
#include "core/utils/TDeletionSafeEnumerator.h"
#include "core/utils/TEnumeratorIntf.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{
// Calls MoveNext until it returns false and collects GetCurrent after each true step. This
// consumes the enumerator, so a second Walk needs a Reset or a fresh enumerator.
QStringList Walk(const std::shared_ptr<IEnumerator<QString>>& pEnumerator)
{
    QStringList items;
    while (pEnumerator->MoveNext())
        items << pEnumerator->GetCurrent();
    return items;
}

// Counts 1..fLast as texts, computed on the fly.
class TCountingEnumerator : public TEnumeratorIntf<QString>
{
public:
    explicit TCountingEnumerator(int pLast) : fLast(pLast) {}

protected:
    QString DoGetCurrent() const override { return QString::number(fCurrent); }
    // Increments before comparing, so the first call yields 1. With fLast 3 the calls yield 1, 2
    // and 3, and the fourth makes fCurrent 4 and returns false.
    bool DoMoveNext() override { return ++fCurrent <= fLast; }

private:
    int fLast;
    int fCurrent = 0;
};

// Covers three ways of getting nothing: default construction, Create from a null enumerable, and
// FromRange of an empty list.
TEST(DeletionSafeEnumerator, EmptyAndNullSourcesEndAtOnce)
{
    EXPECT_FALSE(std::make_shared<TDeletionSafeEnumerator<QString>>()->MoveNext());
    EXPECT_FALSE(TDeletionSafeEnumerator<QString>::Create(std::shared_ptr<IEnumerable<QString>>())
                     ->MoveNext());
    EXPECT_FALSE(TDeletionSafeEnumerator<QString>::FromRange(QStringList())->MoveNext());
}

TEST(DeletionSafeEnumerator, CopiesTheSourceInOrder)
{
    QStringList source{"b", "a", "c"};
    auto enumerator = TDeletionSafeEnumerator<QString>::FromRange(source);
    // Clearing the source after FromRange does not change what is walked, so the enumerator holds
    // its own copy.
    source.clear();
    EXPECT_EQ(Walk(enumerator), (QStringList{"b", "a", "c"}));
    EXPECT_FALSE(enumerator->MoveNext()); // stays at the end

    // Reset rewinds the finished enumerator, and GetEnumerator then yields the same items again.
    enumerator->Reset();
    EXPECT_EQ(Walk(enumerator->GetEnumerator()), (QStringList{"b", "a", "c"}));
}

TEST(DeletionSafeEnumerator, ConsumesAComputedEnumerator)
{
    auto counting = std::make_shared<TCountingEnumerator>(3);
    auto copy = TDeletionSafeEnumerator<QString>::Create(
        std::static_pointer_cast<IEnumerable<QString>>(counting));
    EXPECT_EQ(Walk(copy), (QStringList{"1", "2", "3"}));
    // Once the copy has been walked, the counting source reports no more items, so the copy read
    // from the source rather than restarting it.
    EXPECT_FALSE(counting->MoveNext());
}

TEST(DeletionSafeEnumerator, SortsWithComparerOrByDefault)
{
    auto enumerator = TDeletionSafeEnumerator<QString>::FromRange(QStringList{"b", "C", "a"});
    // The default order compares case-sensitively, so "C" sorts before the lower-case letters. The
    // caseless comparer returns a negative, zero or positive int and puts "C" last.
    EXPECT_EQ(Walk(enumerator->Sort({})->GetEnumerator()), (QStringList{"C", "a", "b"}));
    auto caseless = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive);
    };
    EXPECT_EQ(Walk(enumerator->Sort(caseless)->GetEnumerator()), (QStringList{"a", "b", "C"}));
}
} // namespace
