// Other programs' windows, on an X server of the test's own: Xvfb reachable only through an
// abstract socket, so nothing is written outside the test's folders and no real desktop sees
// the windows. The test's own X connection plays the other program.
#include "core/utils/TSystem.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
class OtherProgramsWindows : public ::testing::Test
{
protected:
    // Skips rather than fails when Xvfb is missing. TMPDIR points the server at the fixture's
    // temporary folder, -nolisten tcp and unix leave only the abstract socket, and -nolock stops
    // it creating a lock file.
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(fTemp.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), fTemp.path());
        fServer.setProcessEnvironment(environment);
        // -displayfd 1 makes Xvfb pick a free display number and write it, followed by a newline,
        // to its standard output.
        fServer.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-nolisten"), QStringLiteral("unix"),
                             QStringLiteral("-nolock"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("320x240x24")});
        QElapsedTimer timer;
        timer.start();
        QByteArray number;
        // Reads until the newline arrives, cHangLimitMs passes or the server exits; a dead or
        // silent server fails the assert below.
        while (!number.endsWith('\n') && timer.elapsed() < cHangLimitMs &&
               fServer.state() != QProcess::NotRunning)
        {
            fServer.waitForReadyRead(100);
            number += fServer.readAllStandardOutput();
        }
        ASSERT_TRUE(number.endsWith('\n')) << "Xvfb did not start";
        // DISPLAY becomes ":" plus that number, so xcb_connect with a null name, and the code
        // under test, reach this server.
        fDisplay = std::make_unique<TEnvironmentVariable>(
            "DISPLAY", QByteArray(':' + number.trimmed()).constData());
        fConnection = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(fConnection));
        // The root of the first screen parents every test window.
        fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
    }
    // Each step is guarded because SetUp may have stopped early, for example at the skip; the
    // connection closes before the server is stopped.
    void TearDown() override
    {
        if (fConnection)
            xcb_disconnect(fConnection);
        fDisplay.reset();
        if (fServer.state() != QProcess::NotRunning)
        {
            fServer.terminate();
            fServer.waitForFinished(5000);
        }
    }

    xcb_atom_t Atom(const char* pName)
    {
        // Passing 0 for only_if_exists creates the atom when the server does not know the name
        // yet.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            fConnection, xcb_intern_atom(fConnection, 0, quint16(std::strlen(pName)), pName),
            nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    // A mapped top-level window of "another program" with the process id, title and class.
    xcb_window_t Window(quint32 pProcessId, const QByteArray& pTitle, xcb_window_t pOwner = 0)
    {
        const xcb_window_t window = xcb_generate_id(fConnection);
        const quint32 events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pProcessId);
        xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, quint32(pTitle.size()), pTitle.constData());
        // WM_CLASS holds the instance name and then the class name, each NUL-terminated. sizeof
        // counts the final NUL, so the class-name searches can match the second string.
        static const char kClass[] = "remitra\0Remitra";
        xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, sizeof(kClass), kClass);
        const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
        xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, Atom("WM_PROTOCOLS"),
                            XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        // WM_TRANSIENT_FOR marks the window as a dialog belonging to pOwner.
        if (pOwner)
            xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window,
                                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &pOwner);
        xcb_map_window(fConnection, window);
        // The round trip ensures the window exists and is mapped on the server before the code
        // under test looks for it.
        Sync();
        return window;
    }

    // xcb only queues requests; the reply to GetInputFocus can only come after the server has
    // processed everything sent before it.
    void Sync()
    {
        std::free(
            xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
    }

    // The window that the "other program" was asked to close; 0 when no request came.
    xcb_window_t CloseRequest()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < cHangLimitMs)
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection))
            {
                xcb_window_t window = 0;
                // The mask drops the high bit that marks events delivered by SendEvent, which is
                // how another client's close request arrives.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == Atom("WM_PROTOCOLS") &&
                        message->data.data32[0] == Atom("WM_DELETE_WINDOW"))
                        window = message->window;
                }
                // Every event is freed, including those that are skipped, before the next one is
                // polled.
                std::free(event);
                if (window)
                    return window;
            }
            // Short sleep between polls; once cHangLimitMs passes, the loop gives up and returns
            // 0.
            QThread::msleep(10);
        }
        return 0;
    }

    xcb_window_t Focus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr);
        // A failed request yields no reply, which is reported as 0.
        const xcb_window_t focus = reply ? reply->focus : 0;
        std::free(reply);
        return focus;
    }

    QTemporaryDir fTemp;
    QProcess fServer;
    std::unique_ptr<TEnvironmentVariable> fDisplay;
    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fRoot = 0;
};

