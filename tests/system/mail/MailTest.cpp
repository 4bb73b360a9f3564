/*
 * Tests the mail layer in four parts: address checks in strict and simple mode, TMail defaults,
 * validation and copying, the plain-text-to-HTML and Base64 helpers, and TMapiMessage's path to an
 * external mail program. Each MapiMessageTest starts with an empty folder named after the test.
 * TearDown resets process parameters, application state and the runner service, so a runner
 * installed with IMailProcessRunner::SetService or a command line set with TProcessParameters::Set
 * never reaches the next test. Sending tests put a TMailProgramStandIn into fFolder/bin and
 * compare the arguments it recorded. Receiver tests set a command line, call
 * ProcessCommandLineOptions and then check the main form, termination and what was sent.
 */
#include "system/mail/TMail.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TApplicationHelper.h"
#include "system/mail/EMailException.h"
#include "system/mail/IMailProcessRunner.h"
#include "system/mail/TMapiMessage.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/MailProgramStandIn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// --- addresses ---

struct TAddressCase
{
    // Becomes the test's name through the name generator of the instantiation, so each row needs a
    // distinct name made only of letters, digits and underscores.
    const char* Name;
    QString Address;
    // Strict mode is the one that accepts a quoted local part and a '+', as the paired
    // Strict/Simple rows show.
    bool Strict;
    // When set, the text may hold several addresses separated by ';', and every one of them must
    // pass.
    bool AllowList;
    bool Expected;
};

class MailAddressTest : public ::testing::TestWithParam<TAddressCase>
{
};

TEST_P(MailAddressTest, IsValidEmailAddress)
{
    const TAddressCase& row = GetParam();
    EXPECT_EQ(row.Expected, IsValidEmailAddress(row.Address, row.Strict, row.AllowList));
}

// A ';' inside quotes does not split the list, so "QuotesProtectSemicolon" counts as two
// addresses. Quotes do not let a blank through, a domain without a dot is refused, and an empty
// text fails even when lists are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailAddressTest,
    ::testing::Values(
        TAddressCase{"Plain", QStringLiteral("anna.abel@example.de"), false, false, true},
        TAddressCase{"TwoJoinedAsList", QStringLiteral("anna@example.de; bernd@example.org"), true,
                     true, true},
        TAddressCase{"OneBadPartInList", QStringLiteral("anna@example.de;bernd@"), true, true,
                     false},
        TAddressCase{"ListNotAllowed", QStringLiteral("anna@example.de;bernd@example.org"), true,
                     false, false},
        TAddressCase{"QuotedLocalPartStrict", QStringLiteral("\"anna@abel\"@example.de"), true,
                     false, true},
        TAddressCase{"QuotedLocalPartSimple", QStringLiteral("\"anna@abel\"@example.de"), false,
                     false, false},
        TAddressCase{"QuotesProtectSemicolon",
                     QStringLiteral("\"a;b\"@example.de;bernd@example.org"), true, true, true},
        TAddressCase{"PlusOnlyStrict", QStringLiteral("anna+rechnung@example.de"), true, false,
                     true},
        TAddressCase{"PlusSimple", QStringLiteral("anna+rechnung@example.de"), false, false, false},
        TAddressCase{"BlankInQuotesRefused", QStringLiteral("\"anna abel\"@example.de"), true,
                     false, false},
        TAddressCase{"NoDomainDot", QStringLiteral("anna@localhost"), true, false, false},
        TAddressCase{"Empty", QString(), true, true, false}),
    [](const ::testing::TestParamInfo<TAddressCase>& pInfo) { return pInfo.param.Name; });

