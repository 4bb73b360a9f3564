/*
 * Checks the level and category filter of the string message handler and the layout of its log
 * lines, through a subclass that keeps each message the filter lets through. The filter cases set
 * a handler level and category list, write one message and count what reaches WriteMessage. The
 * layout cases call the static FormatLine with a fixed moment and a chosen time separator and
 * compare the whole line. Separate tests pin the settings of a new handler, show that
 * SetCategories keeps its own list, and show that the member FormatLine fills the handler's own
 * template with today's date.
 */
#include "core/log/TAbstractStringMessageHandler.h"
#include "core/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace
{
// Records what the filter lets through.
class TRecordingHandler : public TAbstractStringMessageHandler
{
public:
    QStringList fAccepted;

protected:
    // Only messages that pass the filter inside Write arrive here, so the size of fAccepted counts
    // acceptance. The exception text, level and category are dropped because the tests need only
    // that count.
    void WriteMessage(const QString& pMessage, const QString&, TMessageLevel,
                      const QString&) override
    {
        fAccepted << pMessage;
    }
};

// One filter scenario: the handler's level and categories on one side, the message's level and
// category on the other, and whether exactly one message should arrive.
struct FilterCase
{
    const char* name;
    TMessageLevel handlerLevel;
    QStringList categories;
    TMessageLevel messageLevel;
    const char* category;
    bool accepted;
};

class HandlerFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(HandlerFilter, AcceptsByLevelAndCategory)
{
    const FilterCase& tc = GetParam();
    TRecordingHandler handler;
    handler.SetMessageLevel(tc.handlerLevel);
    handler.SetCategories(tc.categories);
    handler.Write(QStringLiteral("m"), QString(), tc.messageLevel, QString::fromUtf8(tc.category));
    EXPECT_EQ(handler.fAccepted.size(), tc.accepted ? 1 : 0);
}

// A one-entry category list. The cases using it show that the match ignores case but needs the
// whole name, and that a message with an empty category never matches a non-empty list.
const QStringList cCardReader{QStringLiteral("ECCardReader")};

// A silent handler takes nothing, not even a silent message. Any other handler takes messages up
// to its own level, so a Detail handler takes Error and Detail but not Debug. An empty category
// list takes every category, and a matching category does not let through a message above the
// handler's level.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerFilter,
    ::testing::Values(
        FilterCase{"DetailTakesError", mlDetail, {}, mlError, "", true},
        FilterCase{"DetailTakesDetail", mlDetail, {}, mlDetail, "", true},
        FilterCase{"DetailIgnoresDebug", mlDetail, {}, mlDebug, "", false},
        FilterCase{"SilentIgnoresError", mlSilent, {}, mlError, "", false},
        FilterCase{"SilentIgnoresSilent", mlSilent, {}, mlSilent, "", false},
        FilterCase{"ErrorTakesSilentMessage", mlError, {}, mlSilent, "", true},
        FilterCase{"EmptyListTakesAnyCategory", mlDebug, {}, mlError, "Whatever", true},
        FilterCase{"CategoryOtherCase", mlDebug, cCardReader, mlError, "eccardreader", true},
        FilterCase{"OtherCategory", mlDebug, cCardReader, mlError, "Database", false},
        FilterCase{"NoCategory", mlDebug, cCardReader, mlError, "", false},
        FilterCase{"PrefixIsNotEnough", mlDebug, cCardReader, mlError, "ECCard", false},
        FilterCase{"LevelBeforeCategory", mlWarning, cCardReader, mlDebug, "ECCardReader", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandlerSettings, NewHandlerIsSilentWithDefaultTemplate)
{
    TRecordingHandler handler;
    // A new handler writes nothing until its level is raised, filters on no category, and starts
    // with the default template that FormatLine fills.
    EXPECT_EQ(handler.GetMessageLevel(), mlSilent);
    EXPECT_TRUE(handler.GetCategories().isEmpty());
    EXPECT_EQ(handler.GetMessageFormat(),
              QStringLiteral("%DATE%T%TIME% -- %MESSAGELEVEL% [%CATEGORY%] %MESSAGE%"));
}

TEST(HandlerSettings, SetCategoriesKeepsItsOwnCopy)
{
    TRecordingHandler handler;
    QStringList categories{QStringLiteral("A")};
    handler.SetCategories(categories);
    // Growing the caller's list after the call must leave the handler's list unchanged.
    categories << QStringLiteral("B");
    EXPECT_EQ(handler.GetCategories(), QStringList{QStringLiteral("A")});
}

// One layout scenario. timeSeparator defaults to ':' so that only the separator case has to name
// it.
struct LineCase
{
    const char* name;
    const char* format; // nullptr: the default template
    const char* message;
    const char* exceptionText;
    const char* category;
    TMessageLevel level;
    const char* expected;
    char timeSeparator = ':';
};

class FormatLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(FormatLineTest, Layout)
{
    const LineCase& tc = GetParam();
    // A copy of the global format settings with the chosen separator is handed to the guard for
    // the rest of the body. The last case shows that FormatLine takes its time separator from
    // these settings.
    TFormatSettings settings = *FormatSettings();
    settings.TimeSeparator = QChar::fromLatin1(tc.timeSeparator);
    const TFormatSettingsGuard guard(settings);
    // A single-digit month, day, hour, minute and second show the zero padding: 7 March at 9:05:03
    // prints as 2024-03-07T09:05:03.
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 3));
    const QString format = tc.format ? QString::fromUtf8(tc.format)
                                     : TAbstractStringMessageHandler::DefaultMessageFormat();
    // Placeholders are filled only in the template, case-sensitively, and at every occurrence. The
    // category case shows the order: %DATE% is filled before %CATEGORY% and %MESSAGE% comes last.
    // So a %MESSAGE% inside the category is expanded, while a %DATE% there or any placeholder
    // inside the message stays as written.
    const QString line = TAbstractStringMessageHandler::FormatLine(
        format, at, QString::fromUtf8(tc.message), QString::fromUtf8(tc.exceptionText),
        QString::fromUtf8(tc.category), tc.level);
    EXPECT_EQ(line.toStdString(), tc.expected);
}

