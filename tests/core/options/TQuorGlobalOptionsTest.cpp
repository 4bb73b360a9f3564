/*
 * Tests the global options store, its common options and a program's own options. The areas
 * covered are file placement, golden output, whether the command line and silent mode let the
 * options be written, setting an enumeration by name or ordinal, reset to factory settings,
 * registered objects and properties, bounds, storing the printer name, change notifications and
 * XML round trips. Derived classes pass TDeferInitialization and must call AfterConstruction at
 * the end of their constructor and BeforeDestruction in their destructor; the lifecycle tests
 * check that both calls run and what happens when one is left out. Process parameters and silent
 * mode are shared state, so the fixture sets and resets them for every test.
 */
#include "core/options/TQuorGlobalOptions.h"
#include "core/cmdline/TProcessParameters.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "core/options/TCheckForUpdateOptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/options/TXMLOptionsReaderWriter.h"
#include "core/paths/TPath.h"
#include "core/paths/TRecentlyUsedPaths.h"
#include "core/utils/TDialog.h"
#include "tests/core/options/OptionsTestSupport.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// A program's option set on top of the common options, as the program declares its own.
class TProgramOptions : public TQUORCommonGlobalOptions
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseFolder MEMBER fDatabaseFolder)
    Q_PROPERTY(int StartCount MEMBER fStartCount)
    Q_PROPERTY(double DefaultAmount MEMBER fDefaultAmount)

public:
    // TDeferInitialization holds back the base's initialisation until AfterConstruction, so it
    // runs for this class with its own properties present.
    TProgramOptions(const QString& pFileName, bool pRead)
        : TQUORCommonGlobalOptions(nullptr, sbdIntelligent, true, pFileName, 0, pRead,
                                   TDeferInitialization())
    {
        // Must be the last step of the constructor; options that skip it refuse to be read or
        // written, as AClassThatSkipsAfterConstructionIsStoppedAtItsFirstUse shows.
        AfterConstruction();
    }
    // Runs while this class's members still exist, so the final handling sees the derived options;
    // leaving it out is logged as an error.
    ~TProgramOptions() override { BeforeDestruction(); }

    QString fDatabaseFolder;
    int fStartCount = 0;
    double fDefaultAmount = 0;
};

// An object registered with the store.
class TWindowState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Height MEMBER fHeight)

public:
    // 300 is the factory value that ResetToFactorySettings brings back.
    int fHeight = 300;
};

// Derived option sets that leave out one of the two steps their base needs.
class TNotInitializedOptions : public TQUORCommonGlobalOptions
{
    Q_OBJECT
    Q_PROPERTY(int StartCount MEMBER fStartCount)

public:
    // Never calls AfterConstruction, so the first read or write throws EInvalidOperation.
    explicit TNotInitializedOptions(const QString& pFileName)
        : TQUORCommonGlobalOptions(nullptr, sbdIntelligent, true, pFileName, 0, false,
                                   TDeferInitialization())
    {}
    // Calls BeforeDestruction so that the only fault under test is the missing AfterConstruction.
    ~TNotInitializedOptions() override { BeforeDestruction(); }

    int fStartCount = 0;
};

class TNotFinalizedOptions : public TQUORCommonGlobalOptions
{
    Q_OBJECT
    Q_PROPERTY(int StartCount MEMBER fStartCount)

public:
    // Calls AfterConstruction, but its destructor never calls BeforeDestruction; the base logs
    // that.
    explicit TNotFinalizedOptions(const QString& pFileName)
        : TQUORCommonGlobalOptions(nullptr, sbdIntelligent, true, pFileName, 0, false,
                                   TDeferInitialization())
    {
        AfterConstruction();
    }

    int fStartCount = 0;
};