// A new TMail checks only the sender. The invalid recipient set here never shows up in the error
// message, and once a valid From is set, Validate passes while the recipient is still invalid.
TEST(MailTest, NewMailNamesTheProgramAndChecksOnlyTheSender)
{
    TMail mail;
    EXPECT_TRUE(mail.GetSubject().endsWith(QStringLiteral(" Report")));
    EXPECT_EQ(mfText, mail.GetFormat());
    mail.SetMailTo(QStringLiteral("kein Empfänger"));
    // IsValid fails here only because From is still empty; the message names the "Mail From"
    // field.
    EXPECT_FALSE(mail.IsValid());
    EXPECT_EQ(QStringLiteral("Invalid email address entered for \"Mail From\"."),
              mail.ErrorMessage());
    mail.SetMailFrom(QStringLiteral("buero@example.de"));
    // Validate returns true and also clears the earlier error text, as the next check shows.
    EXPECT_TRUE(mail.Validate());
    EXPECT_EQ(QString(), mail.ErrorMessage());
    // The base class has no way to send, so a subclass such as TMapiMessage is needed for that.
    EXPECT_THROW(mail.Send(), ENotImplemented);
}

// AssignFrom copies recipient, subject, format and attachments, and the target's old attachments
// are dropped, not kept alongside.
TEST(MailTest, AssignFromReplacesTheAttachments)
{
    TMail source;
    source.SetMailTo(QStringLiteral("anna@example.de"));
    source.SetSubject(QStringLiteral("Dateien"));
    source.SetBody(QStringLiteral("<p>Hallo</p>"));
    source.SetFormat(mfHtml);
    source.GetAttachments() << QStringLiteral("/a.zip");
    TMail target;
    target.GetAttachments() << QStringLiteral("/alt.zip");
    target.AssignFrom(source);
    EXPECT_EQ(QStringLiteral("anna@example.de"), target.GetMailTo());
    EXPECT_EQ(QStringLiteral("Dateien"), target.GetSubject());
    EXPECT_EQ(mfHtml, target.GetFormat());
    EXPECT_EQ(QStringList{QStringLiteral("/a.zip")}, target.GetAttachments());
    // Assigning an object to itself must neither empty nor double the attachment list.
    target.AssignFrom(target);
    EXPECT_EQ(QStringList{QStringLiteral("/a.zip")}, target.GetAttachments());
}

// --- plain text to HTML ---

struct THtmlCase
{
    const char* Name;
    QString Plain;
    QString Html;
};

class MailHtmlTest : public ::testing::TestWithParam<THtmlCase>
{
};

TEST_P(MailHtmlTest, CreateHtmlFromPlain)
{
    EXPECT_EQ(GetParam().Html, TMail::CreateHtmlFromPlain(GetParam().Plain));
}

// Marker pairs *, /, _ and - around a word of two or more characters become b, i, u and s. Quotes
// just inside the markers are dropped and let the marks cover a blank. A link ends before '>',
// which is escaped. CRLF CRLF becomes <p>, CRLF becomes <br />, a lone LF stays, and each blank of
// a double blank becomes &nbsp;.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailHtmlTest,
    ::testing::Values(
        THtmlCase{
            "LinkEndsBeforeGreaterThan", QStringLiteral("siehe http://example.de/a>b"),
            QStringLiteral("siehe <a href=\"http://example.de/a\">http://example.de/a</a>&gt;b")},
        THtmlCase{"LessThan", QStringLiteral("a<b"), QStringLiteral("a&lt;b")},
        THtmlCase{"Bold", QStringLiteral("ein *fettes* Wort"),
                  QStringLiteral("ein <b>fettes</b> Wort")},
        THtmlCase{"Italic", QStringLiteral("ein /schiefes/ Wort"),
                  QStringLiteral("ein <i>schiefes</i> Wort")},
        THtmlCase{"Underlined", QStringLiteral("ein _wichtiges_ Wort"),
                  QStringLiteral("ein <u>wichtiges</u> Wort")},
        THtmlCase{"Struck", QStringLiteral("ein -altes- Wort"),
                  QStringLiteral("ein <s>altes</s> Wort")},
        THtmlCase{"SingleCharacterStays", QStringLiteral("*a* und _b_"),
                  QStringLiteral("*a* und _b_")},
        THtmlCase{"QuotedMarks", QStringLiteral("*\"zwei Worte\"*"),
                  QStringLiteral("<b>zwei Worte</b>")},
        THtmlCase{"Paragraph", QStringLiteral("eins\r\n\r\nzwei"), QStringLiteral("eins<p>zwei")},
        THtmlCase{"LineBreak", QStringLiteral("eins\r\nzwei"), QStringLiteral("eins<br />zwei")},
        THtmlCase{"LineFeedAloneStays", QStringLiteral("eins\nzwei"), QStringLiteral("eins\nzwei")},
        THtmlCase{"DoubleBlank", QStringLiteral("eins  zwei"),
                  QStringLiteral("eins&nbsp;&nbsp;zwei")}),
    [](const ::testing::TestParamInfo<THtmlCase>& pInfo) { return pInfo.param.Name; });