// The default template gives each level a four-letter code. Message and exception text are joined
// by one blank. An empty message leaves the exception text alone, and both empty give an empty
// line instead of the template.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatLineTest,
    ::testing::Values(
        LineCase{"Silent", nullptr, "m", "", "C", mlSilent, "2024-03-07T09:05:03 -- SLNT [C] m"},
        LineCase{"Error", nullptr, "m", "", "C", mlError, "2024-03-07T09:05:03 -- ERRR [C] m"},
        LineCase{"Warning", nullptr, "m", "", "C", mlWarning, "2024-03-07T09:05:03 -- WARN [C] m"},
        LineCase{"Information", nullptr, "m", "", "C", mlInformation,
                 "2024-03-07T09:05:03 -- INFO [C] m"},
        LineCase{"Detail", nullptr, "m", "", "C", mlDetail, "2024-03-07T09:05:03 -- DTAL [C] m"},
        LineCase{"Debug", nullptr, "m", "", "C", mlDebug, "2024-03-07T09:05:03 -- DBUG [C] m"},
        LineCase{"EmptyCategory", nullptr, "TStorageDB.Post: done", "", "", mlInformation,
                 "2024-03-07T09:05:03 -- INFO [] TStorageDB.Post: done"},
        LineCase{"ExceptionTextAfterBlank", nullptr, "failed", "EOSError: denied", "IO", mlError,
                 "2024-03-07T09:05:03 -- ERRR [IO] failed EOSError: denied"},
        LineCase{"EmptyMessageGivesExceptionTextAlone", nullptr, "", "EOSError: denied", "IO",
                 mlError, "EOSError: denied"},
        LineCase{"BothEmptyGiveEmptyLine", nullptr, "", "", "IO", mlError, ""},
        LineCase{"TemplateWithoutPlaceholders", "fixed", "m", "", "C", mlError, "fixed"},
        LineCase{"TemplateWithoutPlaceholdersAndException", "fixed", "m", "E: x", "C", mlError,
                 "fixed E: x"},
        LineCase{"PlaceholderInMessageStays", nullptr, "%DATE% %CATEGORY% %MESSAGE%", "", "C",
                 mlDebug, "2024-03-07T09:05:03 -- DBUG [C] %DATE% %CATEGORY% %MESSAGE%"},
        LineCase{"MessagePlaceholderInCategoryFilled", nullptr, "m", "", "%MESSAGE%/%DATE%",
                 mlDebug, "2024-03-07T09:05:03 -- DBUG [m/%DATE%] m"},
        LineCase{"MultiLineMessageKept", nullptr, "one\r\ntwo", "", "C", mlDebug,
                 "2024-03-07T09:05:03 -- DBUG [C] one\r\ntwo"},
        LineCase{"PlaceholdersAreCaseSensitive", "%date% %MESSAGELEVEL%", "m", "", "C", mlError,
                 "%date% ERRR"},
        LineCase{"RepeatedPlaceholders", "%MESSAGE%|%MESSAGE%", "m", "", "C", mlError, "m|m"},
        LineCase{"TimeTakesTheSettingsSeparator", nullptr, "m", "", "C", mlError,
                 "2024-03-07T09.05.03 -- ERRR [C] m", '.'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatLineNow, MemberUsesTheHandlersTemplateAndClock)
{
    TRecordingHandler handler;
    handler.SetMessageFormat(QStringLiteral("%DATE%|%MESSAGE%"));
    // The date is read before and after the call, so the check also passes when midnight falls in
    // between and the line carries either date.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    // This overload takes no moment. It fills the handler's own template with the current clock.
    const QString line = handler.FormatLine(QStringLiteral("m"), QString(), QString(), mlError);
    const QString after = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(line == before + QStringLiteral("|m") || line == after + QStringLiteral("|m"))
        << line.toStdString();
}
} // namespace
