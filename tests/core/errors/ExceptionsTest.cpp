/*
 * Pins the exact messages and type relations of the exception classes. Table tests cover
 * invalid-argument and required-file messages. Plain tests cover the nil-argument type, OS errors
 * with a path, chaining of the exception being handled, ExtractLines, the internet error's shared
 * last response, and enum-based messages.
 */
#include "core/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace
{
// One row of the invalid-argument table; an empty value and an empty error select different
// message forms.
struct ArgumentCase
{
    const char* name;
    const char* parameter;
    const char* value;
    const char* error;
    const char* message;
};

class InvalidArgumentMessage : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(InvalidArgumentMessage, WordForWord)
{
    const ArgumentCase& tc = GetParam();
    const EInvalidArgumentValue e(QString::fromUtf8(tc.parameter), QString::fromUtf8(tc.value),
                                  QString::fromUtf8(tc.error));
    EXPECT_EQ(e.Message().toStdString(), tc.message);
}

// Both parts empty gives the "must not be empty" form. Otherwise the value is quoted, even when
// empty, and a non-empty error follows after five blanks in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidArgumentMessage,
    ::testing::Values(
        ArgumentCase{"EmptyBoth", "pPath", "", "", "The parameter pPath must not be empty."},
        ArgumentCase{"ValueOnly", "pPath", "x:y", "", "The parameter pPath was invalid: \"x:y\""},
        ArgumentCase{"ValueAndError", "pPath", "x", "too short",
                     "The parameter pPath was invalid: \"x\"     (too short)"},
        ArgumentCase{"EmptyValueWithError", "pPath", "", "missing",
                     "The parameter pPath was invalid: \"\"     (missing)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The nil-argument exception is caught through its EInvalidArgumentValue base and is also an
// EQuorException. Its message quotes the parameter name, unlike the invalid-value form.
TEST(Exceptions, ArgumentNilIsCaughtByItsBases)
{
    try
    {
        throw EArgumentNilException(QStringLiteral("pList"));
    }
    catch (const EInvalidArgumentValue& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("The parameter \"pList\" was not assigned."));
        EXPECT_NE(dynamic_cast<const EQuorException*>(&e), nullptr);
    }
}

// " Path: " and the path are appended only for a non-empty path, and both objects keep the code.
TEST(Exceptions, OSErrorWithAndWithoutPath)
{
    const EOSError plain = EOSError::CreateWithPath(2, QString());
    const EOSError withPath = EOSError::CreateWithPath(2, QStringLiteral("/tmp/x"));
    EXPECT_EQ(plain.Message(), SysErrorMessage(2));
    EXPECT_EQ(withPath.Message(), SysErrorMessage(2) + QStringLiteral(" Path: /tmp/x"));
    EXPECT_EQ(plain.ErrorCode(), 2u);
    EXPECT_EQ(withPath.ErrorCode(), 2u);
}

struct RequiredFileCase
{
    const char* name;
    const char* fileName;
    const char* message; // the caller's template; empty for the program's own
    const char* expected;
};

class RequiredFileMessage : public ::testing::TestWithParam<RequiredFileCase>
{
};

// The exception formats the template with the file name as the %s argument.
TEST_P(RequiredFileMessage, TemplateFormattedWithTheFileName)
{
    const RequiredFileCase& tc = GetParam();
    const EQUORRequiredFileNotFoundException e(QString::fromUtf8(tc.fileName),
                                               QString::fromUtf8(tc.message));
    EXPECT_EQ(e.Message().toStdString(), tc.expected);
}

// An empty template falls back to "File not found: %s", and text without a placeholder comes back
// unchanged. Backslash escapes for r, n and t ignore case. In "\\t" the first backslash stays and
// the following "\t" becomes a tab. "%%" formats to a single percent sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredFileMessage,
    ::testing::Values(RequiredFileCase{"OwnTemplate", "schema.spa", "",
                                       "File not found: schema.spa"},
                      RequiredFileCase{"TemplateWithoutPlaceholder", "a", "gone", "gone"},
                      RequiredFileCase{"TabBeforeBackslashPair", "a", "\\\\t%s", "\\\ta"},
                      RequiredFileCase{"EscapesIgnoreCase", "a", "%s\\R\\N\\T!", "a\r\n\t!"},
                      RequiredFileCase{"PercentSignsAreFormatted", "b.dll", "100%% missing: %s",
                                       "100% missing: b.dll"}),
    [](const auto& info) { return std::string(info.param.name); });

// An EQuorException created while another is being handled records the handled one's message as
// its inner message.
TEST(Exceptions, ChainsTheExceptionBeingHandled)
{
    try
    {
        try
        {
            throw EQuorException(QStringLiteral("inner"));
        }
        catch (const EQuorException&)
        {
            throw EQuorException(QStringLiteral("outer"));
        }
    }
    catch (const EQuorException& e)
    {
        EXPECT_EQ(e.InnerMessage(), QStringLiteral("inner"));
    }
}

// Lines split on "\n", "\r\n" and a lone "\r", and the start index counts from 0. Each returned
// line ends in "\r\n". A start past the last line gives empty text, and a count past the end is
// cut short, e.g. start 3 with count 10 yields only l3 and l4.
TEST(Exceptions, ExtractLines)
{
    const QString text = QStringLiteral("l0\nl1\r\nl2\rl3\nl4");
    EXPECT_EQ(ExtractLines(text, 3, 10), QStringLiteral("l3\r\nl4\r\n"));
    EXPECT_EQ(ExtractLines(text, 7, 1), QString());
    EXPECT_EQ(ExtractLines(text, 1, 2), QStringLiteral("l1\r\nl2\r\n"));
    EXPECT_EQ(ExtractLines(text, 4, -1), QStringLiteral("l4\r\n"));
}

// SetLastResponse stores shared state that a default-constructed exception reads. With empty text
// the message falls back to one naming the code. Otherwise the text is trimmed of surrounding
// blanks and the line break.
TEST(Exceptions, InternetErrorWithoutAnyText)
{
    EInternetException::SetLastResponse(12002, QString());
    EXPECT_EQ(EInternetException().Message(),
              QStringLiteral("No error message for error code 12002"));
    EInternetException::SetLastResponse(0, QStringLiteral("  550 denied \r\n"));
    EXPECT_EQ(EInternetException().Message(), QStringLiteral("550 denied"));
}

// An enum with no Qt meta-object data, so the message falls back to the type's compiler-given name
// and the numeric value.
enum class TPlain
{
    First
};

TEST(Exceptions, UnknownEnumNamesTypeAndValue)
{
    // Qt::DayOfWeek carries Qt enum metadata, so the message shows its type name and key.
    EXPECT_EQ(EUnknownEnumException::Create(Qt::Wednesday).Message(),
              QStringLiteral("Unexpected flag found for enum type DayOfWeek: Wednesday"));
    // A value outside the type has no name: the lookup fails with its own argument error.
    EXPECT_THROW(EUnknownEnumException::Create(static_cast<Qt::DayOfWeek>(42)),
                 EInvalidArgumentValue);

    EXPECT_EQ(
        EUnknownEnumException::Create(TPlain::First).Message(),
        QStringLiteral("Unexpected flag found for enum type (anonymous namespace)::TPlain: 0"));
    // The not-implemented message keeps its "\r\n" even with nothing after it.
    EXPECT_EQ(ENotImplemented().Message(), QStringLiteral("Not implemented:\r\n"));
}
} // namespace