// --- Base64 and subjects ---

TEST(MailTest, Base64IsStandardBase64)
{
    // Three bytes give four characters. Two bytes give three characters plus one '=', and one byte
    // gives two plus "==".
    EXPECT_EQ(QByteArray("TWFu"), TMail::Base64Encode("Man"));
    EXPECT_EQ(QByteArray("TWE="), TMail::Base64Encode("Ma"));
    EXPECT_EQ(QByteArray("TQ=="), TMail::Base64Encode("M"));
    EXPECT_EQ(QByteArray("Ma"), TMail::Base64Decode("TWE="));
    EXPECT_EQ(QByteArray("M"), TMail::Base64Decode("TQ=="));
    // Empty input decodes to an empty array instead of throwing.
    EXPECT_EQ(QByteArray(), TMail::Base64Decode(QByteArray()));
    // Three characters cannot form a whole four-character group, and the decoder refuses them with
    // Exception.
    EXPECT_THROW(TMail::Base64Decode("TWF"), Exception);
}

// Each UTF-16 code unit becomes two bytes, low byte first, and the padding is left off. For "A"
// (0x41) the bytes are 0x41 0x00, the bits 010000 010000 0000 give "QQA", and no '=' follows.
TEST(MailTest, UnicodeBase64TakesTheCodeUnitsLowByteFirstWithoutPadding)
{
    EXPECT_EQ(QByteArray("QQA"), TMail::Encode64Unicode(QStringLiteral("A")));
    const QString text = QStringLiteral("Grüße für 100 €");
    // The round trip includes characters outside Latin-1, so both directions must handle full
    // 16-bit code units.
    EXPECT_EQ(text, TMail::Decode64Unicode(TMail::Encode64Unicode(text)));
    EXPECT_EQ(QString(), TMail::Decode64Unicode(QByteArray()));
    // Decoding ends at the first character outside the alphabet; the rest stays zero.
    EXPECT_EQ(QStringLiteral("A") + QChar(0) + QChar(0),
              TMail::Decode64Unicode(QByteArray("QQA=AAAA")));
}

// With no path the 300-character subject is cut to exactly 50. With a 100-character path only a
// window is fixed, 121 to 144 characters, not an exact length.
TEST(MailTest, ShortenSubjectLeavesRoomForThePath)
{
    const QString subject(300, u'x');
    EXPECT_EQ(50, TMail::ShortenSubject(subject, QString()).size());
    const QString path(100, u'p');
    const int shortened = int(TMail::ShortenSubject(subject, path).size());
    EXPECT_LT(shortened, 145);
    EXPECT_GT(shortened, 120);
}

// --- the mail program ---

class MapiMessageTest : public ::testing::Test
{
protected:
    // The folder is removed before it is made, so files left by an earlier run of the same test
    // cannot change the result.
    void SetUp() override
    {
        fFolder =
            TTestEnvironment::Home() + QStringLiteral("/mail/") +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        TTestEnvironment::RemoveTree(fFolder);
        QDir().mkpath(fFolder);
        TApplicationHelper::ResetState();
    }
    // Undoes every global setting a test may have changed, including a runner installed with
    // SetService.
    void TearDown() override
    {
        TProcessParameters::Reset();
        TApplicationHelper::ResetState();
        IMailProcessRunner::SetService(nullptr);
        TTestEnvironment::RemoveTree(fFolder);
    }

