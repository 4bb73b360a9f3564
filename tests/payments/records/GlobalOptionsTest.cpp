/*
 * Tests the global options singleton. They check where its file lives, that it is written only
 * when the instance is destroyed and not in a silent command-line run, and that a fresh file holds
 * every option at its default. Each test starts with no instance, no file, silent mode and a
 * pinned "today", and tear-down restores all of these so singleton state cannot leak into the next
 * test. Parameterised suites check the rules the first read applies to older settings, which
 * remembered answers survive, and how enum options turn away values their type lacks, reporting
 * each through the dialog service.
 */
#include "payments/records/TGlobalOptions.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"

#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace
{
// Expected location of the options file: the user's generic config folder plus a fixed subpath.
// The first test checks that the instance reports exactly this path.
QString OptionsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/QUOR Software/Remitra/Remitra.config");
}

// Writes a whole options file holding the given elements inside the root element, with its Type
// and Version attributes. Truncate drops any earlier content. A failed open marks the test failed
// but returns only from this helper.
void WriteOptionsFile(const QString& pElements)
{
    QFile file(OptionsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<GlobalOptions Type=\"TGlobalOptions\" Version=\"2\">") +
                pElements + QStringLiteral("</GlobalOptions>"))
                   .toUtf8());
}

// Records the error messages the options show instead of a window.
class TRecordingDialogs : public IQuorDialogService
{
public:
    // Answers every question with its default button, so no window ever waits for input.
    TQuorDialogResult Show(const QString&, const QString&, TQuorDialogType, TQuorDialogButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        return pDefaultButton;
    }
    // Keeps each error message in the order shown and still returns the default button, so the
    // options carry on as if it were clicked.
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        fErrors << pMessage;
        return pDefaultButton;
    }
    // One entry per error shown; the enum tests expect exactly one entry for each rejected value
    // and none otherwise.
    QStringList fErrors;
};

class GlobalOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Parameters without /NOGUI are set before silent mode is initialised and before any
        // instance exists.
        TProcessParameters::Set({QStringLiteral("remitra")});
        InitializeSilentMode();
        // Destroying comes before removing the file because destroying can write it; the other
        // order would leave a stale file for the test.
        TGlobalOptions::DestroyInstance();
        QFile::remove(OptionsFilePath());
        // Pins today to the day before the newer pain versions, so a fresh start leaves
        // SEPA3Enabled at False as the default list expects.
        SetToday(QDate(2016, 11, 19));
    }
    void TearDown() override
    {
        // Same order as in set-up: a surviving instance writes its file on destruction, and that
        // file is removed afterwards.
        TGlobalOptions::DestroyInstance();
        QFile::remove(OptionsFilePath());
        // An empty function clears the pinned day again.
        TGlobalOptions::SetToday({});
        // Clearing the service releases the recording object that a test handed in.
        TDialog::SetService(nullptr);
        TProcessParameters::Reset();
        InitializeSilentMode();
    }

    // The lambda captures the date by value, so it stays valid after this call returns.
    static void SetToday(const QDate& pDate)
    {
        TGlobalOptions::SetToday([pDate] { return pDate; });
    }
};

