/*
 * Tests TXMLOptionsReaderWriter on files in a fresh temporary folder for each test, and on
 * in-memory documents. It covers typed values that round trip, broken files, backup rotation,
 * failed saves, floats that ignore the locale, bool and integer conversion, section navigation,
 * deletion, string lists, characters unfit for XML, exclusive use, file names that differ only in
 * case, the CDATA and indent switches, and remote-path detection. File contents are checked after
 * EnsureWriteSettings, either against golden files or by reading them with a new instance.
 */
#include "core/options/TXMLOptionsReaderWriter.h"

#include "core/errors/Exceptions.h"
#include "core/eventlog/IEventLogService.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/rtl/EConvertError.h"
#include "tests/core/options/OptionsTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace
{
class XMLOptionsReaderWriterTest : public ::testing::Test
{
protected:
    QString FilePath(const QString& pName = QStringLiteral("Test.config")) const
    {
        // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so
        // tests never see each other's files.
        return fFolder.filePath(pName);
    }

    std::unique_ptr<TXMLOptionsReaderWriter> Make(const QString& pFile, int pBackups = 0,
                                                  bool pIndent = true, bool pRaise = false)
    {
        // The constructor takes the raise flag before the backup count and the indent flag last,
        // and the third argument (exclusive use) stays false here.
        return std::make_unique<TXMLOptionsReaderWriter>(pFile, QStringLiteral("GlobalOptions"),
                                                         false, pRaise, pBackups, pIndent);
    }

    QTemporaryDir fFolder;
};

TEST_F(XMLOptionsReaderWriterTest, MissingFileGetsRootOnFirstWriteAndSaves)
{
    auto writer = Make(FilePath());
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
    // The final argument true stores the value as an attribute of the current section, as the
    // Meta="-0.25" check below confirms.
    writer->WriteFloat(QStringLiteral("Version"), 2.0, true);
    writer->WriteString(QStringLiteral("Name"), QStringLiteral("Müller & Söhne <GmbH>"));
    writer->WriteInteger(QStringLiteral("Count"), -17);
    writer->WriteBool(QStringLiteral("Enabled"), true);
    // 2^53+1 cannot be held exactly in a double, so this catches an Int64 path that goes through
    // floating point.
    writer->WriteInt64(QStringLiteral("Big"), 9007199254740993LL);
    writer->WriteFloat(QStringLiteral("Rate"), 3.215, false);
    writer->EnsureWriteSettings(false);

    EXPECT_EQ(ReadWholeFile(FilePath()).toStdString(),
              OptionsGoldenFile(QStringLiteral("values.config")).toStdString());

    auto reader = Make(FilePath());
    QString name;
    int count = 0;
    bool enabled = false;
    qint64 big = 0;
    double rate = 0;
    double version = 0;
    // Asking for "name" finds "Name", so option names match without regard to case.
    EXPECT_TRUE(reader->ReadString(QStringLiteral("name"), name));
    EXPECT_EQ(name, QStringLiteral("Müller & Söhne <GmbH>"));
    EXPECT_TRUE(reader->ReadInteger(QStringLiteral("Count"), count));
    EXPECT_EQ(count, -17);
    EXPECT_TRUE(reader->ReadBool(QStringLiteral("Enabled"), enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(reader->ReadInt64(QStringLiteral("Big"), big));
    EXPECT_EQ(big, 9007199254740993LL);
    EXPECT_TRUE(reader->ReadFloat(QStringLiteral("Rate"), rate, false));
    EXPECT_DOUBLE_EQ(rate, 3.215);
    EXPECT_TRUE(reader->ReadFloat(QStringLiteral("Version"), version, true));
    EXPECT_DOUBLE_EQ(version, 2.0);
    // Reads leave the current section at the root.
    EXPECT_EQ(reader->ReadCurrentName(), QStringLiteral("GlobalOptions"));
}

TEST_F(XMLOptionsReaderWriterTest, BrokenFileReadsAsEmptyAndIsReplacedAfterBackup)
{
    WriteWholeFile(FilePath(), "<GlobalOptions><Open>1</GlobalOptions");
    auto writer = Make(FilePath(), 2);
    // The half-closed tag makes the parse fail, and the reason is kept instead of thrown.
    EXPECT_FALSE(writer->LastXMLParseError().isEmpty());
    int value = 5;
    EXPECT_FALSE(writer->ReadInteger(QStringLiteral("Open"), value));
    // A failed read still overwrites the output with 0, so the earlier 5 is gone.
    EXPECT_EQ(value, 0);

    writer->WriteInteger(QStringLiteral("Open"), 2);
    writer->EnsureWriteSettings(true);
    // With backups enabled, the unparseable original survives byte for byte as the newest copy
    // before it is replaced.
    EXPECT_EQ(ReadWholeFile(FilePath(QStringLiteral("Test.bak0.config"))),
              QStringLiteral("<GlobalOptions><Open>1</GlobalOptions"));
    EXPECT_TRUE(Make(FilePath())->ReadInteger(QStringLiteral("Open"), value));
    EXPECT_EQ(value, 2);
}

// Keeps the type and text of every entry written to the system log.
class TRecordingEventLog : public IEventLogService
{
public:
    // Gives back a fixed handle of 1, which DeregisterEventSource accepts.
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16 pEventType, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        // Storing "type|message" lets the test check the event type by prefix; type 2 is the
        // Windows warning type.
        Entries.append(QStringLiteral("%1|%2").arg(pEventType).arg(pMessage));
        return true;
    }
    QString LastErrorText() const override { return {}; }

    QStringList Entries;
};

TEST_F(XMLOptionsReaderWriterTest, BrokenFileLogsTheParserReasonAsWarning)
{
    auto log = std::make_shared<TRecordingEventLog>();
    IEventLogService::Install(log);
    WriteWholeFile(FilePath(), "<GlobalOptions><Open>1</GlobalOptions");
    auto reader = Make(FilePath());
    // The log is released and uninstalled before any ASSERT can return early, so a failure cannot
    // leave the recording log installed for later tests.
    TWindowsEventLog::Release();
    IEventLogService::Install(nullptr);
    ASSERT_EQ(log->Entries.size(), 1);
    EXPECT_TRUE(log->Entries.at(0).startsWith(QStringLiteral("2|"))) << "a warning";
    EXPECT_TRUE(log->Entries.at(0).contains(FilePath()));
    EXPECT_TRUE(log->Entries.at(0).contains(reader->LastXMLParseError()));
}

TEST_F(XMLOptionsReaderWriterTest, FailedSaveLeavesThePreviousFileIntact)
{
    const QByteArray previous = "<GlobalOptions><Kept>1</Kept></GlobalOptions>";
    WriteWholeFile(FilePath(), previous);
    auto writer = Make(FilePath());
    // 256K characters make the saved file far larger than the 16 KiB limit set below, so the save
    // must fail partway.
    writer->WriteString(QStringLiteral("Large"), QString(256 * 1024, u'x'));

    // Files of the process may not grow beyond 16 KiB while saving: the write fails midway, as
    // on a full disk.
    rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 16 * 1024;
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the test
    // process.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    writer->EnsureWriteSettings(false);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(ReadWholeFile(FilePath()), QString::fromUtf8(previous));
    // The folder must hold only the original file, so no temporary file is left behind after the
    // failed save.
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Test.config")}))
        << "no partial file is left beside it";
}

TEST_F(XMLOptionsReaderWriterTest, BackupsRotateWithNewestAsCopyZero)
{
    // Trace with three copies over four saves: save 2 copies file(1) to bak0. Save 3 shifts it to
    // bak1 and copies file(2) to bak0. Save 4 moves 1 to bak2, 2 to bak1 and file(3) to bak0.
    auto writer = Make(FilePath(), 3);
    for (int i = 1; i <= 4; ++i)
    {
        writer->WriteInteger(QStringLiteral("Save"), i);
        writer->EnsureWriteSettings(true);
    }
    const QStringList copies =
        QDir(fFolder.path())
            .entryList({QStringLiteral("Test.bak*.config")}, QDir::Files, QDir::Name);
    EXPECT_EQ(copies,
              QStringList({QStringLiteral("Test.bak0.config"), QStringLiteral("Test.bak1.config"),
                           QStringLiteral("Test.bak2.config")}));
    int value = 0;
    Make(FilePath(QStringLiteral("Test.bak0.config")))->ReadInteger(QStringLiteral("Save"), value);
    EXPECT_EQ(value, 3);
    Make(FilePath(QStringLiteral("Test.bak2.config")))->ReadInteger(QStringLiteral("Save"), value);
    EXPECT_EQ(value, 1);
}

TEST_F(XMLOptionsReaderWriterTest, FloatIsStoredWithPointUnderAnyLocale)
{
    const QLocale previous;
    // The German locale writes a comma as its decimal separator, so a locale-bound writer would
    // produce 1234,5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto writer = Make(FilePath());
    writer->WriteFloat(QStringLiteral("Amount"), 1234.5, false);
    writer->WriteFloat(QStringLiteral("Meta"), -0.25, true);
    writer->EnsureWriteSettings(false);
    const QString content = ReadWholeFile(FilePath());
    EXPECT_TRUE(content.contains(QStringLiteral("<Amount>1234.5</Amount>")))
        << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Meta=\"-0.25\""))) << content.toStdString();

    // The file written under the German locale must read back alike under the point, comma and C
    // locales.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale::c()})
    {
        QLocale::setDefault(locale);
        auto reader = Make(FilePath());
        double amount = 0;
        double meta = 0;
        EXPECT_TRUE(reader->ReadFloat(QStringLiteral("Amount"), amount, false));
        EXPECT_DOUBLE_EQ(amount, 1234.5) << locale.name().toStdString();
        EXPECT_TRUE(reader->ReadFloat(QStringLiteral("Meta"), meta, true));
        EXPECT_DOUBLE_EQ(meta, -0.25) << locale.name().toStdString();
    }
    // The default locale is process-wide, so it is put back for later tests.
    QLocale::setDefault(previous);
}

