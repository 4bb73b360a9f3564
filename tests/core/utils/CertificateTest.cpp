/*
 * Tests how TCertificate installs certificates bundled as resources into its own store folders,
 * makes them trusted for the program's TLS through Qt's default SSL configuration and a bundle
 * file, and removes them again. Errors are checked by registering a collector with TMessageManager
 * for the time of each test. The fixture empties the store folders and then recomputes trust, both
 * before and after each test, so every test starts with nothing installed and leaves nothing
 * behind.
 */
#include "core/utils/TCertificate.h"

#include "core/log/IMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Keeps the text of each message written at error level and ignores all others; its category and
// level setters do nothing.
class TErrorCollector : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlError; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel pLevel,
               const QString&) override
    {
        if (pLevel == mlError)
            lines << pMessage;
    }
    QStringList lines;
};

class Certificates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the collector is registered, so messages raised while clearing are not
        // collected.
        Clear();
        TMessageManager::Enregister(errors);
    }
    void TearDown() override
    {
        // Deregisters before clearing, so errors from cleanup do not reach the collector.
        TMessageManager::Deregister(errors);
        Clear();
    }
    static void Clear()
    {
        // Removes all three store folders and then recomputes trust, so trust matches the now
        // empty stores.
        for (TCertStore store : {csTrustedRootCertificationAuthorities,
                                 csIntermediateCertificationAuthorities, csTrustedPublisher})
            TTestEnvironment::RemoveTree(TCertificate::StoreFolder(store));
        TCertificate::TrustInstalledCertificates();
    }
    static QSslCertificate Resource(const char* pId)
    {
        // The first certificate in the resource, or a null certificate if none parses, since
        // value(0) on an empty list gives a default value.
        return QSslCertificate::fromData(TCertificate::ResourceData(QString::fromLatin1(pId)))
            .value(0);
    }
    static QStringList Store(TCertStore pStore)
    {
        // Only files are counted; each installed certificate shows up as one file.
        return QDir(TCertificate::StoreFolder(pStore)).entryList(QDir::Files);
    }

    std::shared_ptr<TErrorCollector> errors = std::make_shared<TErrorCollector>();
};

TEST_F(Certificates, AuthoritiesAreTrustedByTheProgramsHttpsAndTheBundle)
{
    const QSslCertificate root = Resource("CERT_CA_ROOT");
    const QSslCertificate intermediate = Resource("CERT_CA_INERMEDIATE");
    // Before installation the root is not trusted and the intermediate fails verification; a
    // non-empty error list from verify means failure.
    ASSERT_FALSE(TCertificate::IsTrusted(root));
    EXPECT_FALSE(QSslCertificate::verify({intermediate}).isEmpty());

    // One file lands in the root store and one in the intermediate store.
    EXPECT_TRUE(TCertificate::InstallDefaultCertificates());
    EXPECT_EQ(Store(csTrustedRootCertificationAuthorities).size(), 1);
    EXPECT_EQ(Store(csIntermediateCertificationAuthorities).size(), 1);
    EXPECT_TRUE(TCertificate::IsTrusted(root));
    EXPECT_TRUE(TCertificate::IsTrusted(intermediate));
    // The chain the maker's root signed now verifies against the program's trust.
    EXPECT_TRUE(QSslCertificate::verify({intermediate}).isEmpty());
    // The bundle lists the root first, then the intermediate.
    QFile bundle(TCertificate::TrustedBundleFile());
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    EXPECT_EQ(QSslCertificate::fromData(bundle.readAll()),
              (QList<QSslCertificate>{root, intermediate}));
}

TEST_F(Certificates, NothingOnLinuxTrustsAPublisherSoItsAddFails)
{
    // The publisher store cannot be added to: the call fails, logs exactly one error, and writes
    // neither a store file nor a bundle.
    EXPECT_FALSE(TCertificate::InstallCertFromRessource(QStringLiteral("CERT_PUBLISHER"),
                                                        csTrustedPublisher));
    EXPECT_EQ(errors->lines,
              QStringList{QStringLiteral("AddCertificateFile: The request is not supported.")});
    EXPECT_TRUE(Store(csTrustedPublisher).isEmpty());
    EXPECT_FALSE(QFile::exists(TCertificate::TrustedBundleFile()));
}

TEST_F(Certificates, PresentRootStillInstallsTheOthers)
{
    // Puts the root in place first, so the default installation meets it already present.
    ASSERT_TRUE(TCertificate::InstallCertFromRessource(QStringLiteral("CERT_CA_ROOT"),
                                                       csTrustedRootCertificationAuthorities));
    errors->lines.clear();
    // Still true although the root exists and the publisher is unsupported: both failures are
    // logged in order, and the intermediate is still installed.
    EXPECT_TRUE(TCertificate::InstallDefaultCertificates());
    EXPECT_EQ(errors->lines,
              (QStringList{QStringLiteral("AddCertificateFile: The object or property already "
                                          "exists."),
                           QStringLiteral("AddCertificateFile: The request is not supported.")}));
    EXPECT_EQ(Store(csIntermediateCertificationAuthorities).size(), 1);
    // With root and intermediate both present, a repeat installation returns false.
    EXPECT_FALSE(TCertificate::InstallDefaultCertificates());
}

TEST_F(Certificates, RemovalTakesThemOutOfTheTrustAgain)
{
    ASSERT_TRUE(TCertificate::InstallDefaultCertificates());
    // Removal makes both certificates untrusted, empties the root store and deletes the bundle.
    EXPECT_TRUE(TCertificate::RemoveDefaultCertificates());
    EXPECT_FALSE(TCertificate::IsTrusted(Resource("CERT_CA_ROOT")));
    EXPECT_FALSE(TCertificate::IsTrusted(Resource("CERT_CA_INERMEDIATE")));
    EXPECT_TRUE(Store(csTrustedRootCertificationAuthorities).isEmpty());
    EXPECT_FALSE(QFile::exists(TCertificate::TrustedBundleFile()));
    // The system's authorities stay trusted.
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates().size(),
              QSslConfiguration::systemCaCertificates().size());
    // With nothing left to remove, a second removal returns false.
    EXPECT_FALSE(TCertificate::RemoveDefaultCertificates());
}

TEST_F(Certificates, FromFileDeletesTheFileAlsoAfterAFailure)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("root.der"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the root resource certificate as DER to a file.
    file.write(QSslCertificate::fromData(TCertificate::ResourceData(QStringLiteral("CERT_CA_ROOT")))
                   .first()
                   .toDer());
    file.close();
    // With the last argument false the file is kept after installing.
    EXPECT_TRUE(
        TCertificate::InstallCertFromFile(good, csTrustedRootCertificationAuthorities, false));
    EXPECT_TRUE(QFile::exists(good));
    // The root is already installed, so this fails, yet with true the file is deleted anyway.
    EXPECT_FALSE(
        TCertificate::InstallCertFromFile(good, csTrustedRootCertificationAuthorities, true));
    EXPECT_FALSE(QFile::exists(good));

    const QString bad = dir.filePath(QStringLiteral("bad.der"));
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("no certificate");
    badFile.close();
    // A file that holds no certificate fails and is still deleted.
    EXPECT_FALSE(TCertificate::InstallCertFromFile(bad, csTrustedPublisher, true));
    EXPECT_FALSE(QFile::exists(bad));
    // A file that does not exist only fails.
    EXPECT_FALSE(TCertificate::InstallCertFromFile(dir.filePath(QStringLiteral("none.der")),
                                                   csTrustedPublisher, true));
}
} // namespace
