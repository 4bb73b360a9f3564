// The file helpers reach a network path "//server/share/x" below the mount point of its share,
// and fail cleanly for a share that is not mounted; they never fall back to "/server/share/x" on
// the local disk.
//
// So that a broken routing can only ever touch this test's own temporary folder, the share's
// network path is made of that folder's own path: the folder T = "/S/H/R" is reached as the
// network path "//S/H/R", the share "//S/H" is mounted (in a mount table of the test's own) at
// T/mnt. A correct routing lands in T/mnt/R/work, a broken one in T/work (the decoy).
#include "core/cmdline/TProcessParameters.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/TQuorFileStream.h"
#include "core/options/TXMLFileStream.h"
#include "core/options/TXMLOptionsReaderWriter.h"
#include "core/options/TXMLUtils.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/utils/THashUtils.h"
#include "core/utils/ZipUtils.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Derives the share, network, mounted and decoy paths from its own temporary folder and points the
// mount table at a file of its own, so the routing is tested without any real network mount.
class NetworkPathRoutingTest : public ::testing::Test
{
protected:
    // For T = "/tmp/q/abc" the segments are tmp, q and abc. The share is "//tmp/q" and the rest is
    // "abc". The network folder is "//tmp/q/abc/work", the mounted folder
    // "/tmp/q/abc/mnt/abc/work" and the decoy "/tmp/q/abc/work". Three segments are needed so that
    // the share has two parts and something remains below it.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const QString root = fDir.path();
        // Dropping the leading slash keeps split from giving an empty first segment.
        const QStringList segments = root.mid(1).split(u'/');
        ASSERT_GE(segments.size(), 3)
            << "the temporary folder is too shallow: " << qPrintable(root);
        fShare = QStringLiteral("//") + segments[0] + u'/' + segments[1];
        const QString rest = QStringList(segments.mid(2)).join(u'/');
        fNetwork = QStringLiteral("//") + root.mid(1) + QStringLiteral("/work");
        fMounted = root + QStringLiteral("/mnt/") + rest + QStringLiteral("/work");
        fDecoy = root + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(fMounted));
        ASSERT_TRUE(QDir().mkpath(fDecoy));
        Mount(true);
        // The decoy is exactly where a call would land without the routing.
        ASSERT_EQ(QString(fNetwork).remove(0, 1), fDecoy);
    }

    // Clears the mount-table source set by Mount and the cached path results, so later tests do
    // not see this fixture's table.
    void TearDown() override
    {
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
    }

    // Rewrites the table file, always with the root line and with the share's line only when
    // pMounted is set; the share is mounted at T/mnt. ResetCaches after SetSourceFile lets the
    // lookups that follow see the new table. The loop in RoutingTest relies on this when it
    // switches from mounted to not mounted.
    void Mount(bool pMounted)
    {
        QFile table(fDir.path() + QStringLiteral("/mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write("/dev/sdz9 / ext4 rw 0 0\n");
        if (pMounted)
            table.write(QFile::encodeName(fShare + u' ' + fDir.path() +
                                          QStringLiteral("/mnt cifs rw 0 0\n")));
        table.close();
        TMountTable::SetSourceFile(table.fileName());
        TPath::ResetCaches();
    }

    // Unlike FilesTest::Put, this creates missing parent folders first, because rows place files
    // in nested folders.
    static void Put(const QString& pPath, const QByteArray& pContent)
    {
        QDir().mkpath(QFileInfo(pPath).path());
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    static QByteArray Content(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Lists every entry of the decoy, hidden and system ones included, so anything a routine adds
    // or removes there changes the list.
    QStringList DecoyEntries() const
    {
        QStringList entries;
        for (const QFileInfo& entry : QDir(fDecoy).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            entries.append(entry.fileName());
        return entries;
    }

    QTemporaryDir fDir;
    QString fShare;
    QString fNetwork;
    QString fMounted;
    QString fDecoy;
};

// A routine run on the network form of a path: what it returns (as text) and where its effect
// shows below the mounted share. Every case leaves the decoy as it was.
struct TRoutingCase
{
    // Row name, also used as the test instance name.
    const char* fName;
    // Prepares files below the share and in the decoy, given (mounted folder, decoy folder).
    std::function<void(const QString&, const QString&)> fPrepare;
    // Runs the routine on the network folder and gives its result as text.
    std::function<QString(const QString&)> fRun;
    // Expected text of fRun while the share is in the mount table.
    QString fMountedResult;
    // Expected text while the share is left out of the table.
    QString fUnmountedResult;
    // A path below the mounted folder and its content afterwards ("<missing>" for none).
    const char* fEffectPath;
    // Compared only in the mounted pass, and only when fEffectPath is set.
    QByteArray fMountedEffect;
};

// Turns a returned code into text, so codes, flags and strings share one result column.
QString Code(quint32 pCode)
{
    return QString::number(pCode);
}

// The same name below the share and in the decoy, with different contents.
void PutTwinsNamed(const QString& pMounted, const QString& pDecoy, const QString& pName)
{
    // Each place gets its own parent folders. The share copy holds "share" (5 bytes) and the decoy
    // copy "decoy!" (6 bytes), so reading the wrong one shows in the content or in the size.
    for (const QString& folder : {pMounted, pDecoy})
    {
        QDir().mkpath(QFileInfo(folder + u'/' + pName).path());
        QFile file(folder + u'/' + pName);
        file.open(QIODevice::WriteOnly);
        file.write(folder == pMounted ? "share" : "decoy!");
    }
}

// The default twin pair most rows use: "a.txt" in both places.
void PutTwins(const QString& pMounted, const QString& pDecoy)
{
    PutTwinsNamed(pMounted, pDecoy, QStringLiteral("a.txt"));
}

class RoutingTest : public NetworkPathRoutingTest,
                    public ::testing::WithParamInterface<TRoutingCase>
{
};

// Runs each row twice, mounted and then not, rebuilding both folders so the second pass sees
// nothing of the first. The decoy's list is taken before the table is rewritten and must come out
// identical, with each file still holding "decoy!". The effect below the share is checked only in
// the mounted pass.
TEST_P(RoutingTest, ReachesTheMountPointOrFailsWithoutTouchingTheLocalTwin)
{
    const TRoutingCase& tc = GetParam();
    for (const bool mounted : {true, false})
    {
        // Tags every failure below with the pass it came from.
        SCOPED_TRACE(mounted ? "mounted" : "not mounted");
        TTestEnvironment::RemoveTree(fMounted);
        TTestEnvironment::RemoveTree(fDecoy);
        ASSERT_TRUE(QDir().mkpath(fMounted));
        ASSERT_TRUE(QDir().mkpath(fDecoy));
        if (tc.fPrepare)
            tc.fPrepare(fMounted, fDecoy);
        const QStringList decoyBefore = DecoyEntries();
        Mount(mounted);

        EXPECT_EQ(tc.fRun(fNetwork), mounted ? tc.fMountedResult : tc.fUnmountedResult);

        EXPECT_EQ(DecoyEntries(), decoyBefore);
        for (const QString& name : decoyBefore)
        {
            const QFileInfo entry(fDecoy + u'/' + name);
            if (entry.isFile())
            {
                EXPECT_EQ(Content(entry.filePath()), "decoy!") << qPrintable(name);
            }
        }
        if (mounted && tc.fEffectPath)
        {
            EXPECT_EQ(Content(fMounted + u'/' + QString::fromUtf8(tc.fEffectPath)),
                      tc.fMountedEffect);
        }
    }
}

// Unmounted, helpers returning a code give 3, the code for a folder that cannot be reached.
// BackupFile is the exception and gives 2, as for a missing source. Flag results give 0, and
// exceptions are caught as "refused". The first row expects the mark before "x" because the file
// is new.
INSTANTIATE_TEST_SUITE_P(
    Files, RoutingTest,
    ::testing::Values(
        TRoutingCase{"WriteTextFileCreatesTheFolder", nullptr,
                     [](const QString& pNet) {
                         // "new" does not exist below the share, so the mounted pass also proves
                         // folders are created there.
                         return Code(WriteTextFileUTF8(pNet + "/new/a.txt", "x", false));
                     },
                     "0", "3", "new/a.txt", "\xEF\xBB\xBFx"},
        TRoutingCase{
            "AppendText", PutTwins,
            [](const QString& pNet) { return Code(WriteTextFileUTF8(pNet + "/a.txt", "+", true)); },
            "0", "3", "a.txt", "share+"},
        TRoutingCase{
            "ForceDirectories",
            nullptr,
            [](const QString& pNet) { return QString::number(ForceDirectories(pNet + "/d/e")); },
            "1",
            "0",
            nullptr,
            {}},
        TRoutingCase{"FileStreamCreatesFileAndFolder", nullptr,
                     [](const QString& pNet) {
                         try
                         {
                             TQuorFileStream stream(pNet + "/s/t.txt",
                                                    TQuorFileStream::fmOpenWrite);
                             stream.WriteAnsiString("st");
                             return QStringLiteral("opened");
                         }
                         catch (const Exception&)
                         {
                             return QStringLiteral("refused");
                         }
                     },
                     "opened", "refused", "s/t.txt", "st"},
        TRoutingCase{"TouchFile", nullptr,
                     [](const QString& pNet) {
                         // A touched file that did not exist is created empty, so the expected
                         // effect is "" rather than "<missing>".
                         return QString::number(TouchFile(pNet + "/t/touched", false));
                     },
                     "1", "0", "t/touched", ""},
        TRoutingCase{"FileExistsAndSize", PutTwins,
                     [](const QString& pNet) {
                         // Size 5 is the length of "share"; the decoy's "decoy!" would give 6.
                         return QString::number(FileExists(pNet + "/a.txt")) + u'/' +
                                QString::number(GetFileSize(pNet + "/a.txt"));
                     },
                     "1/5", "0/0", "a.txt", "share"},
        TRoutingCase{"ReadTextFile", PutTwins,
                     [](const QString& pNet) {
                         QString text;
                         try
                         {
                             // Only the text read is returned; an exception on the unreachable
                             // path becomes "refused".
                             ReadTextFile(pNet + "/a.txt", false, -1, 0, text);
                         }
                         catch (const Exception&)
                         {
                             return QStringLiteral("refused");
                         }
                         return text;
                     },
                     "share", "refused", "a.txt", "share"},
        TRoutingCase{"DeleteFileForced", PutTwins,
                     [](const QString& pNet) { return Code(DeleteFile(pNet + "/a.txt", true)); },
                     "0", "3", "a.txt", "<missing>"},
        TRoutingCase{
            "DeleteDirectoryTree",
            [](const QString& pMounted, const QString& pDecoy) {
                PutTwinsNamed(pMounted, pDecoy, "tree/sub/a.txt");
            },
            [](const QString& pNet) { return Code(DeleteDirectoryTree(pNet + "/tree", false)); },
            "0", "3", "tree/sub/a.txt", "<missing>"},
        TRoutingCase{"CopyFileOntoTheShare", PutTwins,
                     [](const QString& pNet) {
                         // Source and target are both network paths, and the target's folder
                         // "copies" must first be created below the share.
                         return Code(CopyFile(pNet + "/a.txt", pNet + "/copies/b.txt", true));
                     },
                     "0", "3", "copies/b.txt", "share"},
        TRoutingCase{"MoveFileOnTheShare", PutTwins,
                     [](const QString& pNet) {
                         return Code(MoveFile(pNet + "/a.txt", pNet + "/moved/b.txt"));
                     },
                     "0", "3", "moved/b.txt", "share"},
        TRoutingCase{"BackupFile", PutTwins,
                     [](const QString& pNet) { return Code(BackupFile(pNet + "/a.txt", 2)); }, "0",
                     "2", "a.bak0.txt", "share"},
        TRoutingCase{"FileListKeepsTheNetworkForm", PutTwins,
                     [](const QString& pNet) {
                         // The listed name must keep the "//" form the caller used, not the
                         // mount-point path. Any other result is returned joined, so the mismatch
                         // shows in the failure; unmounted, nothing is found and the text is
                         // empty.
                         const QStringList files = GetFileList(pNet + "/*.txt", true, true, false);
                         return files.size() == 1 && files.first() == pNet + "/a.txt"
                                    ? QStringLiteral("network form")
                                    : files.join(u',');
                     },
                     "network form", "", "a.txt", "share"},
        TRoutingCase{"ZipAndUnzipOnTheShare", PutTwins,
                     [](const QString& pNet) {
                         // The archive and the extraction folder both lie on the share, and the
                         // path UnzipFile returns must again be in network form.
                         try
                         {
                             if (!ZipFile(pNet + "/a.txt", pNet + "/a.zip", QString()))
                                 return QStringLiteral("not zipped");
                             const QString target =
                                 UnzipFile(pNet + "/a.zip", pNet + "/out", "a.txt", false);
                             return target == pNet + "/out/a.txt" ? QStringLiteral("network form")
                                                                  : target;
                         }
                         catch (const Exception&)
                         {
                             return QStringLiteral("refused");
                         }
                     },
                     "network form", "refused", "out/a.txt", "share"},
        TRoutingCase{"EncryptedZipOnTheShare",
                     PutTwins,
                     [](const QString& pNet) {
                         // Only the success flag is compared; no effect path is given.
                         return QString::number(
                             ZipFilesEncrypted({pNet + "/a.txt"}, pNet + "/e.zip", "pw"));
                     },
                     "1",
                     "0",
                     nullptr,
                     {}},
        TRoutingCase{
            "FileHash", PutTwins,
            [](const QString& pNet) {
                // The expected hash is computed here from "share", so a hash taken of the decoy's
                // file fails. Unmounted, the result is empty.
                return THashUtils::Calculate(pNet + "/a.txt", ht_md5, true);
            },
            QString::fromLatin1(QCryptographicHash::hash("share", QCryptographicHash::Md5).toHex()),
            "", "a.txt", "share"}),
    [](const ::testing::TestParamInfo<TRoutingCase>& pInfo) { return pInfo.param.fName; });

// An XML file below the share, and the decoy's twin of it that is no XML at all.
void PutXmlTwins(const QString& pMounted, const QString& pDecoy, const QString& pName,
                 const QByteArray& pXml)
{
    // Starts from the plain twins, then overwrites the share's copy with XML. The decoy keeps
    // "decoy!", which is not XML, so parsing the wrong file gives no value.
    PutTwinsNamed(pMounted, pDecoy, pName);
    QFile file(pMounted + u'/' + pName);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(pXml);
}

// Opens the file with root element GlobalOptions and reads Name. The rows expect an empty string
// when the file cannot be reached.
QString ReadOption(const QString& pFile)
{
    TXMLOptionsReaderWriter reader(pFile, QStringLiteral("GlobalOptions"), false, false, 0, true);
    QString value;
    reader.ReadString(QStringLiteral("Name"), value);
    return value;
}

// The options and XML classes, and the command line's recognition of files and folders.
INSTANTIATE_TEST_SUITE_P(
    OptionsAndXml, RoutingTest,
    ::testing::Values(
        TRoutingCase{"OptionsFileLoads",
                     [](const QString& pMounted, const QString& pDecoy) {
                         PutXmlTwins(pMounted, pDecoy, "o.config",
                                     "<GlobalOptions><Name>share</Name></GlobalOptions>");
                     },
                     [](const QString& pNet) { return ReadOption(pNet + "/o.config"); },
                     "share",
                     "",
                     nullptr,
                     {}},
        TRoutingCase{"OptionsFileSaves",
                     nullptr,
                     [](const QString& pNet) {
                         {
                             // The braces end the writer's life before ReadOption opens the same
                             // file, so the read sees what the writer left behind.
                             TXMLOptionsReaderWriter writer(pNet + "/opt/o.config",
                                                            QStringLiteral("GlobalOptions"), false,
                                                            false, 0, true);
                             writer.WriteString(QStringLiteral("Name"), QStringLiteral("saved"));
                             writer.EnsureWriteSettings(false);
                         }
                         return ReadOption(pNet + "/opt/o.config");
                     },
                     "saved",
                     "",
                     nullptr,
                     {}},
        TRoutingCase{"XmlDocumentWritesAndReads",
                     nullptr,
                     [](const QString& pNet) {
                         // Builds "<a>doc</a>" in memory, writes it into a folder that must be
                         // created below the share, then reads it back. Unmounted, the write
                         // reports false and the read yields no root text, hence "0/".
                         QDomDocument document;
                         document.appendChild(document.createElement(QStringLiteral("a")))
                             .appendChild(document.createTextNode(QStringLiteral("doc")));
                         const bool written =
                             TXMLUtils::WriteXMLDocumentToFile(document, pNet + "/x/d.xml");
                         return QString::number(written) + u'/' +
                                TXMLUtils::ReadXMLDocumentFromFile(pNet + "/x/d.xml")
                                    .documentElement()
                                    .text();
                     },
                     "1/doc",
                     "0/",
                     nullptr,
                     {}},
        TRoutingCase{"XmlTagContentIsReplaced",
                     [](const QString& pMounted, const QString& pDecoy) {
                         PutXmlTwins(pMounted, pDecoy, "t.xml", "<a><b>old</b></a>");
                     },
                     [](const QString& pNet) {
                         // Joins the validity flag, the replacement flag and the root text
                         // afterwards. "new" as the root's text shows the b inside a was replaced.
                         const QString file = pNet + "/t.xml";
                         const bool valid = TXMLUtils::IsValidXMLFile(file);
                         const bool replaced = TXMLUtils::ReplaceTagContent(file, "a.b", "new");
                         return QString::number(valid) + u'/' + QString::number(replaced) + u'/' +
                                TXMLUtils::ReadXMLDocumentFromFile(file).documentElement().text();
                     },
                     "1/1/new",
                     "0/0/",
                     nullptr,
                     {}},
        TRoutingCase{"XmlFileStreamWrites", nullptr,
                     [](const QString& pNet) {
                         try
                         {
                             // With the prolog turned off, the file holds exactly "<a>z</a>",
                             // which is compared byte for byte as the effect. Only EOSError is
                             // turned into "refused".
                             TXMLFileStream stream(pNet + "/s/x.xml", false, "UTF-8");
                             stream.SetIncludeProlog(false);
                             stream.StartDocument();
                             stream.AddElement("a", "z", nullptr);
                             stream.EndDocument();
                             return QStringLiteral("written");
                         }
                         catch (const EOSError&)
                         {
                             return QStringLiteral("refused");
                         }
                     },
                     "written", "refused", "s/x.xml", "<a>z</a>"},
        TRoutingCase{"CommandLineFindsFilesAndFolders",
                     [](const QString& pMounted, const QString& pDecoy) {
                         // Only a.txt has a decoy twin. The second file and the folder exist below
                         // the share alone, so they can only be recognised through the mount.
                         PutTwins(pMounted, pDecoy);
                         QDir().mkpath(pMounted + "/only-on-share");
                         QFile file(pMounted + "/only-on-share.txt");
                         file.open(QIODevice::WriteOnly);
                     },
                     [](const QString& pNet) {
                         // The first entry is the program name, so the three paths sit at
                         // positions 1 to 3, as in "file@1,file@2,folder@3".
                         TProcessParameters::Set({"remitra", pNet + "/a.txt",
                                                  pNet + "/only-on-share.txt",
                                                  pNet + "/only-on-share"});
                         QStringList seen;
                         // The handlers capture seen by reference. The singleton is released and
                         // the process parameters reset before returning, so the next row or test
                         // starts from a fresh parser.
                         const auto parser = TQuorCommandLineParser::GetInstance();
                         parser->SetOnFileFound([&](const QString&, int pPosition) {
                             seen << QStringLiteral("file@%1").arg(pPosition);
                         });
                         parser->SetOnFolderFound([&](const QString&, int pPosition) {
                             seen << QStringLiteral("folder@%1").arg(pPosition);
                         });
                         parser->SetOnParameterNotKnown([&](const QString&, int pPosition) {
                             seen << QStringLiteral("unknown@%1").arg(pPosition);
                         });
                         parser->FireMoment(tmCreate);
                         parser->SetOnFileFound({});
                         parser->SetOnFolderFound({});
                         TQuorCommandLineParser::ReleaseInstance();
                         TProcessParameters::Reset();
                         return seen.join(u',');
                     },
                     "file@1,file@2,folder@3",
                     "unknown@1,unknown@2,unknown@3",
                     nullptr,
                     {}}),
    [](const ::testing::TestParamInfo<TRoutingCase>& pInfo) { return pInfo.param.fName; });

// QFile::link stores the target as the mount-point path. Read through the network path,
// GetLinkTarget must still answer in the network form, and IsReparsePoint must see the link
// through the share.
TEST_F(NetworkPathRoutingTest, ALinkOnTheShareNamesItsTargetByTheShare)
{
    Put(fMounted + "/target.txt", "t");
    ASSERT_TRUE(QFile::link(fMounted + "/target.txt", fMounted + "/link"));
    EXPECT_EQ(GetLinkTarget(fNetwork + "/link"), fNetwork + "/target.txt");
    EXPECT_TRUE(IsReparsePoint(fNetwork + "/link"));
}
} // namespace