// For one text, the case gives the expected return and value of ReadBool (BoolFound, BoolValue)
// and of ReadInteger (IntFound, IntValue).
struct TConversionCase
{
    const char* Name;
    const char* Text;
    bool BoolFound;
    bool BoolValue;
    bool IntFound;
    int IntValue;
};

class XMLOptionsConversionTest : public ::testing::TestWithParam<TConversionCase>
{
};

TEST_P(XMLOptionsConversionTest, ReadsOrReportsConversionError)
{
    const TConversionCase& c = GetParam();
    TXMLOptionsReaderWriter rw(QString(), QString(), false, false, 0, true);
    QStringList reported;
    rw.SetOnConvertException([&](IOptionsReaderWriter*, const QString& pName,
                                 const EConvertError&) { reported.append(pName); });
    rw.WriteString(QStringLiteral("Value"), QString::fromUtf8(c.Text));

    // Starting from the opposite value means a read that never writes its output cannot pass by
    // accident.
    bool boolValue = !c.BoolValue;
    EXPECT_EQ(rw.ReadBool(QStringLiteral("Value"), boolValue), c.BoolFound);
    EXPECT_EQ(boolValue, c.BoolValue);
    int intValue = -1;
    EXPECT_EQ(rw.ReadInteger(QStringLiteral("Value"), intValue), c.IntFound);
    EXPECT_EQ(intValue, c.IntValue);
    // For example, "tRUE" reads as a bool but not as an integer, so exactly one report is
    // expected.
    const int expectedReports = (c.BoolFound ? 0 : 1) + (c.IntFound ? 0 : 1);
    EXPECT_EQ(reported.size(), expectedReports);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, XMLOptionsConversionTest,
    ::testing::Values(TConversionCase{"IntegerOneIsTrue", "1", true, true, true, 1},
                      TConversionCase{"ZeroIsFalse", "0", true, false, true, 0},
                      TConversionCase{"WordTrueAnyCase", "tRUE", true, true, false, 0},
                      TConversionCase{"WordFalse", "False", true, false, false, 0},
                      TConversionCase{"NegativeNumber", "-3", true, true, true, -3},
                      TConversionCase{"NeitherWordNorNumber", "maybe", false, false, false, 0},
                      TConversionCase{"BeyondInteger", "3000000000", true, true, false, 0},
                      TConversionCase{"Empty", "", false, false, false, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(XMLOptionsReaderWriterTest, SectionsNestCreateAndReturn)
{
    TXMLOptionsReaderWriter rw(QString(), QStringLiteral("Root"), false, false, 0, true);
    // A backslash separates nested sections; coNever refuses to create the missing path, while
    // coIfNotExists builds both levels.
    EXPECT_FALSE(rw.MoveToChildSection(QStringLiteral("Outer\\Inner"), coNever));
    EXPECT_TRUE(rw.MoveToChildSection(QStringLiteral("Outer\\Inner"), coIfNotExists));
    EXPECT_EQ(rw.ReadCurrentName(), QStringLiteral("Inner"));
    rw.MoveToParentSection();
    EXPECT_EQ(rw.ReadCurrentName(), QStringLiteral("Outer"));
    rw.MoveToParentSection();
    EXPECT_EQ(rw.ReadCurrentName(), QStringLiteral("Root"));
    // Leaving the root unsets the current section; the next operation uses the root again.
    rw.MoveToParentSection();
    EXPECT_EQ(rw.ReadCurrentName(), QStringLiteral("Root"));
    // Section names also match without regard to case, as option names do.
    EXPECT_TRUE(rw.MoveToChildSection(QStringLiteral("outer\\INNER"), coNever));
    EXPECT_EQ(rw.ReadCurrentName(), QStringLiteral("Inner"));

    rw.MoveToFirstLevelSection();
    for (int i = 0; i < 2; ++i)
    {
        // coAlways appends a new Item even when one already exists, which gives two siblings.
        rw.MoveToChildSection(QStringLiteral("Item"), coAlways);
        // An empty name writes the value as the text of the current section itself.
        rw.WriteInteger(QString(), i);
        rw.MoveToParentSection();
    }
    EXPECT_EQ(rw.GetXMLString(false), QStringLiteral("<Outer><Inner/></Outer>"));
    // coNever moves to the first matching Item, and MoveToNextSibling then steps to the second and
    // reports false past the last one.
    rw.MoveToChildSection(QStringLiteral("Item"), coNever);
    int value = -1;
    EXPECT_TRUE(rw.ReadInteger(QString(), value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(rw.MoveToNextSibling());
    EXPECT_TRUE(rw.ReadInteger(QString(), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(rw.MoveToNextSibling());
}

TEST_F(XMLOptionsReaderWriterTest, DeleteOptionRemovesTheLaterOfTwo)
{
    TXMLOptionsReaderWriter rw(QString(), QStringLiteral("Root"), false, false, 0, true);
    rw.Assign(QStringLiteral("<Root><A>1</A><B/><a>2</a></Root>"));
    // Of the names A and a, which match each other without regard to case, the expected markup
    // keeps <A>1</A> and drops the later <a>2</a>.
    rw.DeleteOption(QStringLiteral("A"));
    rw.MoveToFirstLevelSection();
    // A section without a Type attribute reports "noClassname".
    EXPECT_EQ(rw.ReadObjectType(), QStringLiteral("noClassname"));
    rw.WriteObjectType(QStringLiteral("TThing"));
    EXPECT_EQ(rw.ReadObjectType(), QStringLiteral("TThing"));
    TXMLOptionsReaderWriter outer(QString(), QStringLiteral("X"), false, false, 0, true);
    // Embedding the serialised root in a second document makes the Root element, with its new Type
    // attribute, appear in that document's output.
    outer.Assign(QStringLiteral("<X>") + [&] {
        QString markup;
        QTextStream s(&markup);
        rw.Document().documentElement().save(s, -1);
        return markup;
    }() + QStringLiteral("</X>"));
    EXPECT_EQ(outer.GetXMLString(false),
              QStringLiteral("<Root Type=\"TThing\"><A>1</A><B/></Root>"));
}

TEST_F(XMLOptionsReaderWriterTest, StringsRoundTripWithOrderAndDuplicates)
{
    TXMLOptionsReaderWriter rw(QString(), QStringLiteral("Root"), false, false, 0, true);
    // The list holds a duplicate and an empty string so that order, repeats and empties are all
    // checked.
    const QStringList list{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                           QString()};
    rw.MoveToChildSection(QStringLiteral("List"), coIfNotExists);
    rw.WriteStrings(list, QStringLiteral("TStringList"));
    // The stale entry must vanish, so ReadStrings replaces the list and does not append to it.
    QStringList read{QStringLiteral("stale")};
    EXPECT_TRUE(rw.ReadStrings(read));
    EXPECT_EQ(read, list);
    EXPECT_EQ(rw.ReadObjectType(), QStringLiteral("TStringList"));
}

TEST_F(XMLOptionsReaderWriterTest, CharactersUnfitForXmlBecomeQuestionMarks)
{
    auto writer = Make(FilePath());
    // U+FFFE, the control characters 5 and 1, and U+FDD0 are not allowed in XML 1.0; tab and
    // newline are.
    const QString value = QStringLiteral("a") + QChar(0xFFFE) + QChar(0x0005) + QChar(0x0001) +
                          QChar(0xFDD0) + QStringLiteral("\tb\nc");
    writer->WriteString(QStringLiteral("Text"), value);
    writer->EnsureWriteSettings(false);
    auto reader = Make(FilePath());
    EXPECT_TRUE(reader->LastXMLParseError().isEmpty());
    QString read;
    EXPECT_TRUE(reader->ReadString(QStringLiteral("Text"), read));
    // Each forbidden character becomes one '?', and tab and newline survive, so the saved file
    // parses again without error.
    EXPECT_EQ(read, QStringLiteral("a????\tb\nc"));
}

TEST_F(XMLOptionsReaderWriterTest, AppVersionIsRemembered)
{
    TXMLOptionsReaderWriter rw(QString(), QStringLiteral("Root"), false, false, 0, true);
    rw.Assign(QStringLiteral("<Root AppVersion=\"3.215\"/>"));
    double value = 0;
    // Reading the AppVersion attribute also records it, so LastReadAppVersion returns it later.
    EXPECT_TRUE(rw.ReadFloat(QStringLiteral("AppVersion"), value, true));
    EXPECT_DOUBLE_EQ(rw.LastReadAppVersion(), 3.215);
}

TEST_F(XMLOptionsReaderWriterTest, FailedSaveRaisesOnlyWhenAsked)
{
    // A plain file named blocker stands where the folder would have to be, so no save below it can
    // succeed.
    WriteWholeFile(FilePath(QStringLiteral("blocker")), "x");
    const QString impossible = FilePath(QStringLiteral("blocker/Test.config"));
    auto quiet = Make(impossible);
    quiet->WriteInteger(QStringLiteral("A"), 1);
    EXPECT_NO_THROW(quiet->EnsureWriteSettings(false));
    auto loud = Make(impossible, 0, true, true);
    loud->WriteInteger(QStringLiteral("A"), 1);
    // The same failure is silent when raising is off and throws EOSError only when raising is on.
    EXPECT_THROW(loud->EnsureWriteSettings(false), EOSError);
}

TEST_F(XMLOptionsReaderWriterTest, ExclusiveUsageRefusesASecondHolderUntilSaved)
{
    WriteWholeFile(FilePath(), "<GlobalOptions><A>1</A></GlobalOptions>");
    TXMLOptionsReaderWriter first(FilePath(), QStringLiteral("GlobalOptions"), true, false, 0,
                                  true);
    // While the first instance holds the file with exclusive use, a second exclusive instance
    // throws EOSError.
    EXPECT_THROW(
        TXMLOptionsReaderWriter(FilePath(), QStringLiteral("GlobalOptions"), true, false, 0, true),
        EOSError);
    // After the first instance saves, a new exclusive instance opens without an error.
    first.EnsureWriteSettings(false);
    EXPECT_NO_THROW(
        TXMLOptionsReaderWriter(FilePath(), QStringLiteral("GlobalOptions"), true, false, 0, true));
}

TEST_F(XMLOptionsReaderWriterTest, ANameDifferingOnlyInCaseIsAnotherFile)
{
    WriteWholeFile(FilePath("Test.config"), "<GlobalOptions><A>upper</A></GlobalOptions>");
    WriteWholeFile(FilePath("test.config"), "<GlobalOptions><A>lower</A></GlobalOptions>");
    auto rw = Make(FilePath("Test.config"));
    // SetXMLFileName loads the other file, as the value "lower" shows, because the file system
    // tells the two names apart.
    rw->SetXMLFileName(FilePath("test.config"));
    QString value;
    EXPECT_TRUE(rw->ReadString(QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("lower"));
    rw->WriteString(QStringLiteral("A"), QStringLiteral("saved"));
    rw->EnsureWriteSettings(false);
    // The save went to test.config only, so Test.config still holds its own value.
    EXPECT_TRUE(ReadWholeFile(FilePath("Test.config")).contains(QStringLiteral("upper")));
}

TEST_F(XMLOptionsReaderWriterTest, CDATAAndIndentExcludeEachOther)
{
    TXMLOptionsReaderWriter rw(QString(), QStringLiteral("Root"), false, false, 0, false);
    // Without indentation CDATA is on by default, and turning either one on turns the other off.
    EXPECT_TRUE(rw.UseCDATA());
    rw.SetXMLIndent(true);
    EXPECT_FALSE(rw.UseCDATA());
    rw.SetUseCDATA(true);
    EXPECT_FALSE(rw.XMLIndent());
    rw.MoveToChildSection(QStringLiteral("Obj"), coIfNotExists);
    rw.WriteString(QStringLiteral("Text"), QStringLiteral("<a & b>"));
    // Inside CDATA the text is written as it stands, with no escaping of < or &.
    EXPECT_EQ(rw.GetXMLString(false),
              QStringLiteral("<Obj><Text><![CDATA[<a & b>]]></Text></Obj>"));
}
struct TRemoteCase
{
    const char* Name;
    const char* Path; // "%HOST%" stands for this computer's name
    bool Remote;
};

class XMLOptionsRemoteTest : public ::testing::TestWithParam<TRemoteCase>
{
};

TEST_P(XMLOptionsRemoteTest, OnlyAFileOnAnotherComputerIsRemote)
{
    QString path = QString::fromUtf8(GetParam().Path);
    // The local host name replaces the placeholder, so the case can tell this computer from
    // another one.
    path.replace(QStringLiteral("%HOST%"), QHostInfo::localHostName());
    const TXMLOptionsReaderWriter rw(path, QString(), false, false, 0, true);
    EXPECT_EQ(rw.RemoteConnected(), GetParam().Remote) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, XMLOptionsRemoteTest,
    ::testing::Values(TRemoteCase{"LocalFile", "/var/lib/remitra/Test.config", false},
                      TRemoteCase{"OtherServer", "//fileserver.invalid/daten/Test.config", true},
                      TRemoteCase{"ThisComputer", "//%HOST%/daten/Test.config", false},
                      TRemoteCase{"DoubledRootIsLocal", "///var/lib/Test.config", false},
                      TRemoteCase{"InMemory", "", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