namespace
{
// The common fixture for options tests: a temporary folder for config files, and process-wide
// state that is set up and reset around each test.
class GlobalOptionsTest : public ::testing::Test
{
protected:
    // Only the program name, with no switches, so the write rules follow their plain defaults
    // unless a test sets other arguments.
    void SetUp() override { TProcessParameters::Set({QStringLiteral("remitra")}); }
    void TearDown() override
    {
        TProcessParameters::Reset();
        // Silent mode is process-wide, as the free function SilentMode() shows, so a temporary
        // object is built here only to clear it for the next test.
        TQUORCommonGlobalOptions(nullptr, sbdNever, false, QString(), 0, false)
            .SetSilentMode(false);
    }

    QString FilePath(const QString& pName = QStringLiteral("Remitra.config")) const
    {
        return fFolder.filePath(pName);
    }

    // The written file with the running version's number taken out, so the golden file does not
    // change with every release.
    static std::string WithoutAppVersion(const QString& pText)
    {
        QString text = pText;
        // Example: AppVersion="1.2" becomes AppVersion="@", so the golden file holds the same
        // marker whatever the version.
        text.replace(QRegularExpression(QStringLiteral("AppVersion=\"[^\"]*\"")),
                     QStringLiteral("AppVersion=\"@\""));
        return text.toStdString();
    }