TEST_F(GlobalOptionsTest, LivesInTheProductFolderAndIsWrittenWhenFreed)
{
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    EXPECT_EQ(options->XMLFileName(), OptionsFilePath());
    EXPECT_EQ(TGlobalOptions::GetInstance(), options);
    // Creating the instance alone does not write the file.
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));

    // The values cover non-ASCII text, a tab separator, a fraction and an unsigned number above
    // the largest 32-bit signed int. These check that each one survives a write and a read
    // unchanged.
    options->SetKontoAktuell(QStringLiteral("Geschäftskonto"));
    options->SetImportWizardDefaultValueBookingType(btDebit);
    options->SetImportAsTemplateType(bkBookingAndTemplate);
    options->SetImportWizardDefaultValueColumnSeparator(u'\t');
    options->SetSkonto(2.5);
    options->SetDBBackupNumber(4000000000u);
    options->SetDebitType(3);
    // Destroying the instance is what writes the file, so the file must exist right after it.
    TGlobalOptions::DestroyInstance();
    EXPECT_FALSE(TGlobalOptions::HasInstance());
    ASSERT_TRUE(QFile::exists(OptionsFilePath()));

    // A new instance reads back what the previous one wrote.
    options = TGlobalOptions::GetInstance();
    EXPECT_EQ(options->KontoAktuell(), QStringLiteral("Geschäftskonto"));
    EXPECT_EQ(options->ImportWizardDefaultValueBookingType(), btDebit);
    EXPECT_EQ(options->ImportAsTemplateType(), bkBookingAndTemplate);
    EXPECT_EQ(options->ImportWizardDefaultValueColumnSeparator(), QChar(u'\t'));
    EXPECT_DOUBLE_EQ(options->Skonto(), 2.5);
    EXPECT_EQ(options->DBBackupNumber(), 4000000000u);
    EXPECT_EQ(options->DebitType(), 3);
}

TEST_F(GlobalOptionsTest, SilentCommandLineRunsDoNotWriteTheFile)
{
    // Replaces the set-up parameters with a /NOGUI run after silent mode was initialised; the
    // change made below must still not reach disk.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI")});
    TGlobalOptions::GetInstance()->SetAnzVwz(5);
    TGlobalOptions::DestroyInstance();
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));
}

// One option and its default. name is both the element name and the generated test name; text must
// match the element's text exactly, with an empty string for an empty element.
struct TDefaultCase
{
    const char* name;
    const char* text; // as the file holds it
};

class OptionDefaultTest : public GlobalOptionsTest,
                          public ::testing::WithParamInterface<TDefaultCase>
{
protected:
    // The element of the option in a freshly written file; null when it is missing.
    static QDomElement FreshFileElement(const QString& pName)
    {
        // Creating and destroying an instance writes a file holding only defaults, because set-up
        // removed any earlier file.
        TGlobalOptions::GetInstance();
        TGlobalOptions::DestroyInstance();
        QFile file(OptionsFilePath());
        // If no file was written, a null element comes back, and the test reports the option as
        // missing.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QDomDocument document;
        // The parse result is not checked. A document that fails to parse has a null root, so the
        // lookup below also yields a null element.
        document.setContent(&file);
        // Only direct children of the root are searched, as the writer puts each option there.
        return document.documentElement().firstChildElement(pName);
    }
};

TEST_P(OptionDefaultTest, FreshFileHoldsTheOptionWithItsDefault)
{
    const QDomElement element = FreshFileElement(QString::fromLatin1(GetParam().name));
    ASSERT_FALSE(element.isNull()) << "the option is missing from the file";
    // Compared as std::string so a mismatch prints both texts.
    EXPECT_EQ(element.text().toStdString(), GetParam().text);
}

