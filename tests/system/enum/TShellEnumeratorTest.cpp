/*
 * Tests for the shell enumerator, which walks virtual folders named by display name or shell: URL
 * rather than by rooted path, and for the stream adapter that repeats busy calls. The fixture
 * supplies a test home with Work and Data folders; a recently-used bookmark file written there
 * fills the virtual folder the second test walks. The retry tests drive TRetryIfBusyStreamAdapter
 * with a scripted stream and a Sleep hook that only adds up the waits.
 */
#include "system/enum/TShellEnumerator.h"

#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "system/enum/TRetryIfBusyStream.h"
#include "tests/system/shell/ShellTestHome.h"

#include <gtest/gtest.h>

namespace
{
class ShellEnumeratorTest : public ShellTestHome
{
};

TEST_F(ShellEnumeratorTest, TakesNamesButLeavesRootedPaths)
{
    const auto options = THierarchicalEnumeratorOptions::Empty();
    EXPECT_EQ(TShellEnumerator::CreateForPath(Work(), options), nullptr);
    EXPECT_EQ(TShellEnumerator::CreateForPath("Unbekannt", options), nullptr);
    EXPECT_NE(TShellEnumerator::CreateForPath("//*", options), nullptr);
    EXPECT_NE(TShellEnumerator::CreateFor("shell:Downloads", options), nullptr);
    EXPECT_EQ(TShellEnumerator::CreateFor("gopher://host/x", options), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TShellEnumerator>(
                  THierarchicalEnumeratorFactory::CreateForPath("Papierkorb", options)),
              nullptr);
}

TEST_F(ShellEnumeratorTest, WalksAVirtualFolderWithSizesAndContent)
{
    WriteFile(Work() + "/Auszug.csv", "Betrag;Name\n");
    // The bookmark points at the file just written, which is what makes it appear in Zuletzt
    // verwendet.
    WriteFile(Data() + "/recently-used.xbel",
              "<xbel><bookmark href=\"file://" + Work().toUtf8() + "/Auszug.csv\"/></xbel>");
    const IHierarchicalEnumeratorPtr recent = THierarchicalEnumeratorFactory::CreateForPath(
        "Zuletzt verwendet", THierarchicalEnumeratorOptions::Empty());
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(recent->Next());
    EXPECT_EQ(recent->GetObjectName(), "Auszug.csv");
    EXPECT_EQ(recent->GetFullPath(), Work() + "/Auszug.csv");
    // The enumerated path stays the virtual folder's name, while the full path is the real file.
    EXPECT_EQ(recent->GetEnumeratedPath(), "Zuletzt verwendet");
    // 12 is the byte length of "Betrag;Name\n".
    EXPECT_EQ(recent->GetPlainSize(), 12);
    EXPECT_FALSE(recent->IsFolder());
    EXPECT_TRUE(recent->GetLastChangeDate().ToDateTime().isValid());

    auto* shell = dynamic_cast<TShellEnumerator*>(recent.get());
    const IContentStreamPtr content = shell->ContentStream();
    ASSERT_NE(content, nullptr);
    char buffer[6] = {};
    quint32 read = 0;
    EXPECT_EQ(content->Read(buffer, 6, &read), STREAM_S_OK);
    EXPECT_EQ(QByteArray(buffer, 6), "Betrag");

    TImageIndex index = 99;
    // A non-null dummy pointer, only ever compared, shows that a state-image query sets index to
    // -1 and leaves images untouched.
    TCustomImageList* images = reinterpret_cast<TCustomImageList*>(1);
    shell->GetImage(ikState, 16, index, images);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(images, reinterpret_cast<TCustomImageList*>(1));
    shell->GetImage(ikNormal, 16, index, images);
    EXPECT_GE(index, 0);

    EXPECT_FALSE(recent->Next());
}

// A stream that answers from a script of results.
class TScriptedStream : public IContentStream
{
public:
    explicit TScriptedStream(QList<qint32> pResults) : fResults(std::move(pResults)) {}
    qint32 Read(void*, quint32, quint32*) override { return Take(); }
    qint32 Write(const void*, quint32, quint32*) override { return Take(); }
    qint32 Seek(qint64, TStreamSeekOrigin, qint64*) override { return Take(); }
    qint32 SetSize(qint64) override { return Take(); }
    qint32 Commit() override { return Take(); }
    qint32 Revert() override { return Take(); }
    qint32 Stat(qint64*) override { return Take(); }
    IContentStreamPtr Clone() override { return nullptr; }

    int fCalls = 0;

private:
    qint32 Take()
    {
        ++fCalls;
        // Each call consumes the first result while more than one remain; the last one then
        // repeats forever, so a single busy entry stays busy. The list must not be empty.
        return fResults.size() > 1 ? fResults.takeFirst() : fResults.first();
    }
    QList<qint32> fResults;
};

struct TRetryCase
{
    const char* name;
    QList<qint32> results;
    // retryCount goes to the adapter; expectedCalls is how many calls reach the scripted stream
    // for one Read.
    int retryCount;
    int expectedCalls;
    qint32 expectedResult;
};

class RetryIfBusyTest : public ::testing::TestWithParam<TRetryCase>
{
};

TEST_P(RetryIfBusyTest, RepeatsBusyCalls)
{
    auto source = std::make_shared<TScriptedStream>(GetParam().results);
    TRetryIfBusyStreamAdapter adapter(source, GetParam().retryCount);
    int waited = 0;
    // Sleep is replaced, so no real waiting happens; only the total is recorded.
    adapter.Sleep = [&](int pMilliseconds) { waited += pMilliseconds; };
    char buffer[4];
    EXPECT_EQ(adapter.Read(buffer, 4, nullptr), GetParam().expectedResult);
    EXPECT_EQ(source->fCalls, GetParam().expectedCalls);
    if (GetParam().expectedCalls == 102)
    {
        // The total wait is checked only for the case that stays busy to the end.
        EXPECT_EQ(waited, 50500);
    }
    const int before = source->fCalls;
    // Commit is passed on once, whatever it returns, as the call count shows.
    adapter.Commit(); // passed on once, never repeated
    EXPECT_EQ(source->fCalls, before + 1);
}

// A failure on the first call is returned at once, but after a busy result a failure is tried
// again, so the third call's success comes back. The bare code 170 is retried as well, and a
// negative count turns repeating off.
INSTANTIATE_TEST_SUITE_P(
    Streams, RetryIfBusyTest,
    ::testing::Values(
        TRetryCase{"StaysBusy", {STREAM_E_BUSY}, 100, 102, STREAM_E_BUSY},
        TRetryCase{"OtherErrorAtOnce", {STREAM_E_FAIL}, 100, 1, STREAM_E_FAIL},
        TRetryCase{
            "BusyThenFails", {STREAM_E_BUSY, STREAM_E_FAIL, STREAM_S_OK}, 100, 3, STREAM_S_OK},
        TRetryCase{"BusyCodeAlone", {170, STREAM_S_OK}, 100, 2, STREAM_S_OK},
        TRetryCase{"NegativeCountNoRepeat", {STREAM_E_BUSY}, -1, 1, STREAM_E_BUSY}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