    QTemporaryDir fFolder;
};

// Writes a program's options, compares the file with the golden file, and reads the file back into
// a second object.
TEST_F(GlobalOptionsTest, ProgramOptionsWriteTheGoldenFileAndReadItBack)
{
    {
        TProgramOptions options(FilePath(), false);
        options.fDatabaseFolder = QStringLiteral("/srv/remitra");
        options.fStartCount = 26;
        options.fDefaultAmount = 1234.56;
        options.SetMessageLevel(mlDebug);
        options.SetThreadPriority(TQUORCommonGlobalOptions::tpHigher);
        options.DoNotAskAgainList()->AddOrSetValue(QStringLiteral("AskDeleteBooking"), 6);
        options.DoNotAskAgainList()->AddOrSetValue(QStringLiteral("AskCloseProgram"), 7);
        options.CheckForUpdateOptions()->SetLatestOnlineVersion(10.1);
        // The negative x coordinate checks that signed point values survive the round trip.
        options.WritePoint(QStringLiteral("MainForm.ptMinPosition"), QPoint(-1, 20));
        options.WriteOptions();
    }
    EXPECT_EQ(WithoutAppVersion(ReadWholeFile(FilePath())),
              OptionsGoldenFile(QStringLiteral("Remitra.config")).toStdString());

    TProgramOptions read(FilePath(), true);
    EXPECT_EQ(read.fDatabaseFolder, QStringLiteral("/srv/remitra"));
    EXPECT_EQ(read.fStartCount, 26);
    EXPECT_DOUBLE_EQ(read.fDefaultAmount, 1234.56);
    EXPECT_EQ(read.MessageLevel(), mlDebug);
    EXPECT_EQ(read.GetThreadPriority(), TQUORCommonGlobalOptions::tpHigher);
    int answer = 0;
    EXPECT_TRUE(read.DoNotAskAgainList()->TryGetValue(QStringLiteral("AskDeleteBooking"), answer));
    EXPECT_EQ(answer, 6);
    EXPECT_DOUBLE_EQ(read.CheckForUpdateOptions()->LatestOnlineVersion(), 10.1);
    EXPECT_EQ(read.ReadPoint(QStringLiteral("MainForm.ptMinPosition"), QPoint()), QPoint(-1, 20));
    // LastReadVersion is the file-format version found in the file; LastReadAppVersion is the
    // program version recorded when the file was written.
    EXPECT_EQ(read.LastReadVersion(), TVersion(2, 0, 0, 0));
    EXPECT_TRUE(read.LastReadAppVersion().IsValid());
}

TEST_F(GlobalOptionsTest, BrokenFileLeavesTheDefaults)
{
    // The XML is cut off in the middle of an element, so the file cannot be parsed.
    WriteWholeFile(FilePath(), "<GlobalOptions><StartCount>5</Start");
    TProgramOptions options(FilePath(), true);
    EXPECT_EQ(options.fStartCount, 0);
    // 8 is the default number of threads; the broken file changed nothing.
    EXPECT_EQ(options.GetMaximumThreads(), 8);
    // With no readable file, LastReadVersion falls back to the current version, and no program
    // version was read.
    EXPECT_EQ(options.LastReadVersion(), options.CurrentVersion());
    EXPECT_FALSE(options.LastReadAppVersion().IsValid());
}

// A bare file name resolves to a product folder under the standard config location, unless a file
// of that name already sits in the executing module's folder.
TEST_F(GlobalOptionsTest, BareFileNameLivesBesideTheProgramOrInTheProductFolder)
{
    const QString name = QStringLiteral("PortableOptionsTest.config");
    TQuorGlobalOptions inProductFolder(nullptr, sbdNever, true, name, 0, false);
    EXPECT_EQ(inProductFolder.XMLFileName(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/QUOR Software/Remitra/") + name);

    // The program's folder is a folder of this test, so nothing is written beside the binary.
    TPath::SetExecutingModuleDir(fFolder.path());
    const QString portable = fFolder.filePath(name);
    WriteWholeFile(portable, "<GlobalOptions/>");
    TQuorGlobalOptions beside(nullptr, sbdNever, true, name, 0, false);
    // Reset right after construction, so later tests are unaffected; the assertion then shows the
    // path was fixed when the object was created.
    TPath::SetExecutingModuleDir(QString());
    EXPECT_EQ(beside.XMLFileName(), portable);
}

// An export writes to the given name, even one that differs only in case, and leaves the object
// tied to its current file, whose content stays as last saved.
TEST_F(GlobalOptionsTest, ExportToANameDifferingOnlyInCaseLeavesTheCurrentFile)
{
    TProgramOptions options(FilePath(QStringLiteral("Remitra.config")), false);
    options.fStartCount = 1;
    options.WriteOptions();
    options.fStartCount = 2;
    options.ExportOptions(FilePath(QStringLiteral("remitra.config")));
    EXPECT_EQ(options.XMLFileName(), FilePath(QStringLiteral("Remitra.config")));
    EXPECT_TRUE(ReadWholeFile(FilePath(QStringLiteral("Remitra.config")))
                    .contains(QStringLiteral("<StartCount>1</StartCount>")));
    EXPECT_TRUE(ReadWholeFile(FilePath(QStringLiteral("remitra.config")))
                    .contains(QStringLiteral("<StartCount>2</StartCount>")));
}

// The product folder is named after the application title, is created by the constructor and gets
// owner-only permissions.
TEST_F(GlobalOptionsTest, ProductFolderIsNamedByTheTitleAndCreatedForItsOwnerOnly)
{
    TApplicationHelper::SetTitle(QStringLiteral("Remitra Rechte"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/QUOR Software/Remitra Rechte");
    // The folder is removed beforehand, so the constructor itself has to create it, with the mode
    // that is checked afterwards.
    TTestEnvironment::RemoveTree(folder);
    TQuorGlobalOptions options(nullptr, sbdNever, true, QStringLiteral("Rechte.config"), 0, false);
    // Clears the title right away, so later tests get the default folder name.
    TApplicationHelper::ResetState();
    EXPECT_EQ(options.XMLFileName(), folder + QStringLiteral("/Rechte.config"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // 0777 keeps only the permission bits; 0700 means owner read, write and execute only.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the options concern nobody else";
    TTestEnvironment::RemoveTree(folder);
}

// One row for WriteRuleTest: the switches after the program name, the silent mode to set, and
// whether writing is expected.
struct TWriteRuleCase
{
    const char* Name;
    std::vector<const char*> Switches;
    bool Silent;
    bool Written;
};

class WriteRuleTest : public GlobalOptionsTest, public ::testing::WithParamInterface<TWriteRuleCase>
{
};

// WriteOptionsIfIntended returns whether it wrote, and the file exists in exactly those cases.
TEST_P(WriteRuleTest, CommandLineAndSilentModeDecideWhetherOptionsAreWritten)
{
    QStringList arguments{QStringLiteral("remitra")};
    for (const char* argument : GetParam().Switches)
        arguments.append(QString::fromLatin1(argument));
    TProcessParameters::Set(arguments);
    TQUORCommonGlobalOptions options(nullptr, sbdNever, true, FilePath(), 0, false);
    options.SetSilentMode(GetParam().Silent);
    EXPECT_EQ(options.WriteOptionsIfIntended(), GetParam().Written);
    EXPECT_EQ(QFileInfo::exists(FilePath()), GetParam().Written);
}

// Switches match with a "/" or "-" prefix and in any case. /NOGUI, /ForgetSettings, -INSTALL and
// silent mode each stop the write, and /SaveSettings overrides both /NOGUI and silent mode.
INSTANTIATE_TEST_SUITE_P(
    Switches, WriteRuleTest,
    ::testing::Values(TWriteRuleCase{"Plain", {}, false, true},
                      TWriteRuleCase{"NoGui", {"/NOGUI"}, false, false},
                      TWriteRuleCase{
                          "SaveSettingsWinsOverNoGui", {"-nogui", "/SaveSettings"}, false, true},
                      TWriteRuleCase{"ForgetSettings", {"/ForgetSettings"}, false, false},
                      TWriteRuleCase{"Install", {"-INSTALL"}, false, false},
                      TWriteRuleCase{"SilentMode", {}, true, false},
                      TWriteRuleCase{"SilentButSaveSettings", {"/SaveSettings"}, true, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// InitializeSilentMode works out silent mode again from the current process parameters: /Embedding
// turns it on and /NoSplash does not.
TEST_F(GlobalOptionsTest, SilentModeComesFromEmbeddingAsWell)
{
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/Embedding")});
    InitializeSilentMode();
    EXPECT_TRUE(SilentMode());
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NoSplash")});
    InitializeSilentMode();
    EXPECT_FALSE(SilentMode());
}

// Single values are addressed without regard to case, and an export does not move the options to
// the exported file.
TEST_F(GlobalOptionsTest, ExportLeavesTheFileNameAndSingleValuesKeepOneElement)
{
    TQuorGlobalOptions options(nullptr, sbdNever, true, FilePath(), 0, false);
    options.WriteInteger(QStringLiteral("Width"), 1);
    options.WriteInteger(QStringLiteral("width"), 2);
    // "Width" and "width" name the same element, so the second write replaces the first and the
    // read returns 2.
    EXPECT_EQ(options.ReadInteger(QStringLiteral("Width"), 0), 2);
    options.ExportOptions(FilePath(QStringLiteral("export.config")));
    EXPECT_EQ(options.XMLFileName(), FilePath());
    EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("export.config"))));
    // The Width value was never saved, and the exported file contains no Width element.
    EXPECT_EQ(
        ReadWholeFile(FilePath(QStringLiteral("export.config"))).count(QStringLiteral("<Width>")),
        0)
        << "the unsaved single value belonged to the document that the export replaced";

    // A name that was never written gives back the default that was passed.
    EXPECT_EQ(options.ReadPoint(QStringLiteral("Never"), QPoint(3, 4)), QPoint(3, 4));
    options.WriteRect(QStringLiteral("Placement"), QRect(QPoint(1, 2), QPoint(30, 40)));
    EXPECT_EQ(options.ReadRect(QStringLiteral("Placement"), QRect()),
              QRect(QPoint(1, 2), QPoint(30, 40)));
}

// Records the error messages the options show instead of a window.
class TRecordingDialogs : public IQuorDialogService
{
public:
    TQuorDialogResult Show(const QString&, const QString&, TQuorDialogType, TQuorDialogButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        return pDefaultButton;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        fErrors << pMessage;
        return pDefaultButton;
    }
    QStringList fErrors;
};

struct TSetPropertyCase
{
    const char* name;
    QVariant value;
    TQUORCommonGlobalOptions::TThreadPriority expected;
    const char* errorStart; // empty: no error shown
};

class SetPropertyTest : public GlobalOptionsTest,
                        public ::testing::WithParamInterface<TSetPropertyCase>
{
};

// The priority is set to tpIdle first, so a refused value leaves tpIdle in place and the test can
// see it.
TEST_P(SetPropertyTest, EnumerationsTakeOnlyTheirOwnValues)
{
    const TSetPropertyCase& tc = GetParam();
    auto dialogs = std::make_shared<TRecordingDialogs>();
    TDialog::SetService(dialogs);
    TQUORCommonGlobalOptions options(nullptr, sbdNever, false, QString(), 0, false);
    options.SetThreadPriority(TQUORCommonGlobalOptions::tpIdle);
    options.SetProperty(QStringLiteral("ThreadPriority"), tc.value);
    // The service is removed before the checks, so later tests do not record into this object.
    TDialog::SetService(nullptr);
    EXPECT_EQ(options.GetThreadPriority(), tc.expected);
    if (*tc.errorStart)
    {
        ASSERT_EQ(dialogs->fErrors.size(), 1);
        EXPECT_TRUE(dialogs->fErrors.first().startsWith(QString::fromUtf8(tc.errorStart)))
            << dialogs->fErrors.first().toStdString();
    }
    else
    {
        EXPECT_TRUE(dialogs->fErrors.isEmpty());
    }
}

// Ordinal 1 is taken as tpLowest. Ordinals 8 and -1 and the name "tpTurbo" are refused with an
// out-of-range message, and the priority stays tpIdle.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPropertyTest,
    ::testing::Values(TSetPropertyCase{"KnownName", QStringLiteral("tpHigher"),
                                       TQUORCommonGlobalOptions::tpHigher, ""},
                      TSetPropertyCase{"KnownOrdinal", 1, TQUORCommonGlobalOptions::tpLowest, ""},
                      TSetPropertyCase{"OrdinalOutOfRange", 8, TQUORCommonGlobalOptions::tpIdle,
                                       "The value \"8\" is out of range.\r\nUnable to convert"},
                      TSetPropertyCase{"NegativeOrdinal", -1, TQUORCommonGlobalOptions::tpIdle,
                                       "The value \"-1\" is out of range."},
                      TSetPropertyCase{"UnknownName", QStringLiteral("tpTurbo"),
                                       TQUORCommonGlobalOptions::tpIdle,
                                       "The value \"tpTurbo\" is out of range."}),
    [](const auto& info) { return std::string(info.param.name); });

// A reset brings registered objects and the common options back to their defaults, and the next
// write leaves out the registered section.
TEST_F(GlobalOptionsTest, ResetRestoresRegisteredObjectsAndCommonDefaults)
{
    TQUORCommonGlobalOptions options(nullptr, sbdNever, false, QString(), 0, false);
    TWindowState state;
    options.RegisterObject(&state, QStringLiteral("Windows"));
    state.fHeight = 999;
    // Written once, so the Windows section exists before the reset.
    options.WriteOptions();
    options.SetMaximumThreads(3);
    options.SetThreadPriority(TQUORCommonGlobalOptions::tpIdle);
    options.RecentlyUsedFilePaths()->Add(fFolder.path());
    ASSERT_EQ(options.RecentlyUsedFilePaths()->Count(), 1);

    options.ResetToFactorySettings();
    EXPECT_EQ(state.fHeight, 300);
    EXPECT_EQ(options.GetMaximumThreads(), 8);
    EXPECT_EQ(options.GetThreadPriority(), TQUORCommonGlobalOptions::tpNormal);
    EXPECT_EQ(options.RecentlyUsedFilePaths()->Count(), 0);
    EXPECT_TRUE(options.SettingsReseted());
    state.fHeight = 5;
    options.WriteOptions();
    auto readerWriter = options.OptionsReaderWriter();
    // Even though state changed after the reset, the write leaves out the Windows section.
    EXPECT_FALSE(readerWriter->SectionExists(QStringLiteral("Windows")));
    // state is declared after options and so is destroyed first; discarding the registration means
    // options no longer refers to it.
    options.DiscardRegisteredObjects();
}

// A reset takes out registered entries, whether object or single property, from the saved file, so
// a new object reading that file sees the factory value.
TEST_F(GlobalOptionsTest, ResetRegisteredEntriesStayOutOfTheFile)
{
    {
        TQuorGlobalOptions options(nullptr, sbdNever, true, FilePath(), 0, false);
        TWindowState state;
        TWindowState form;
        options.RegisterObject(&state, QStringLiteral("Windows"));
        options.RegisterProperty(&form, QStringLiteral("Height"), QStringLiteral("Form.Height"));
        state.fHeight = 999;
        form.fHeight = 480;
        options.WriteOptions();
        ASSERT_TRUE(ReadWholeFile(FilePath()).contains(QStringLiteral("<Windows")));

        options.ResetToFactorySettings();
        EXPECT_EQ(state.fHeight, 300);
        EXPECT_EQ(form.fHeight, 300);
        options.WriteOptions();
        options.DiscardRegisteredObjects();
    }
    const QString content = ReadWholeFile(FilePath());
    EXPECT_FALSE(content.contains(QStringLiteral("<Windows"))) << content.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("Form.Height"))) << content.toStdString();

    // The next start therefore finds the factory settings, not the values before the reset.
    TQuorGlobalOptions next(nullptr, sbdNever, true, FilePath(), 0, false);
    TWindowState state;
    next.RegisterObject(&state, QStringLiteral("Windows"));
    EXPECT_EQ(state.fHeight, 300);
    next.DiscardRegisteredObjects();
}

TEST_F(GlobalOptionsTest, RegisteredPropertyIsReadAtOnceAndUnknownNamesRaise)
{
    // The file holds Form.Height before anything is registered.
    WriteWholeFile(FilePath(), "<GlobalOptions><Form.Height>480</Form.Height></GlobalOptions>");
    TQuorGlobalOptions options(nullptr, sbdNever, true, FilePath(), 0, false);
    TWindowState state;
    // Registering reads the value from the file at once, which turns 300 into 480.
    options.RegisterProperty(&state, QStringLiteral("Height"), QStringLiteral("Form.Height"));
    EXPECT_EQ(state.fHeight, 480);
    try
    {
        // TWindowState has no Width property, so registering it throws EInvalidArgumentValue with
        // the text checked below.
        options.RegisterProperty(&state, QStringLiteral("Width"), QString());
        FAIL() << "no exception";
    }
    catch (const EInvalidArgumentValue& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Property TWindowState.Width not found. Please make "
                                              "sure that the property is published or inlcuded "
                                              "in RTTI information."));
    }
    options.DiscardRegisteredObjects();
}

// SetMaximumThreads clamps to 1 through 32 (0 becomes 1, 33 becomes 32). An unknown priority
// ordinal falls back to tpNormal. The software counts as outdated once a higher online version is
// known.
TEST_F(GlobalOptionsTest, CommonSettingsKeepTheirBounds)
{
    TQUORCommonGlobalOptions options(nullptr, sbdNever, false, QString(), 0, false);
    options.SetMaximumThreads(0);
    EXPECT_EQ(options.GetMaximumThreads(), 1);
    options.SetMaximumThreads(33);
    EXPECT_EQ(options.GetMaximumThreads(), 32);
    options.SetThreadPriority(static_cast<TQUORCommonGlobalOptions::TThreadPriority>(7));
    EXPECT_EQ(options.GetThreadPriority(), TQUORCommonGlobalOptions::tpNormal);
    EXPECT_FALSE(options.SoftwareIsOutDated());
    options.CheckForUpdateOptions()->SetLatestOnlineVersion(99.0);
    EXPECT_TRUE(options.SoftwareIsOutDated());
    EXPECT_EQ(options.GetPrinterName(), QString()) << "no printer service installed";
}

// A print system with two printers, "Büro" its default.
class TFakePrinterService : public IPrinterService
{
public:
    QString PrinterName() override { return Selected; }
    QStringList PrinterNames() override
    {
        return {QStringLiteral("Büro"), QStringLiteral("Etiketten")};
    }
    void SelectPrinter(const QString& pName) override { Selected = pName; }
    TPrinterOrientation Orientation() override { return poPortrait; }
    void SetOrientation(TPrinterOrientation) override {}
    bool IsPrinterReady(bool) override { return Ready; }
    QString DefaultPrinterName() override { return QStringLiteral("Büro"); }

    QString Selected = QStringLiteral("Büro");
    bool Ready = true;
};

// The printer name is stored only when the selected printer is not the default and the printer is
// ready. Empty or unknown names leave the selection as it is.
TEST_F(GlobalOptionsTest, OnlyAPrinterOtherThanTheDefaultIsStored)
{
    auto printers = std::make_shared<TFakePrinterService>();
    IPrinterService::SetService(printers);
    TQUORCommonGlobalOptions options(nullptr, sbdNever, false, QString(), 0, false);
    EXPECT_FALSE(options.IsPrinterNameStored()) << "the default printer is selected";
    options.SetPrinterName(QStringLiteral("Etiketten"));
    EXPECT_EQ(options.GetPrinterName(), QStringLiteral("Etiketten"));
    EXPECT_TRUE(options.IsPrinterNameStored());
    options.SetPrinterName(QString());
    options.SetPrinterName(QStringLiteral("Verschwunden"));
    EXPECT_EQ(options.GetPrinterName(), QStringLiteral("Etiketten"))
        << "unknown and empty names leave the selection";
    printers->Ready = false;
    EXPECT_FALSE(options.IsPrinterNameStored()) << "nothing is stored while printing";
    IPrinterService::SetService(nullptr);
}

// Update-check options still in their fresh state are left out of the file; one change makes them
// part of the next write.
TEST_F(GlobalOptionsTest, FreshUpdateStateIsNotWrittenByTheBaseStore)
{
    TQuorGlobalOptions options(nullptr, sbdNever, true, FilePath(), 0, false);
    EXPECT_TRUE(options.CheckForUpdateOptions()->IsEmpty());
    options.WriteOptions();
    EXPECT_FALSE(ReadWholeFile(FilePath()).contains(QStringLiteral("CheckForUpdateOptions")));
    options.CheckForUpdateOptions()->SetCheckForUpdatesAutomatically(false);
    options.WriteOptions();
    EXPECT_TRUE(ReadWholeFile(FilePath()).contains(QStringLiteral("CheckForUpdateOptions")));
}

// A call to ReadOptions(true) sends exactly one change notification, at level ualConfigChanged.
TEST_F(GlobalOptionsTest, OneChangeNotificationPerRead)
{
    TProgramOptions options(FilePath(), false);
    int notifications = 0;
    options.OnChange().Add([&](QObject*, TUpdateLevel pLevel) {
        EXPECT_EQ(pLevel, ualConfigChanged);
        ++notifications;
    });
    options.ReadOptions(true);
    EXPECT_EQ(notifications, 1);
}

// Every option class of the library, and a program's own, keeps both steps: the values are
// initialised for the most derived class and the final write sees all of its options.
template <typename T> class OptionsLifecycleTest : public GlobalOptionsTest
{
};

// TProgramOptions has its own two-argument constructor; the library classes take the full set of
// constructor arguments.
template <typename T> std::unique_ptr<T> MakeOptions(const QString& pFileName)
{
    if constexpr (std::is_same_v<T, TProgramOptions>)
        return std::make_unique<T>(pFileName, false);
    else
        return std::make_unique<T>(nullptr, sbdIntelligent, true, pFileName, 0, false);
}

using TOptionClasses =
    ::testing::Types<TQuorGlobalOptions, TQUORCommonGlobalOptions, TProgramOptions>;
TYPED_TEST_SUITE(OptionsLifecycleTest, TOptionClasses);

// No error may be logged, and the file must name the most derived class in its Type attribute. The
// test never calls WriteOptions, so the file it checks comes from the object's own handling when
// it is destroyed at the end of the block.
TYPED_TEST(OptionsLifecycleTest, InitialisesAndSavesAsItsMostDerivedClass)
{
    const auto log = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(log);
    {
        auto options = MakeOptions<TypeParam>(this->FilePath());
        ASSERT_NE(options->CheckForUpdateOptions(), nullptr);
        EXPECT_NO_THROW(options->ReadOptions(false));
        options->WriteInteger(QStringLiteral("Marker"), 7);
    }
    TMessageManager::Deregister(log);
    // Error lines start with ERRR, so an empty filter means no error was logged.
    EXPECT_EQ(log->lines.filter(QStringLiteral("ERRR")), QStringList());
    EXPECT_TRUE(
        ReadWholeFile(this->FilePath())
            .contains(QStringLiteral("Type=\"%1\"").arg(TypeParam::staticMetaObject.className())));
}

// Without AfterConstruction, reading and writing both throw EInvalidOperation, nothing is saved,
// and exactly one log line names the missing call.
TEST_F(GlobalOptionsTest, AClassThatSkipsAfterConstructionIsStoppedAtItsFirstUse)
{
    const auto log = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(log);
    {
        TNotInitializedOptions options(FilePath());
        EXPECT_THROW(options.ReadOptions(false), EInvalidOperation);
        EXPECT_THROW(options.WriteOptions(), EInvalidOperation);
    }
    TMessageManager::Deregister(log);
    EXPECT_FALSE(QFileInfo::exists(FilePath())) << "uninitialised options were saved";
    EXPECT_EQ(log->lines.filter(QStringLiteral("AfterConstruction")).size(), 1);
}

// Without BeforeDestruction, the destructor logs an error naming the class. Because silent mode is
// on, the options are not saved either.
TEST_F(GlobalOptionsTest, AClassThatSkipsBeforeDestructionIsReportedAndNotSavedInSilentMode)
{
    const auto log = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(log);
    {
        TNotFinalizedOptions options(FilePath());
        options.SetSilentMode(true);
        // A changed value that would be worth saving, so the missing file shows it is silent mode
        // that stops the write.
        options.fStartCount = 5;
    }
    TMessageManager::Deregister(log);
    EXPECT_FALSE(QFileInfo::exists(FilePath())) << "a silent run saved the options";
    ASSERT_EQ(log->lines.filter(QStringLiteral("BeforeDestruction")).size(), 1);
    EXPECT_TRUE(log->lines.filter(QStringLiteral("BeforeDestruction"))
                    .first()
                    .startsWith(QStringLiteral(
                        "ERRR TQuorGlobalOptions.BeforeDestruction: TNotFinalizedOptions")))
        << log->lines.join(u'\n').toStdString();
}

// Writing and reading single objects as XML text or files: the root element carries the class name
// and a Type attribute. Reading from a file that does not exist returns false.
TEST_F(GlobalOptionsTest, ObjectsRoundTripThroughXMLText)
{
    TWindowState state;
    state.fHeight = 77;
    const QString text = TQuorGlobalOptions::WriteObjectToXMLString(&state);
    EXPECT_TRUE(text.contains(QStringLiteral("<TWindowState Type=\"TWindowState\">")))
        << text.toStdString();
    TWindowState read;
    EXPECT_TRUE(TQuorGlobalOptions::ReadObjectFromXMLString(&read, text));
    EXPECT_EQ(read.fHeight, 77);

    TQuorGlobalOptions::WriteObjectToXML(&state, FilePath(QStringLiteral("object.xml")));
    TWindowState fromFile;
    EXPECT_TRUE(
        TQuorGlobalOptions::ReadObjectFromXML(&fromFile, FilePath(QStringLiteral("object.xml"))));
    EXPECT_EQ(fromFile.fHeight, 77);
    EXPECT_FALSE(
        TQuorGlobalOptions::ReadObjectFromXML(&fromFile, FilePath(QStringLiteral("no.xml"))));
}
} // namespace

#include "TQuorGlobalOptionsTest.moc"
