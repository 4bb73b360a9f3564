/*
 * Checks how the shadow-copy provider factory picks which registered provider classes to try, and
 * in what order. It also covers when the factory refuses to try any: a 32-bit process meeting
 * classes without the marker, or a network path meeting local classes. Finally it checks how a
 * provider maps a path into its snapshots. The fixture empties the factory before and after each
 * test and resets the WOW64 override, so no registration or override carries into the next test.
 * Failing builds classes whose creator records its name in fTried and reports failure, so once the
 * factory gives up with EShadowCopyException the test can read back which classes it tried, in
 * order.
 */
#include "core/files/ShadowCopy.h"

#include "core/files/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Provider that always hands out the list it was built with, so the base class's path-based lookup
// can be tested against known volumes and snapshot roots.
class TFixedProvider : public TCustomShadowCopyProvider
{
public:
    explicit TFixedProvider(QList<IShadowCopyPtr> pCopies) : fCopies(std::move(pCopies)) {}
    // Overriding hides the base overloads of the same name; the using line below makes the
    // path-taking overload callable again, which the drive test relies on.
    QList<IShadowCopyPtr> GetShadowCopies() override { return fCopies; }
    using TCustomShadowCopyProvider::GetShadowCopies;

private:
    QList<IShadowCopyPtr> fCopies;
};

class ShadowCopyTest : public ::testing::Test
{
protected:
    void SetUp() override { TShadowCopyProviderFactory::Clear(); }
    // Registrations made by Failing capture this, so they must be removed before the fixture is
    // destroyed or the factory would keep creators pointing at a dead object.
    void TearDown() override
    {
        TShadowCopyProviderFactory::Clear();
        TShadowCopyProviderFactory::SetWow64Override(std::nullopt);
    }

    // A class whose creation fails and notes that it was tried.
    TShadowCopyProviderClass Failing(const QString& pName, QList<QUuid> pInterfaces = {})
    {
        // With no interfaces given, the class offers only the plain provider interface, which
        // makes it a candidate for local paths; the network test passes a different id so the
        // factory passes it over.
        if (pInterfaces.isEmpty())
            pInterfaces = {IShadowCopyProvider::Id()};
        return {pName, pInterfaces,
                [this, pName](const QString&, IShadowCopyProviderPtr&, QString& pReason) {
                    fTried.append(pName);
                    pReason = pName + QStringLiteral(" failed");
                    return false;
                }};
    }

    QStringList fTried;
};

// SetUp left the factory empty, so the static question cannot get a provider and raises with the
// generic creation message.
TEST_F(ShadowCopyTest, WithoutProviderTheQuestionRaises)
{
    try
    {
        TCustomShadowCopyProvider::ContainsShadowCopy(QStringLiteral("/snap"),
                                                      QStringLiteral("/home/x"));
        FAIL() << "no exception";
    }
    catch (const EShadowCopyException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown exception while creating provider."));
    }
}

// Ten (priority 10) comes first, then the two priority-5 classes in the order they were
// registered; OtherInterface has the highest priority but only the network marker, so it is never
// tried for "/".
TEST_F(ShadowCopyTest, HigherPriorityFirstThenRegistrationOrder)
{
    TShadowCopyProviderFactory::RegisterClass(Failing(QStringLiteral("Five")), 5);
    TShadowCopyProviderFactory::RegisterClass(Failing(QStringLiteral("Ten")), 10);
    TShadowCopyProviderFactory::RegisterClass(Failing(QStringLiteral("FiveAgain")), 5);
    TShadowCopyProviderFactory::RegisterClass(
        Failing(QStringLiteral("OtherInterface"), {ShadowCopyMarkers::Network()}), 20);
    EXPECT_THROW(TShadowCopyProviderFactory::CreateShadowCopyProvider(QStringLiteral("/")),
                 EShadowCopyException);
    EXPECT_EQ(fTried, (QStringList{"Ten", "Five", "FiveAgain"}));
}