TEST_F(OtherProgramsWindows, TheProcessesMainWindowIsFound)
{
    const quint32 self = quint32(QCoreApplication::applicationPid());
    // A main window, a dialog transient for it, and a window of another process id: only the main
    // window may be returned, and an unused id gives 0.
    const xcb_window_t main = Window(self, "Zahlungen");
    Window(self, "Dialog", main);
    Window(1, "Fremd");
    EXPECT_EQ(TSystem::GetWindowFromProcessID(self), main);
    EXPECT_EQ(TSystem::GetWindowFromProcessID(999999), 0u);
}

TEST_F(OtherProgramsWindows, CloseAsksTheFirstWindowOfThatTitleOrClass)
{
    Window(1, "Fremd");
    const xcb_window_t main = Window(2, "Zahlungen");
    // Both windows carry the same class. The caption picks the second, but the class search only
    // has to reach some window, so only a non-zero request is checked.
    EXPECT_TRUE(TSystem::CloseAppByCaption(QStringLiteral("Zahlungen")));
    EXPECT_EQ(CloseRequest(), main);
    EXPECT_FALSE(TSystem::CloseAppByCaption(QStringLiteral("Nicht da")));
    EXPECT_TRUE(TSystem::CloseAppByClassName(QStringLiteral("Remitra")));
    EXPECT_NE(CloseRequest(), 0u);
    EXPECT_FALSE(TSystem::CloseAppByClassName(QStringLiteral("Other")));
}

TEST_F(OtherProgramsWindows, ForegroundByClassAndTitle)
{
    const xcb_window_t first = Window(1, "Fremd");
    const xcb_window_t second = Window(2, "Zahlungen");
    // Class plus title picks the second window, and an empty class matches by title alone. Each
    // switch is checked through the server's input focus.
    EXPECT_TRUE(
        TSystem::SetForegroundApplication(QStringLiteral("Remitra"), QStringLiteral("Zahlungen")));
    EXPECT_EQ(Focus(), second);
    EXPECT_TRUE(TSystem::SetForegroundApplication(QString(), QStringLiteral("Fremd")));
    EXPECT_EQ(Focus(), first);
    EXPECT_TRUE(TApplicationHelper::ForceWindowToForeground(second));
    EXPECT_EQ(Focus(), second);

    // Empty class and title, a class no window carries, and window 0 are all rejected with
    // EInvalidArgumentValue; the window overload returns false for 0.
    EXPECT_THROW(TSystem::SetForegroundApplication(QString(), QString()), EInvalidArgumentValue);
    EXPECT_THROW(TSystem::SetForegroundApplication(QStringLiteral("Other"), QString()),
                 EInvalidArgumentValue);
    EXPECT_THROW(TApplicationHelper::ForceWindowToForeground(0), EInvalidArgumentValue);
    EXPECT_FALSE(TSystem::SetForegroundApplication(0));
}

TEST_F(OtherProgramsWindows, WithoutAnXDisplayNothingIsFoundAndTheLogSaysWhy)
{
    // Both variables are overridden only for this test's scope; the X server keeps running but can
    // no longer be found.
    const TEnvironmentVariable display("DISPLAY", nullptr);
    const TEnvironmentVariable wayland("WAYLAND_DISPLAY", "wayland-0");
    auto log = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(log);
    EXPECT_EQ(TSystem::GetWindowFromProcessID(quint32(QCoreApplication::applicationPid())), 0u);
    EXPECT_FALSE(TSystem::CloseAppByCaption(QStringLiteral("Zahlungen")));
    TMessageManager::Deregister(log);
    // The two calls must leave exactly two log lines, and the first must name Wayland as the
    // reason.
    ASSERT_EQ(log->lines.size(), 2);
    EXPECT_TRUE(log->lines.first().contains(QStringLiteral("Wayland")))
        << qPrintable(log->lines.first());
}
} // namespace