    // Writes pContent to a file of that name in the test folder and returns its full path, ready
    // for use as an attachment or body file.
    QString WriteFile(const QString& pName, const QByteArray& pContent)
    {
        const QString path = fFolder + u'/' + pName;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pContent);
        return path;
    }

    QString fFolder;
};

// The recorded call shows the order that Send produces: --utf8, then subject, body, one --attach
// per attachment, and the recipients last. The "; " list is split into one argument per address.
TEST_F(MapiMessageTest, TwoRecipientsAndAnAttachmentReachTheMailProgram)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    const QString attachment = WriteFile(QStringLiteral("sepa.zip"), "PK");
    TMapiMessage message;
    message.SetMailTo(QStringLiteral("anna@example.de; bernd@example.org"));
    message.SetSubject(QStringLiteral("SEPA-XML-Datei im Anhang"));
    message.SetBody(QStringLiteral("Grüße"));
    message.GetAttachments() << attachment;
    message.Send();
    EXPECT_EQ((QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("SEPA-XML-Datei im Anhang"), QStringLiteral("--body"),
                           QStringLiteral("Grüße"), QStringLiteral("--attach"), attachment,
                           QStringLiteral("anna@example.de"), QStringLiteral("bernd@example.org")}),
              program.Arguments());
}

// Comma-separated recipients are split the same way and end up as the last two arguments.
TEST_F(MapiMessageTest, SendMailTakesCommaSeparatedAddresses)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    TMapiMessage::SendMail(QStringLiteral("anna@example.de,bernd@example.org"),
                           QStringLiteral("Betreff"), QStringLiteral("Text"), true);
    const QStringList arguments = program.Arguments();
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ((QStringList{QStringLiteral("anna@example.de"), QStringLiteral("bernd@example.org")}),
              arguments.mid(arguments.size() - 2));
}

// An exit code of 3 from the mail program becomes an EMailException with that text. A missing
// program also raises, and IsMailProgramAvailable then reports false.
TEST_F(MapiMessageTest, FailingOrMissingMailProgramRaisesMailException)
{
    {
        // The inner block destroys the first program before the second is set up in the same
        // folder.
        const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"), 3);
        TMapiMessage message;
        try
        {
            message.Send();
            FAIL() << "no exception";
        }
        catch (const EMailException& e)
        {
            EXPECT_EQ(QStringLiteral("A required tool could not be found."), e.Message());
        }
    }
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    QFile::remove(fFolder + QStringLiteral("/bin/xdg-email"));
    TMapiMessage message;
    EXPECT_THROW(message.Send(), EMailException);
    EXPECT_FALSE(TMapiMessage::IsMailProgramAvailable());
}

// The script sleeps 0.3 seconds, which outlasts the 20 given to Run, as the expected result shows.
// Run then returns cStillRunning and leaves the process running instead of waiting. A program that
// cannot be found gives cNotStarted.
TEST_F(MapiMessageTest, MailProgramThatStaysOpenIsLeftRunning)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    QFile script(fFolder + QStringLiteral("/bin/stays-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /bin/sleep 0.3\n");
    script.close();
    // Without the owner's execute bit the script could not be started at all, and the test would
    // see cNotStarted.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(IMailProcessRunner::cStillRunning,
              IMailProcessRunner::Service()->Run(script.fileName(), {}, 20));
    EXPECT_EQ(IMailProcessRunner::cNotStarted,
              IMailProcessRunner::Service()->Run(QStringLiteral("no-such-mail-program"), {}, 20));
}

// Changing a file's owner needs the superuser, so the test is skipped for anyone else. Both owner
// and group are expected to become the id taken from SUDO_UID.
TEST_F(MapiMessageTest, ContentFileIsGivenToTheInvokingUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser";
    const QString path = WriteFile(QStringLiteral("body"), "Text");
    {
        // The scope restores SUDO_UID before the file is checked.
        const TEnvironmentVariable sudo("SUDO_UID", "65534");
        IMailProcessRunner::Service()->GiveToNonElevatedUser(path);
    }
    const QFileInfo info(path);
    EXPECT_EQ(65534u, info.ownerId());
    EXPECT_EQ(65534u, info.groupId());
}

