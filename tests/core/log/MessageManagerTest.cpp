/*
 * Tests the process-wide message manager, which passes each written message to every registered
 * handler in registration order, once per registration. A recording handler keeps each call. The
 * fixture clears the registry before and after each test because that registry is shared state.
 * The tests cover the level each write entry point uses, the exception texts built by the plain
 * and the common manager, a throwing handler, overrides from a worker thread posted to the main
 * thread, Qt messages routed into the log without reentry, and messages held back on a worker and
 * written later.
 */
#include "core/log/TCommonMessageManager.h"

#include "core/errors/Exceptions.h"
#include "core/log/IMessageHandler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace
{
// One Write call as the handler received it.
struct TRecord
{
    QString message;
    QString exceptionText;
    TMessageLevel level;
    QString category;
};

// Takes every message, so that the tests see exactly what the manager passes on.
class TRecorder : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return fCategories; }
    TMessageLevel GetMessageLevel() const override { return fLevel; }
    void SetCategories(const QStringList& pCategories) override { fCategories = pCategories; }
    void SetMessageLevel(TMessageLevel pMessageLevel) override { fLevel = pMessageLevel; }
    void Write(const QString& pMessage, const QString& pExceptionText, TMessageLevel pMessageLevel,
               const QString& pCategory) override
    {
        // With fThrow set, the call throws before recording. The failing-handler test uses this to
        // stop delivery part way through the handler list.
        if (fThrow)
            throw EQuorException(QStringLiteral("handler failed"));
        fRecords.push_back({pMessage, pExceptionText, pMessageLevel, pCategory});
    }

    std::vector<TRecord> fRecords;
    QStringList fCategories;
    // Starts silent, so the override tests can tell whether a change reached this handler.
    TMessageLevel fLevel = mlSilent;
    bool fThrow = false;
};

class MessageManagerTest : public ::testing::Test
{
protected:
    // Clearing first removes handlers left over from an earlier test, since the registry outlives
    // each test. TearDown clears again so that no recorder stays registered afterwards.
    void SetUp() override
    {
        TMessageManager::Clear();
        fRecorder = std::make_shared<TRecorder>();
    }
    void TearDown() override { TMessageManager::Clear(); }

    std::shared_ptr<TRecorder> fRecorder;
};

TEST_F(MessageManagerTest, WithoutHandlersWritingDoesNothing)
{
    // Writing while no handler is registered, whether a message or a standard exception, must not
    // throw and is not delivered later. Only the message written after registration arrives.
    TCommonMessageManager::WriteError(QStringLiteral("nobody listens"));
    TMessageManager::Write(std::runtime_error("x"));
    TMessageManager::Enregister(fRecorder);
    TCommonMessageManager::WriteDebug(QStringLiteral("now"));
    EXPECT_EQ(fRecorder->fRecords.size(), 1u);
}

TEST_F(MessageManagerTest, HandlerRegisteredTwiceHearsTwiceUntilDeregisteredOnce)
{
    // The same pointer registered twice keeps two entries. Each Deregister removes one, and a
    // Deregister with nothing left to remove is ignored.
    TMessageManager::Enregister(fRecorder);
    TMessageManager::Enregister(fRecorder);
    TCommonMessageManager::WriteInformation(QStringLiteral("a"));
    EXPECT_EQ(fRecorder->fRecords.size(), 2u);

    TMessageManager::Deregister(fRecorder);
    TCommonMessageManager::WriteInformation(QStringLiteral("b"));
    EXPECT_EQ(fRecorder->fRecords.size(), 3u);

    TMessageManager::Deregister(fRecorder);
    TMessageManager::Deregister(fRecorder);
    TCommonMessageManager::WriteInformation(QStringLiteral("c"));
    EXPECT_EQ(fRecorder->fRecords.size(), 3u);
}