// Every option of the program in its published order. The separators are those of the German
// locale the tests pin, as character codes; the pain-version switch is checked on the day before
// the newer versions came in.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionDefaultTest,
    ::testing::Values(
        TDefaultCase{"AnzSepaZettel", "0"}, TDefaultCase{"AnzVwz", "3"},
        TDefaultCase{"AnzZettel", "0"}, TDefaultCase{"AutoCorrectSepaExecutionDate", "True"},
        TDefaultCase{"AutoGiroCardDetectionEnabled", "False"}, TDefaultCase{"BonDrucker", "False"},
        TDefaultCase{"BonDruckerName", ""}, TDefaultCase{"DBBackupNumber", "0"},
        TDefaultCase{"DBPath", ""}, TDefaultCase{"DebitAsSEPADebit", "False"},
        TDefaultCase{"DebitType", "-1"}, TDefaultCase{"DontShowCorrectExecutionDateAgain", "False"},
        TDefaultCase{"DontShowOverwriteMessageAgain", "False"},
        TDefaultCase{"DontShowOverwriteMessageAgainDTA", "False"}, TDefaultCase{"DruckAtg", "True"},
        TDefaultCase{"DruckBLZ", "True"}, TDefaultCase{"DruckDat", "True"},
        TDefaultCase{"DruckInst", "True"}, TDefaultCase{"DruckLeereBetraege", "True"},
        TDefaultCase{"DruckMandatBetraege", "False"}, TDefaultCase{"DTAImportFolder", "/"},
        TDefaultCase{"DTAImportIntoCurrentAccount", "True"}, TDefaultCase{"ECCardLogFilePath", ""},
        TDefaultCase{"FormTyp", "1"}, TDefaultCase{"ImportAsTemplateType", "0"},
        TDefaultCase{"ImportIgnoreErrors", "False"},
        TDefaultCase{"ImportWizardHidePageBookingKind", "False"},
        TDefaultCase{"ImportWizardHidePageBookingType", "False"},
        TDefaultCase{"ImportWizardHidePageColumnAndDecimalSeparator", "False"},
        TDefaultCase{"ImportWizardHidePageDTAMandateReference", "False"},
        TDefaultCase{"ImportWizardHidePageDTAOptionsEndToEndID", "False"},
        TDefaultCase{"ImportWizardHidePageDTAPurposeLines", "False"},
        TDefaultCase{"ImportWizardHidePageIgnoreIncompleteLines", "False"},
        TDefaultCase{"ImportWizardHidePageLineSelection", "False"},
        TDefaultCase{"ImportWizardHidePageMultiOrSingleMandate", "False"},
        TDefaultCase{"ImportWizardHidePageOverwriteMandate", "False"},
        TDefaultCase{"ImportWizardDefaultValueBookingKind", "0"},
        TDefaultCase{"ImportWizardDefaultValueBookingType", "0"},
        TDefaultCase{"ImportWizardDefaultValueColumnSeparator", "59"},
        TDefaultCase{"ImportWizardDefaultValueDecimalSeparator", "44"},
        TDefaultCase{"ImportWizardDefaultValueDTAMandateReferenceUsePurpose", "False"},
        TDefaultCase{"ImportWizardDefaultValueDTAMandateReferenceLine", "1"},
        TDefaultCase{"ImportWizardDefaultValueDTAMandateReferenceStart", "1"},
        TDefaultCase{"ImportWizardDefaultValueDTAMandateReferenceAmountOfChars", "27"},
        TDefaultCase{"ImportWizardDefaultValueDTAOptionsEndToEndIDUsePurpose", "False"},
        TDefaultCase{"ImportWizardDefaultValueDTAOptionsEndToEndIDLine", "1"},
        TDefaultCase{"ImportWizardDefaultValueDTAOptionsEndToEndIDStart", "1"},
        TDefaultCase{"ImportWizardDefaultValueDTAOptionsEndToEndIDAmountOfChars", "27"},
        TDefaultCase{"ImportWizardDefaultValueDTAPurposeLinesFrom", "1"},
        TDefaultCase{"ImportWizardDefaultValueDTAPurposeLinesTo", "14"},
        TDefaultCase{"ImportWizardDefaultValueIgnoreIncompleteLinesIgnoreInvalidBookings", "False"},
        TDefaultCase{"ImportWizardDefaultValueIgnoreIncompleteLinesTreatAmountErrorAsFatalError",
                     "True"},
        TDefaultCase{"ImportWizardDefaultValueLineSelection", "0"},
        TDefaultCase{"ImportWizardDefaultValueMultiOrSingleMandate", "True"},
        TDefaultCase{"ImportWizardDefaultValueOverwriteMandate", "False"},
        TDefaultCase{"JustSendContactUserID", ""}, TDefaultCase{"JustSendAccountIBAN", ""},
        TDefaultCase{"JustSendFilePath", ""}, TDefaultCase{"KontoAktuell", "Konto 1"},
        TDefaultCase{"LastschriftAlsAAuftrag", "False"}, TDefaultCase{"MultiMandate", "False"},
        TDefaultCase{"OnlyKeepPurposeInsteadOfPurposeAmountAndDate", "False"},
        TDefaultCase{"PrintDebtOrderImmediately", "False"}, TDefaultCase{"PrinterName", ""},
        TDefaultCase{"ProhibitNewDDBACBLZDLL", "True"},
        TDefaultCase{"PurpAsMandateRefCharCount", "-1"},
        TDefaultCase{"PurposeAsMandateRefFrom", "1"},
        TDefaultCase{"PurposeAsMandateRefLength", "27"},
        TDefaultCase{"PurposeAsMandateRefLine", "1"}, TDefaultCase{"ResolveBICFromBLZ", "True"},
        TDefaultCase{"SaveAndLoadTemplatesWithMandateReference", "False"},
        TDefaultCase{"SEPAExecutionDateOffset", "1"}, TDefaultCase{"SEPAInstituteDeadline", "930"},
        TDefaultCase{"SEPA3Enabled", "False"}, TDefaultCase{"ShowAllBuchungen", "True"},
        TDefaultCase{"ShowHBCIDTAButton", "False"}, TDefaultCase{"ShowHBCISuccessMessage", "True"},
        TDefaultCase{"Skonto", "0"}, TDefaultCase{"SmallDiscount", "False"},
        TDefaultCase{"SplitDebitFiles", "False"}, TDefaultCase{"TanFlickerSpeed", "20"},
        TDefaultCase{"TanFlickerWidth", "260"}, TDefaultCase{"TimesSinceLastCompact", "0"},
        TDefaultCase{"UbwRandL", "0"}, TDefaultCase{"UbwRandO", "0"},
        TDefaultCase{"UsePurposeAsMandateRef", "False"}, TDefaultCase{"UseRibbonMenu", "True"},
        TDefaultCase{"VorlageRestore", "False"}, TDefaultCase{"VwzTerminRestore", "False"},
        TDefaultCase{"WriteExcelLog", "False"}, TDefaultCase{"ZipDTA", "False"},
        TDefaultCase{"ZipPassword", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// One start-up scenario: the day pinned before the first read, the file written beforehand, and
// what the first read must yield.
struct TReadRuleCase
{
    const char* name;
    QDate today;
    // An empty string means no file is written and the options start from defaults.
    const char* file; // elements of the options file before the start
    bool sepa3Enabled;
    // Expected length after the rules run. For example, a char count of 35 in the file yields 35,
    // while -1 keeps the length read.
    int purposeAsMandateRefLength;
    // Remembered answers after the start: name=value, separated by commas.
    const char* answers;
};

class ReadRuleTest : public GlobalOptionsTest, public ::testing::WithParamInterface<TReadRuleCase>
{
};

TEST_P(ReadRuleTest, FirstReadBringsEarlierSettingsUpToDate)
{
    const TReadRuleCase& tc = GetParam();
    SetToday(tc.today);
    // Tests the first character, so an empty element list skips writing the file.
    if (*tc.file)
        WriteOptionsFile(QString::fromUtf8(tc.file));
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    EXPECT_EQ(options->SEPA3Enabled(), tc.sepa3Enabled);
    EXPECT_EQ(options->PurposeAsMandateRefLength(), tc.purposeAsMandateRefLength);
    QStringList answers;
    // Each remembered answer becomes key=value in the order Items iterates. With no answers the
    // joined text is empty, matching an empty expectation.
    const auto& items = options->DoNotAskAgainList()->Items();
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        answers << it.key() + u'=' + QString::number(it.value());
    EXPECT_EQ(answers.join(u',').toStdString(), tc.answers);
}

// Builds one dictionary item by string-literal concatenation; #value turns the number into text.
// For example, ANSWER("OverwriteFile", 6) gives
// <Item><Key>OverwriteFile</Key><Value>6</Value></Item>.
#define ANSWER(key, value) "<Item><Key>" key "</Key><Value>" #value "</Value></Item>"
// Wraps the items in the remembered-answers element with the Type attribute the reader expects.
#define ANSWERS(items)                                                                             \
    "<DoNotAskAgainList Type=\"TSerializableStringIntDictionary\">" items "</DoNotAskAgainList>"

// In these cases, the switch follows the pinned day unless the file sets it. A char count of 0
// still replaces a length of 30, and only -1 leaves it. Each old flag becomes a remembered answer.
// An OverwriteFile answer already in the file beats the old flag. A value of 7 is dropped for
// OverwriteFile but kept for another key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRuleTest,
    ::testing::Values(
        TReadRuleCase{"FreshOnTheDayBeforeNewPainVersions", QDate(2016, 11, 19), "", false, 27, ""},
        TReadRuleCase{"FreshOnTheDayOfNewPainVersions", QDate(2016, 11, 20), "", true, 27, ""},
        TReadRuleCase{"SwitchSetInTheFileStays", QDate(2010, 1, 1),
                      "<SEPA3Enabled>True</SEPA3Enabled>", true, 27, ""},
        TReadRuleCase{"CharCountReplacesTheLength", QDate(2016, 11, 19),
                      "<PurpAsMandateRefCharCount>35</PurpAsMandateRefCharCount>", false, 35, ""},
        TReadRuleCase{"CharCountZeroCounts", QDate(2016, 11, 19),
                      "<PurpAsMandateRefCharCount>0</PurpAsMandateRefCharCount>"
                      "<PurposeAsMandateRefLength>30</PurposeAsMandateRefLength>",
                      false, 0, ""},
        TReadRuleCase{"NoCharCountKeepsTheLengthRead", QDate(2016, 11, 19),
                      "<PurpAsMandateRefCharCount>-1</PurpAsMandateRefCharCount>"
                      "<PurposeAsMandateRefLength>30</PurposeAsMandateRefLength>",
                      false, 30, ""},
        TReadRuleCase{"ExecutionDateFlagBecomesAbort", QDate(2016, 11, 19),
                      "<DontShowCorrectExecutionDateAgain>True</DontShowCorrectExecutionDateAgain>",
                      false, 27, "ExecutionDateAutoCorrection=4"},
        TReadRuleCase{"DTAOverwriteFlagBecomesAbort", QDate(2016, 11, 19),
                      "<DontShowOverwriteMessageAgainDTA>True</DontShowOverwriteMessageAgainDTA>",
                      false, 27, "OverwriteFile=4"},
        TReadRuleCase{"SuccessMessageOffBecomesNone", QDate(2016, 11, 19),
                      "<ShowHBCISuccessMessage>False</ShowHBCISuccessMessage>", false, 27,
                      "OnlineBankingSuccess=0"},
        TReadRuleCase{"AnswerGivenMeanwhileWins", QDate(2016, 11, 19),
                      "<DontShowOverwriteMessageAgain>True</DontShowOverwriteMessageAgain>" ANSWERS(
                          ANSWER("OverwriteFile", 6)),
                      false, 27, "OverwriteFile=6"},
        TReadRuleCase{"RememberedNoToOverwriteIsForgotten", QDate(2016, 11, 19),
                      ANSWERS(ANSWER("OverwriteFile", 7) ANSWER("AskDeleteBooking", 7)), false, 27,
                      "AskDeleteBooking=7"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Any later GetInstance call, not only the first read, drops a remembered drNo for OverwriteFile.
// A drYes stays.
TEST_F(GlobalOptionsTest, EveryRequestForgetsANoToOverwriting)
{
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    options->DoNotAskAgainList()->AddOrSetValue(QStringLiteral("OverwriteFile"), drNo);
    EXPECT_FALSE(TGlobalOptions::GetInstance()->DoNotAskAgainList()->ContainsKey(
        QStringLiteral("OverwriteFile")));

    options->DoNotAskAgainList()->AddOrSetValue(QStringLiteral("OverwriteFile"), drYes);
    EXPECT_TRUE(TGlobalOptions::GetInstance()->DoNotAskAgainList()->ContainsKey(
        QStringLiteral("OverwriteFile")));
}

// value is either an enumerator name as a string or an ordinal as an int. expected is the option's
// value afterwards. error is the start of the one message expected.
struct TEnumValueCase
{
    const char* name;
    const char* option;
    QVariant value;
    int expected;
    const char* error; // empty: accepted without a message
};

class EnumOptionTest : public GlobalOptionsTest,
                       public ::testing::WithParamInterface<TEnumValueCase>
{
};

TEST_P(EnumOptionTest, OptionsTakeOnlyTheValuesTheirTypeDefines)
{
    const TEnumValueCase& tc = GetParam();
    // Shared ownership lets the test keep reading the recorder while the dialog service holds it.
    auto dialogs = std::make_shared<TRecordingDialogs>();
    TDialog::SetService(dialogs);
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    const QString option = QString::fromLatin1(tc.option);
    // Setting by name goes through the same check as reading. A rejected value leaves the option
    // at its earlier value, here the default.
    options->SetProperty(option, tc.value);
    EXPECT_EQ(options->GetProperty(option).toInt(), tc.expected);
    if (*tc.error)
    {
        ASSERT_EQ(dialogs->fErrors.size(), 1);
        // Only a prefix is compared, so text after the line break does not matter; the full
        // message is printed on failure.
        EXPECT_TRUE(dialogs->fErrors.first().startsWith(QString::fromUtf8(tc.error)))
            << dialogs->fErrors.first().toStdString();
    }
    else
    {
        EXPECT_TRUE(dialogs->fErrors.isEmpty());
    }
}

// The cases accept a name or an ordinal the type defines, such as 1 giving bkBookingAndTemplate
// for the kind. They reject ordinal 3 for the kind, 4 for the type, and an unknown name. Each
// rejected value leaves the default in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumOptionTest,
    ::testing::Values(TEnumValueCase{"KindByName", "ImportAsTemplateType",
                                     QStringLiteral("bkTemplate"), bkTemplate, ""},
                      TEnumValueCase{"KindByOrdinal", "ImportWizardDefaultValueBookingKind", 1,
                                     bkBookingAndTemplate, ""},
                      TEnumValueCase{"KindBeyondItsValues", "ImportAsTemplateType", 3, bkBooking,
                                     "The value \"3\" is out of range.\r\n"},
                      TEnumValueCase{"TypeBeyondItsValues", "ImportWizardDefaultValueBookingType",
                                     4, btTransfer, "The value \"4\" is out of range.\r\n"},
                      TEnumValueCase{"UnknownTypeName", "ImportWizardDefaultValueBookingType",
                                     QStringLiteral("btCheque"), btTransfer,
                                     "The value \"btCheque\" is out of range.\r\n"},
                      TEnumValueCase{"TypeByName", "ImportWizardDefaultValueBookingType",
                                     QStringLiteral("btSalary"), btSalary, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Ordinal 2 in the file is read as bkTemplate. Ordinal 9 is not read at all, so the booking type
// keeps its default btTransfer.
TEST_F(GlobalOptionsTest, AnOrdinalTheTypeLacksIsNotReadFromTheFile)
{
    WriteOptionsFile(QStringLiteral("<ImportAsTemplateType>2</ImportAsTemplateType>"
                                    "<ImportWizardDefaultValueBookingType>9"
                                    "</ImportWizardDefaultValueBookingType>"));
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    EXPECT_EQ(options->ImportAsTemplateType(), bkTemplate);
    EXPECT_EQ(options->ImportWizardDefaultValueBookingType(), btTransfer);
}
} // namespace