// The superuser's own session sends through its own mail program: there is nobody to hand the mail
// to, and a hand-over that starts nothing would leave the mail unsent without a word.
TEST_F(MapiMessageTest, OnlyAnElevatedUsersMailIsHandedOver)
{
    // PKEXEC_UID is cleared for the whole test, so only SUDO_UID decides.
    const TEnvironmentVariable pkexec("PKEXEC_UID", nullptr);
    {
        const TEnvironmentVariable sudo("SUDO_UID", nullptr);
        // Without SUDO_UID the process does not count as elevated, not even when run as the
        // superuser.
        EXPECT_FALSE(IMailProcessRunner::Service()->IsElevated());
    }
    const TEnvironmentVariable sudo("SUDO_UID", "65534");
    // SUDO_UID counts only when the effective user is the superuser.
    EXPECT_EQ(IMailProcessRunner::Service()->IsElevated(), ::geteuid() == 0);
}

// An elevated program whose starts are recorded instead of made.
class TElevatedRunner : public IMailProcessRunner
{
public:
    bool IsElevated() override { return true; }
    // Records the executable and appends the parameter string. The third argument is ignored.
    void StartNonElevated(const QString& pExecutable, const QString& pParameters,
                          const QString&) override
    {
        Executable = pExecutable;
        Parameters << pParameters;
    }
    void GiveToNonElevatedUser(const QString& pPath) override { GivenFiles << pPath; }
    // Adds "run <program>" to the same list as the starts, so an empty Parameters proves that
    // nothing was started or run. It always reports exit code 0.
    int Run(const QString& pProgram, const QStringList&, int) override
    {
        Parameters << QStringLiteral("run ") + pProgram;
        return 0;
    }

    QString Executable;
    QStringList Parameters;
    QStringList GivenFiles;
};

// The HTML-with-attachment check must happen before any start or run, so the runner's list stays
// empty.
TEST_F(MapiMessageTest, ElevatedHtmlMailWithAttachmentIsRefusedBeforeAnythingStarts)
{
    auto runner = std::make_shared<TElevatedRunner>();
    IMailProcessRunner::SetService(runner);
    TMapiMessage message;
    message.SetFormat(mfHtml);
    message.SetBody(QStringLiteral("<p>Hallo</p>"));
    message.GetAttachments() << WriteFile(QStringLiteral("a.zip"), "PK");
    try
    {
        message.Send();
        FAIL() << "no exception";
    }
    catch (const EInvalidOperation& e)
    {
        EXPECT_EQ(QStringLiteral("MAPI mails in HTML format must not contain any attachments."),
                  e.Message());
    }
    EXPECT_TRUE(runner->Parameters.isEmpty());
}

// When elevated, Send starts this same application through StartNonElevated. The body goes into a
// content file whose path is passed with /EMAILCONTENTFILE. Attachments stay quoted with their
// blanks, and the single recipient is passed unquoted.
TEST_F(MapiMessageTest, ElevatedProgramHandsTheMailToANonElevatedCopyOfItself)
{
    auto runner = std::make_shared<TElevatedRunner>();
    IMailProcessRunner::SetService(runner);
    TMapiMessage message;
    message.SetMailTo(QStringLiteral("anna@example.de"));
    message.SetSubject(QStringLiteral("Files"));
    message.SetBody(QStringLiteral("Grüße aus Köln"));
    message.GetAttachments() << QStringLiteral("/tmp/a b.zip") << QStringLiteral("/tmp/c.zip");
    message.Send();

    EXPECT_EQ(QCoreApplication::applicationFilePath(), runner->Executable);
    // Exactly one start and no direct run of the mail program.
    ASSERT_EQ(1, runner->Parameters.size());
    static const QRegularExpression pattern(QStringLiteral(
        "^/NOGUI /EMAILTO anna@example\\.de /EMAILSUBJECT \"Files\" /EMAILFORMAT \"TEXT\" "
        "/EMAILCONTENTFILE \"([^\"]+)\" /EMAILATTACHMENT \"/tmp/a b\\.zip\" /EMAILATTACHMENT "
        "\"/tmp/c\\.zip\"$"));
    const QRegularExpressionMatch match = pattern.match(runner->Parameters.first());
    ASSERT_TRUE(match.hasMatch()) << runner->Parameters.first().toStdString();
    // Only the content file is handed to the non-elevated user; the attachment paths are passed on
    // as they are.
    EXPECT_EQ(QStringList{match.captured(1)}, runner->GivenFiles);
    QFile content(match.captured(1));
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    // The file holds the body as UTF-8 and nothing else, so there is no byte-order mark in front.
    EXPECT_EQ(QStringLiteral("Grüße aus Köln").toUtf8(), content.readAll());
}