TEST_F(MessageManagerTest, HandlersAreCalledInRegistrationOrder)
{
    QStringList order;
    // Appends its own name to the shared list, so the list order is the order in which the manager
    // called the handlers.
    struct TNamed : TRecorder
    {
        TNamed(QString pName, QStringList& pOrder) : fName(std::move(pName)), fOrder(pOrder) {}
        void Write(const QString&, const QString&, TMessageLevel, const QString&) override
        {
            fOrder << fName;
        }
        QString fName;
        QStringList& fOrder;
    };
    TMessageManager::Enregister(std::make_shared<TNamed>(QStringLiteral("first"), order));
    TMessageManager::Enregister(std::make_shared<TNamed>(QStringLiteral("second"), order));
    TCommonMessageManager::WriteDebug(QStringLiteral("x"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

struct LevelCase
{
    const char* name;
    std::function<void()> write;
    TMessageLevel level;
    // Defaults to "m". Cases that pass only an exception, or that fill a format, name the text
    // they expect here.
    const char* message = "m";
};

class WriteLevels : public MessageManagerTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(WriteLevels, EachEntryWritesAtItsLevel)
{
    TMessageManager::Enregister(fRecorder);
    GetParam().write();
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    EXPECT_EQ(fRecorder->fRecords[0].level, GetParam().level);
    EXPECT_EQ(fRecorder->fRecords[0].category, QStringLiteral("Cat"));
    EXPECT_EQ(fRecorder->fRecords[0].message, QString::fromUtf8(GetParam().message));
}

// One exception with the message "boom", returned by reference so every case uses the same object.
const EQuorException& Boom()
{
    static const EQuorException error(QStringLiteral("boom"));
    return error;
}

QString Cat()
{
    return QStringLiteral("Cat");
}

// Entries that take only an exception and no level write at debug, while WriteError with an
// exception writes at error. Without a message, the message becomes the exception's own. Format
// strings take printf-style specifiers filled from the braced list, and %% gives a single percent
// sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLevels,
    ::testing::Values(
        LevelCase{"Error", [] { TCommonMessageManager::WriteError("m", Cat()); }, mlError},
        LevelCase{"ErrorException", [] { TCommonMessageManager::WriteError(Boom(), Cat()); },
                  mlError, "boom"},
        LevelCase{"ErrorMessageException",
                  [] { TCommonMessageManager::WriteError("m", Boom(), Cat()); }, mlError},
        LevelCase{"Warning", [] { TCommonMessageManager::WriteWarning("m", Cat()); }, mlWarning},
        LevelCase{"Information", [] { TCommonMessageManager::WriteInformation("m", Cat()); },
                  mlInformation},
        LevelCase{"Detail", [] { TCommonMessageManager::WriteDetail("m", Cat()); }, mlDetail},
        LevelCase{"Debug", [] { TCommonMessageManager::WriteDebug("m", Cat()); }, mlDebug},
        LevelCase{"DebugException", [] { TCommonMessageManager::WriteDebug(Boom(), Cat()); },
                  mlDebug, "boom"},
        LevelCase{"PlainWrite", [] { TMessageManager::Write("m", mlDetail, Cat()); }, mlDetail},
        LevelCase{"PlainWriteSilent", [] { TMessageManager::Write("m", mlSilent, Cat()); },
                  mlSilent},
        LevelCase{"ExceptionWrite", [] { TMessageManager::Write(Boom(), Cat()); }, mlDebug, "boom"},
        LevelCase{"CommonExceptionWrite", [] { TCommonMessageManager::Write(Boom(), Cat()); },
                  mlDebug, "boom"},
        LevelCase{"ErrorParameters", [] { TCommonMessageManager::WriteError("m %d", {7}, Cat()); },
                  mlError, "m 7"},
        LevelCase{"ErrorParametersException",
                  [] { TCommonMessageManager::WriteError("m %s", {"x"}, Boom(), Cat()); }, mlError,
                  "m x"},
        LevelCase{"WarningParameters",
                  [] {
                      // The two %s specifiers are filled in order from the list, which gives a/b.
                      TCommonMessageManager::WriteWarning("%s/%s", {"a", "b"}, Cat());
                  },
                  mlWarning, "a/b"},
        LevelCase{"InformationParameters",
                  [] { TCommonMessageManager::WriteInformation("%d%%", {50}, Cat()); },
                  mlInformation, "50%"},
        LevelCase{"DetailParameters",
                  [] { TCommonMessageManager::WriteDetail("m %s", {QString("y")}, Cat()); },
                  mlDetail, "m y"},
        LevelCase{"DebugParameters", [] { TCommonMessageManager::WriteDebug("m %d", {7}, Cat()); },
                  mlDebug, "m 7"},
        LevelCase{"DebugParametersException",
                  [] { TCommonMessageManager::WriteDebug("m %d", {7}, Boom(), Cat()); }, mlDebug,
                  "m 7"},
        LevelCase{"PlainWriteParameters",
                  [] { TMessageManager::Write("m %d", {7}, mlDetail, Cat()); }, mlDetail, "m 7"},
        LevelCase{"ExceptionWriteParameters",
                  [] { TMessageManager::Write("m %d", {7}, Boom(), Cat()); }, mlDebug, "m 7"},
        LevelCase{"CommonExceptionWriteParameters",
                  [] { TCommonMessageManager::Write("m %d", {7}, Boom(), Cat()); }, mlDebug,
                  "m 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// WriteDebug and the plain Write fall back to the exception's message when the message is empty.
// The common Write keeps the empty message and carries the exception only in its exception text.
TEST_F(MessageManagerTest, EmptyMessageWithExceptionTakesItsMessageExceptInCommonWrite)
{
    TMessageManager::Enregister(fRecorder);
    TCommonMessageManager::WriteDebug(QString(), Boom());
    TMessageManager::Write(QString(), Boom());
    TCommonMessageManager::Write(QString(), Boom());
    ASSERT_EQ(fRecorder->fRecords.size(), 3u);
    EXPECT_EQ(fRecorder->fRecords[0].message, QStringLiteral("boom"));
    EXPECT_EQ(fRecorder->fRecords[1].message, QStringLiteral("boom"));
    EXPECT_EQ(fRecorder->fRecords[2].message, QString());
    EXPECT_FALSE(fRecorder->fRecords[2].exceptionText.isEmpty());
}

// The plain manager's text is the class name, a colon and the message. The common manager's text
// starts with the same words followed by a blank and CR LF, and more may follow, so only that
// start is compared.
TEST_F(MessageManagerTest, ExceptionTextsOfBothManagers)
{
    TMessageManager::Enregister(fRecorder);
    TMessageManager::Write(Boom());
    TCommonMessageManager::WriteError(Boom());
    TMessageManager::Write("%d", {1}, Boom());
    TCommonMessageManager::Write("%d", {1}, Boom());
    TCommonMessageManager::WriteError("%d", {1}, Boom());
    ASSERT_EQ(fRecorder->fRecords.size(), 5u);
    for (const size_t plain : {0u, 2u})
        EXPECT_EQ(fRecorder->fRecords[plain].exceptionText, QStringLiteral("EQuorException: boom"));
    for (const size_t common : {1u, 3u, 4u})
        EXPECT_TRUE(fRecorder->fRecords[common].exceptionText.startsWith(
            QStringLiteral("EQuorException: boom \r\n")))
            << fRecorder->fRecords[common].exceptionText.toStdString();
}

TEST_F(MessageManagerTest, ComponentErrorCodeIsAppendedInSignedDecimal)
{
    TMessageManager::Enregister(fRecorder);
    // The code is given as 0x80004005 and prints as a signed 32-bit value: 2147500037 minus 2^32
    // is -2147467259.
    TMessageManager::Write(EOleSysError(QStringLiteral("Unspecified error"), qint32(0x80004005)));
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    EXPECT_EQ(fRecorder->fRecords[0].exceptionText,
              QStringLiteral("EOleSysError: Unspecified error Error Code: -2147467259"));
}

TEST_F(MessageManagerTest, ComponentExceptionWithoutRecordHasNoExceptionText)
{
    TMessageManager::Enregister(fRecorder);
    // Built from a message and -1, this exception arrives with its message at error level and with
    // an empty exception text.
    TCommonMessageManager::WriteError(EOleException(QStringLiteral("bank says no"), -1));
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    EXPECT_EQ(fRecorder->fRecords[0].message, QStringLiteral("bank says no"));
    EXPECT_EQ(fRecorder->fRecords[0].exceptionText, QString());
    EXPECT_EQ(fRecorder->fRecords[0].level, mlError);
}

TEST_F(MessageManagerTest, ForeignExceptionsAreNamedToo)
{
    TMessageManager::Enregister(fRecorder);
    TMessageManager::Write(std::runtime_error("disk gone"));
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    // Standard exceptions are named by their class name without a namespace: std::runtime_error
    // appears as runtime_error.
    EXPECT_EQ(fRecorder->fRecords[0].exceptionText, QStringLiteral("runtime_error: disk gone"));
    EXPECT_EQ(TMessageManager::FormatException(nullptr), QString());
}

TEST_F(MessageManagerTest, HandlerExceptionReachesWriterAndReleasesTheLock)
{
    // The throwing handler is registered first, so its exception stops delivery before the
    // recorder is called.
    auto failing = std::make_shared<TRecorder>();
    failing->fThrow = true;
    TMessageManager::Enregister(failing);
    TMessageManager::Enregister(fRecorder);
    EXPECT_THROW(TCommonMessageManager::WriteError(QStringLiteral("x")), EQuorException);
    EXPECT_TRUE(fRecorder->fRecords.empty());

    TMessageManager::Deregister(failing);
    // Another thread can only write when the lock was left behind the exception.
    std::async(std::launch::async, [] {
        TCommonMessageManager::WriteError(QStringLiteral("y"));
    }).get();
    // Only the worker's message arrives. This shows that the failing handler is gone and the
    // recorder is still registered.
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    EXPECT_EQ(fRecorder->fRecords[0].message, QStringLiteral("y"));
}

TEST_F(MessageManagerTest, OverwriteOnMainThreadIsImmediate)
{
    auto other = std::make_shared<TRecorder>();
    TMessageManager::Enregister(fRecorder);
    TMessageManager::Enregister(other);
    // Called on the main thread, both overrides reach every registered handler before they return.
    TMessageManager::OverwriteMessageLevel(mlDetail);
    TMessageManager::OverwriteCategories({QStringLiteral("Upgrade")});
    for (const auto& handler : {fRecorder, other})
    {
        EXPECT_EQ(handler->fLevel, mlDetail);
        EXPECT_EQ(handler->fCategories, QStringList{QStringLiteral("Upgrade")});
    }
}

TEST_F(MessageManagerTest, OverwriteFromWorkerWaitsForTheMainThread)
{
    TMessageManager::Enregister(fRecorder);
    {
        // The list dies with the worker; the queued change must not depend on it.
        std::thread worker([] {
            const QStringList categories{QStringLiteral("Import")};
            TMessageManager::OverwriteMessageLevel(mlWarning);
            TMessageManager::OverwriteCategories(categories);
        });
        worker.join();
    }
    // After the worker has ended, the handler still has its silent starting values, because the
    // change waits as a posted event for the main thread.
    EXPECT_EQ(fRecorder->fLevel, mlSilent);
    EXPECT_TRUE(fRecorder->fCategories.isEmpty());

    // Delivering the posted events here, on the main thread, applies both queued changes.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fRecorder->fLevel, mlWarning);
    EXPECT_EQ(fRecorder->fCategories, QStringList{QStringLiteral("Import")});
}

TEST_F(MessageManagerTest, QtWarningsArriveInTheLog)
{
    TMessageManager::Enregister(fRecorder);
    // From here on, Qt's message output goes into the log. The default Qt handler is reinstalled
    // right after the warning so that later tests are not routed.
    TMessageManager::RouteQtMessages();
    qWarning("QFile::open: something odd");
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(fRecorder->fRecords.size(), 1u);
    EXPECT_EQ(fRecorder->fRecords[0].message, QStringLiteral("QFile::open: something odd"));
    // A qWarning arrives at warning level under the category Qt, with its text as the message.
    EXPECT_EQ(fRecorder->fRecords[0].level, mlWarning);
    EXPECT_EQ(fRecorder->fRecords[0].category, QStringLiteral("Qt"));
}

TEST_F(MessageManagerTest, QtWarningInsideAHandlerDoesNotReenterTheLog)
{
    struct TWarningHandler : TRecorder
    {
        void Write(const QString& pMessage, const QString& pExceptionText, TMessageLevel pLevel,
                   const QString& pCategory) override
        {
            TRecorder::Write(pMessage, pExceptionText, pLevel, pCategory);
            // A Qt warning raised while the manager is delivering must not come back into the
            // handlers. Otherwise each delivery would raise another warning and recurse.
            qWarning("warning from inside a handler");
        }
    };
    auto handler = std::make_shared<TWarningHandler>();
    TMessageManager::Enregister(handler);
    TMessageManager::RouteQtMessages();
    TCommonMessageManager::WriteError(QStringLiteral("outer"));
    qInstallMessageHandler(nullptr);
    // Only the outer message is recorded; the nested warning is not delivered.
    ASSERT_EQ(handler->fRecords.size(), 1u);
    EXPECT_EQ(handler->fRecords[0].message, QStringLiteral("outer"));
}
} // namespace

// A TCapture on a worker keeps that thread's messages away from the handlers and collects them. A
// nested capture takes the messages written while it lives, and they are lost with it.
// WriteCaptured later delivers the held messages in their order, with their level and category.
TEST_F(MessageManagerTest, MessagesHeldBackOnAWorkerAreWrittenLaterInTheirOrder)
{
    TMessageManager::Enregister(fRecorder);
    std::vector<TMessageManager::TCapturedMessage> held;
    std::thread worker([&held] {
        TMessageManager::TCapture capture;
        TCommonMessageManager::WriteDebug(QStringLiteral("first"));
        {
            TMessageManager::TCapture inner;
            TCommonMessageManager::WriteDebug(QStringLiteral("dropped with the inner capture"));
        }
        TCommonMessageManager::WriteWarning(QStringLiteral("second"), QStringLiteral("Export"));
        // Copied before the capture ends, since Messages is a member that goes with the object at
        // the end of the lambda.
        held = capture.Messages;
    });
    worker.join();
    EXPECT_TRUE(fRecorder->fRecords.empty());
    // Written directly, ahead of the replay, to show that held messages arrive only when
    // WriteCaptured is called.
    TCommonMessageManager::WriteDebug(QStringLiteral("before"));
    TMessageManager::WriteCaptured(held);
    ASSERT_EQ(fRecorder->fRecords.size(), 3u);
    EXPECT_EQ(fRecorder->fRecords[0].message, QStringLiteral("before"));
    EXPECT_EQ(fRecorder->fRecords[1].message, QStringLiteral("first"));
    EXPECT_EQ(fRecorder->fRecords[2].message, QStringLiteral("second"));
    EXPECT_EQ(fRecorder->fRecords[2].level, mlWarning);
    EXPECT_EQ(fRecorder->fRecords[2].category, QStringLiteral("Export"));
}
