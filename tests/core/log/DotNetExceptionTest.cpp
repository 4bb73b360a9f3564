/*
 * Tests the record built from the exception text of a component and how that record is raised
 * again as a native exception. The first line of the text gives a dotted type name and, after a
 * colon, a message; the record keeps the last segment of the type, the message, the whole text as
 * its call stack, the source library and a call stack of its own. A parameterised suite checks
 * which exception class each type name raises. A last test covers the per-thread table of records
 * that DoSafeCall and FormatException consult when a component call fails.
 */
#include "core/log/TDotNetException.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TCommonMessageManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds component text in the form the record parses: a namespace-qualified type, a colon and a
// message, then one stack line, each line ending in CRLF.
QString ComponentText(const QString& pType)
{
    return QStringLiteral("System.IO.%1: The file 'a.xml' was not found.\r\n"
                          "   at Bank.Reader.Open(String path)\r\n")
        .arg(pType);
}

TEST(DotNetException, RecordFromComponentText)
{
    const TDotNetException record(ComponentText(QStringLiteral("FileNotFoundException")),
                                  QStringLiteral("Bank.dll"), QStringLiteral("https://help"));
    EXPECT_EQ(record.FType, QStringLiteral("FileNotFoundException"));
    EXPECT_EQ(record.FMessage, QStringLiteral("The file 'a.xml' was not found."));
    EXPECT_EQ(record.FCallStack, ComponentText(QStringLiteral("FileNotFoundException")));
    EXPECT_EQ(record.FSourceDLL, QStringLiteral("Bank.dll"));
    EXPECT_FALSE(record.FDelphiCallStack.isEmpty());
    // ToString puts the short type and the message first, followed by the original text starting
    // at 'System.IO.'.
    EXPECT_TRUE(record.ToString().startsWith(
        QStringLiteral("FileNotFoundException : The file 'a.xml' was not found.\r\nSystem.IO.")));
}

TEST(DotNetException, TextWithoutTypeLeavesTypeEmpty)
{
    // The colon sits on the second line only, so no type is found; type and message stay empty,
    // and raising the record still throws EDotNetException.
    const TDotNetException record(QStringLiteral("no type here\r\nsecond: line\r\n"), {}, {});
    EXPECT_TRUE(record.FType.isEmpty());
    EXPECT_TRUE(record.FMessage.isEmpty());
    EXPECT_THROW(record.RaiseDotNetException(), EDotNetException);
}

// One mapping case: a test name, the component's type text, and a predicate that checks the class
// of the exception raised.
struct MappingCase
{
    const char* name;
    const char* type;
    std::function<bool(const std::exception&)> isExpected;
};

class DotNetMapping : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(DotNetMapping, RaisesTheMatchingClassWithTheRecordText)
{
    const TDotNetException record(ComponentText(QString::fromUtf8(GetParam().type)), {}, {});
    try
    {
        record.RaiseDotNetException();
        FAIL() << "nothing raised";
    }
    catch (const Exception& e)
    {
        EXPECT_TRUE(GetParam().isExpected(e)) << e.ClassName().toStdString();
        // Mapped classes carry the record's ToString as their message; EDotNetException is left
        // out of that check.
        if (!dynamic_cast<const EDotNetException*>(&e))
        {
            EXPECT_EQ(e.Message(), record.ToString());
        }
    }
}

template <typename T> bool Is(const std::exception& pException)
{
    return dynamic_cast<const T*>(&pException) != nullptr;
}

// Any type name with no mapping, such as TimeoutException here, falls back to EDotNetException.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotNetMapping,
    ::testing::Values(
        MappingCase{"UnauthorizedInLowerCase", "unauthorizedaccessexception",
                    [](const std::exception& e) {
                        // The lower-case name still maps, in this case to EOSError with error code
                        // 5.
                        const auto* os = dynamic_cast<const EOSError*>(&e);
                        return os && os->ErrorCode() == 5;
                    }},
        MappingCase{"Argument", "ArgumentException", Is<EArgumentException>},
        MappingCase{"ArgumentOutOfRange", "ArgumentOutOfRangeException",
                    Is<EArgumentOutOfRangeException>},
        MappingCase{"FileNotFound", "FileNotFoundException", Is<EFileNotFoundException>},
        MappingCase{"DirectoryNotFound", "DirectoryNotFoundException",
                    Is<EDirectoryNotFoundException>},
        MappingCase{"NullReference", "NullReferenceException", Is<EAccessViolation>},
        MappingCase{"InvalidCast", "InvalidCastException", Is<EInvalidCast>},
        MappingCase{"InvalidOperation", "InvalidOperationException", Is<EInvalidOpException>},
        MappingCase{"Other", "TimeoutException", Is<EDotNetException>}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotNetException, TableOfTheCallingThread)
{
    TDotNetException found{QStringLiteral("x"), {}, {}};
    // Nothing is filed yet for this thread: the lookup fails and clears the call stack taken from
    // the text 'x', while FDelphiCallStack stays filled.
    EXPECT_FALSE(TDotNetException::GetLastException(found, false));
    EXPECT_TRUE(found.FCallStack.isEmpty());
    EXPECT_FALSE(found.FDelphiCallStack.isEmpty());

    const TDotNetException record(ComponentText(QStringLiteral("ArgumentException")), {}, {});
    // Records are keyed by thread, so one filed under another key is not found.
    TDotNetException::AddException(record, TDotNetException::CurrentThreadKey() + 1);
    EXPECT_FALSE(TDotNetException::GetLastException(found, false));

    TDotNetException::AddException(record, TDotNetException::CurrentThreadKey());
    const EOleException componentError(QStringLiteral("component failed"), -2146233088);
    // With a record filed for this thread, formatting the component error yields the record's text
    // instead of the error's own message.
    EXPECT_EQ(TCommonMessageManager::FormatException(&componentError), record.ToString());
    // DoSafeCall turns the failure into the class mapped from the record, here EArgumentException.
    EXPECT_THROW(TDotNetException::DoSafeCall([&] { throw componentError; }), EArgumentException);
    // Passing true removes the record once it has been read, so the next lookup fails and
    // DoSafeCall lets the original EOleException through.
    EXPECT_TRUE(TDotNetException::GetLastException(found, true));
    EXPECT_EQ(found.FType, QStringLiteral("ArgumentException"));
    EXPECT_FALSE(TDotNetException::GetLastException(found, false));
    EXPECT_THROW(TDotNetException::DoSafeCall([&] { throw componentError; }), EOleException);
}
} // namespace