TEST_F(ShadowCopyTest, ThirtyTwoBitProcessSkipsProvidersWithoutTheMarker)
{
    // Forces the factory to behave as a 32-bit process; Plain lacks the marker, so nothing is
    // tried and the raised message asks for the 64-bit product.
    TShadowCopyProviderFactory::SetWow64Override(true);
    TShadowCopyProviderFactory::RegisterClass(Failing(QStringLiteral("Plain")), 1);
    try
    {
        TShadowCopyProviderFactory::CreateShadowCopyProvider(QStringLiteral("/"));
        FAIL() << "no exception";
    }
    catch (const EShadowCopyException& e)
    {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("A 64Bit version of this product is needed to work with snapshots.")));
    }
    EXPECT_TRUE(fTried.isEmpty());
}

TEST_F(ShadowCopyTest, NetworkPathsOnlyForNetworkProviders)
{
    // A path beginning with two slashes is treated as a network share, and a class offering only
    // the plain interface is not tried for it.
    TShadowCopyProviderFactory::RegisterClass(Failing(QStringLiteral("Local")), 1);
    EXPECT_THROW(
        TShadowCopyProviderFactory::CreateShadowCopyProvider(QStringLiteral("//server/share/x")),
        EShadowCopyException);
    EXPECT_TRUE(fTried.isEmpty());
}

TEST_F(ShadowCopyTest, RegisteredProviderAnswersForItsDrive)
{
    const QDateTime taken(QDate(2026, 3, 1), QTime(12, 0));
    auto provider = std::make_shared<TFixedProvider>(QList<IShadowCopyPtr>{
        std::make_shared<TShadowCopy>(QStringLiteral("/"), taken, QStringLiteral("/snap/one")),
        std::make_shared<TShadowCopy>(QStringLiteral("/other"), taken,
                                      QStringLiteral("/snap/two"))});
    // The creator hands out the shared provider, so the static ContainsShadowCopy calls below
    // reach it through the factory.
    TShadowCopyProviderFactory::RegisterClass(
        {QStringLiteral("Fixed"),
         {IShadowCopyProvider::Id()},
         [provider](const QString&, IShadowCopyProviderPtr& pInstance, QString&) {
             pInstance = provider;
             return true;
         }},
        1);
    // Only the copy whose volume "/" contains the path answers, and its path is the snapshot root
    // joined with the path: "/snap/one" + "/data/x.txt"; "/other" does not contain "/data" and
    // adds nothing.
    const QList<IShadowCopyPtr> copies = provider->GetShadowCopies(QStringLiteral("/data/x.txt"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0]->GetPath(), QStringLiteral("/snap/one/data/x.txt"));
    EXPECT_EQ(copies[0]->GetDateTime(), taken);
    // The expected results show that the snapshot root matches regardless of case and trailing
    // slash, while "/snap/two" fails because its volume "/other" does not hold "/data".
    EXPECT_TRUE(TCustomShadowCopyProvider::ContainsShadowCopy(QStringLiteral("/SNAP/one/"),
                                                              QStringLiteral("/data")));
    EXPECT_FALSE(TCustomShadowCopyProvider::ContainsShadowCopy(QStringLiteral("/snap/two"),
                                                               QStringLiteral("/data")));
}

// SetUp left no provider registered, so resolving a link inside the snapshot-named folder must
// succeed without one; a link outside such a folder resolves the same way.
TEST_F(ShadowCopyTest, LinkInsideASnapshotIsAnsweredWithoutProvider)
{
    QTemporaryDir folder;
    const QString snapshot = folder.filePath(QStringLiteral("@GMT-2026.03.01-12.00.00"));
    ASSERT_TRUE(QDir().mkpath(snapshot));
    const QString link = snapshot + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(folder.path(), link));
    EXPECT_EQ(GetLinkTarget(link), folder.path());
    const QString outside = folder.filePath(QStringLiteral("plain-link"));
    ASSERT_TRUE(QFile::link(folder.path(), outside));
    EXPECT_EQ(GetLinkTarget(outside), folder.path());
}
} // namespace