// The copy on the receiving side runs the mail on a worker and ends the program afterwards.
bool WaitUntilTerminated()
{
    // Runs events through RunEventsUntil so that the worker's end can reach the application, and
    // reports whether the application got to Terminated.
    return RunEventsUntil([] { return TApplicationHelper::Terminated(); });
}

// The option name is matched without regard to case, and the .htm file is sent as HTML. /NOGUI
// keeps the main form hidden, and the sending runs on a worker, so the test waits for termination
// before reading the arguments.
TEST_F(MapiMessageTest, ReceiverSendsAnHtmlBodyFileAndEnds)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    // No byte-order mark and not UTF-8: the ANSI code page.
    const QString body = WriteFile(QStringLiteral("body.htm"), "<p>Gr\xFC\xDF"
                                                               "e</p>");
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI"),
                             QStringLiteral("/EMAILTO"), QStringLiteral("anna@example.de"),
                             QStringLiteral("/emailcontentfile"), body});
    TMapiMessage::ProcessCommandLineOptions();
    EXPECT_FALSE(TApplicationHelper::ShowMainForm());
    ASSERT_TRUE(WaitUntilTerminated());
    const QStringList arguments = program.Arguments();
    const qsizetype bodyIndex = arguments.indexOf(QStringLiteral("--body"));
    ASSERT_GE(bodyIndex, 0);
    // Characters outside ASCII come out as decimal character references.
    EXPECT_EQ(QStringLiteral("<p>Gr&#252;&#223;e</p>"), arguments.value(bodyIndex + 1));
    EXPECT_EQ(QStringLiteral("anna@example.de"), arguments.last());
}

// When the content file does not exist, nothing is sent and the program starts with its main form
// as usual.
TEST_F(MapiMessageTest, ReceiverWithoutBodyStartsNormally)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/EMAILTO"),
                             QStringLiteral("anna@example.de"), QStringLiteral("/EMAILCONTENTFILE"),
                             fFolder + QStringLiteral("/missing.txt")});
    TMapiMessage::ProcessCommandLineOptions();
    EXPECT_TRUE(TApplicationHelper::ShowMainForm());
    EXPECT_FALSE(TApplicationHelper::Terminated());
    EXPECT_FALSE(program.WasRun());
}

// This command line has no /NOGUI, yet an HTML body with an attachment still ends the program, and
// the mail program is never run.
TEST_F(MapiMessageTest, ReceiverOfHtmlWithAttachmentEndsWithoutSending)
{
    const TMailProgramStandIn program(fFolder + QStringLiteral("/bin"));
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/EMAILCONTENTFILE"),
                             WriteFile(QStringLiteral("body.html"), "<p>Hallo</p>"),
                             QStringLiteral("/EMAILATTACHMENT"),
                             WriteFile(QStringLiteral("a.zip"), "PK")});
    TMapiMessage::ProcessCommandLineOptions();
    EXPECT_TRUE(TApplicationHelper::Terminated());
    EXPECT_FALSE(program.WasRun());
}
} // namespace
