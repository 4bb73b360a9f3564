/*
 * Sends a mail by handing it to xdg-email. When the process is elevated, it instead restarts this
 * program as the user, passing the mail as command-line switches that ProcessCommandLineOptions in
 * the copy turns back into a TMapiMessage. Send first enforces the rule against HTML with
 * attachments, then asks the IMailProcessRunner service whether the process is elevated and takes
 * one of the two paths. The body travels in a temporary file that the elevated side writes and
 * gives to the user. In the copy, the mail is sent on a pool worker whose done handler ends the
 * program.
 */
#include "system/mail/TMapiMessage.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/files/TEncoding.h"
#include "core/files/TTemporaryFiles.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TXMLUtils.h"
#include "core/rtl/Windows1252.h"
#include "system/mail/EMailException.h"
#include "system/mail/IMailProcessRunner.h"
#include "system/mail/TMailSendWorkerItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace
{
// How long the mail program may take to take the mail before it counts as opened; one that stays
// in the foreground goes on running.
constexpr int cMailProgramWaitMs = 10000;

QString MailProgram()
{
    return QStringLiteral("xdg-email");
}

// The answers of xdg-email other than success.
QString MailProgramFailure(int pExitCode)
{
    // Any code not listed, negative ones included, is reported with its number.
    switch (pExitCode)
    {
    case 1:
        return QStringLiteral("Error in command line syntax.");
    case 2:
        return QStringLiteral("One of the files passed on the command line did not exist.");
    case 3:
        return QStringLiteral("A required tool could not be found.");
    case 4:
        return QStringLiteral("The action failed.");
    case 5:
        return QStringLiteral("No permission to read one of the files passed on the command "
                              "line.");
    default:
        return QStringLiteral("The mail program ended with code %1.").arg(pExitCode);
    }
}

// Switches match regardless of case, so "/emailto" counts too.
bool IsSwitch(const QString& pParameter, QLatin1String pSwitch)
{
    return pParameter.compare(pSwitch, Qt::CaseInsensitive) == 0;
}

// A text file by its byte-order mark; without one as UTF-8 when it is well-formed UTF-8, else as
// Windows-1252, so a body written by this program or by hand keeps its characters.
QString ReadBodyFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    int preamble = 0;
    // FromPreamble reports the length of the mark in preamble, and that many bytes are skipped
    // before decoding.
    if (const TEncoding* encoding = TEncoding::FromPreamble(bytes, preamble))
        return encoding->GetString(QByteArrayView(bytes).sliced(preamble));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // A decoder error means the bytes are not valid UTF-8. The single byte 0xE9, for example,
    // fails as UTF-8 and is read as "é" in Windows-1252.
    return utf8.hasError() ? TWindows1252::Decode(bytes) : text;
}
} // namespace

void TMapiMessage::Send()
{
    // Checked before the elevation test, so neither path starts anything for such a mail.
    if (GetFormat() == mfHtml && !GetAttachments().isEmpty())
        throw EInvalidOperation(
            QStringLiteral("MAPI mails in HTML format must not contain any attachments."));
    if (IMailProcessRunner::Service()->IsElevated())
        HandOverToNonElevatedCopy();
    else
        SendThroughMailProgram();
}

void TMapiMessage::HandOverToNonElevatedCopy()
{
    QString parameters = QStringLiteral("/NOGUI");
    if (!GetMailTo().isEmpty())
        parameters += QStringLiteral(" %1 %2").arg(QStringLiteral("/EMAILTO"), GetMailTo());
    if (!GetSubject().isEmpty())
        parameters += QStringLiteral(" /EMAILSUBJECT \"%1\"").arg(GetSubject());
    // The format is always passed. The receiver compares its value to "HTML" case-sensitively and
    // reads anything else as text.
    parameters += QStringLiteral(" /EMAILFORMAT \"%1\"")
                      .arg(GetFormat() == mfHtml ? QStringLiteral("HTML") : QStringLiteral("TEXT"));
    // The copy reads the body before this program ends and deletes the file.
    const QString contentFile = TTemporaryFiles::Get(QString());
    // QSaveFile writes to a temporary file and replaces contentFile only on commit, so the copy
    // never sees a partly written body. The body is UTF-8 without a byte-order mark, which
    // ReadBodyFile on the other side accepts as well-formed UTF-8.
    QSaveFile file(contentFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(GetBody().toUtf8()) < 0 ||
        !CommitWhole(file))
        throw EMailException(
            QStringLiteral("The mail body could not be written to %1.").arg(contentFile));
    // Ownership is handed over before the copy starts, so the copy can read the file at once.
    IMailProcessRunner::Service()->GiveToNonElevatedUser(contentFile);
    parameters += QStringLiteral(" /EMAILCONTENTFILE \"%1\"").arg(contentFile);
    // The switch is repeated for each attachment; the receiver appends each one that exists.
    for (const QString& attachment : std::as_const(GetAttachments()))
        parameters += QStringLiteral(" /EMAILATTACHMENT \"%1\"").arg(attachment);
    IMailProcessRunner::Service()->StartNonElevated(QCoreApplication::applicationFilePath(),
                                                    parameters, QString());
}

void TMapiMessage::SendThroughMailProgram()
{
    // xdg-email takes every text as UTF-8 after "--utf8"; an HTML body keeps only ASCII, so the
    // mail program cannot misread its characters.
    QStringList arguments{QStringLiteral("--utf8")};
    // An empty subject or body is left out rather than passed as an empty value.
    if (!GetSubject().isEmpty())
        arguments << QStringLiteral("--subject") << GetSubject();
    if (!GetBody().isEmpty())
        arguments << QStringLiteral("--body")
                  << (GetFormat() == mfHtml
                          ? TXMLUtils::ConvertToNumericCharacterReference(GetBody())
                          : GetBody());
    for (const QString& attachment : std::as_const(GetAttachments()))
        arguments << QStringLiteral("--attach") << attachment;
    // Recipients come last, as separate arguments, one for each address in the ";" list.
    arguments << SplitEmailAddresses(GetMailTo());

    // Waits up to ten seconds. A mail program still open after that counts as success: only a
    // failed start or a nonzero exit code raises.
    const int result =
        IMailProcessRunner::Service()->Run(MailProgram(), arguments, cMailProgramWaitMs);
    if (result == IMailProcessRunner::cNotStarted)
        throw EMailException(
            QStringLiteral("The mail program %1 could not be started.").arg(MailProgram()));
    if (result != 0 && result != IMailProcessRunner::cStillRunning)
        throw EMailException(MailProgramFailure(result));
}

// Builds a text mail and sends it at once. The entries are joined with ";" so they pass through
// the same splitting as the other paths.
void TMapiMessage::SendMail(const QStringList& pSendTo, const QString& pSubject,
                            const QString& pBody, bool pShowWindow)
{
    TMapiMessage message;
    message.SetMailTo(pSendTo.join(u';'));
    message.SetBody(pBody);
    message.SetSubject(pSubject);
    message.SetShowMapiClientWindow(pShowWindow);
    message.Send();
}

void TMapiMessage::SendMail(const QString& pSendTo, const QString& pSubject, const QString& pBody,
                            bool pShowWindow)
{
    QString addresses = pSendTo;
    addresses.replace(u',', u';');
    SendMail(SplitEmailAddresses(addresses), pSubject, pBody, pShowWindow);
}

void TMapiMessage::ProcessCommandLineOptions()
{
    // Held by a shared pointer because the worker item still uses the mail after this method
    // returns.
    auto message = std::make_shared<TMapiMessage>();
    const int count = TProcessParameters::ParamCount();
    // Every mail switch is followed by its value, so the last parameter is not examined.
    for (int i = 1; i < count; ++i)
    {
        if (IsSwitch(TProcessParameters::ParamStr(i), QLatin1String("/EMAILTO")))
            message->SetMailTo(TProcessParameters::ParamStr(++i));
        if (IsSwitch(TProcessParameters::ParamStr(i), QLatin1String("/EMAILSUBJECT")))
            message->SetSubject(TProcessParameters::ParamStr(++i));
        if (IsSwitch(TProcessParameters::ParamStr(i), QLatin1String("/EMAILFORMAT")))
            message->SetFormat(TProcessParameters::ParamStr(++i) == QLatin1String("HTML") ? mfHtml
                                                                                          : mfText);
        if (IsSwitch(TProcessParameters::ParamStr(i), QLatin1String("/EMAILCONTENTFILE")))
        {
            const QString path = TProcessParameters::ParamStr(++i);
            // A missing file is ignored, and no body is set. An .html or .htm file makes the mail
            // HTML, overriding an /EMAILFORMAT that came earlier.
            if (FileExists(path))
            {
                if (MatchesAnyFileExtension(path, {QStringLiteral("html"), QStringLiteral("htm")}))
                    message->SetFormat(mfHtml);
                message->SetBody(ReadBodyFile(path));
            }
        }
        if (IsSwitch(TProcessParameters::ParamStr(i), QLatin1String("/EMAILATTACHMENT")))
        {
            const QString path = TProcessParameters::ParamStr(++i);
            if (FileExists(path))
                message->GetAttachments().append(path);
        }
    }
    // Without both a subject and a body, nothing is changed and no mail is sent.
    if (message->GetSubject().isEmpty() || message->GetBody().isEmpty())
        return;

    TApplicationHelper::SetShowMainForm(false);
    message->SetShowMapiClientWindow(true);
    // The worker would pass this refusal to the pool and never end the copy, which shows nothing
    // and waits only for the mail.
    if (message->GetFormat() == mfHtml && !message->GetAttachments().isEmpty())
    {
        TCommonMessageManager::WriteError(
            QStringLiteral("TMapiMessage.ProcessCommandLineOptions: MAPI mails in HTML format "
                           "must not contain any attachments."));
        TApplicationHelper::Terminate();
        return;
    }
    // Queued on the global pool with no owner. The done handler ends the program whether the send
    // succeeded or failed with EMailException.
    TMailSendWorkerItem::Create(
        message, [](TBasicWorkItem*) { TApplicationHelper::Terminate(); }, nullptr, true);
}

bool TMapiMessage::IsMailProgramAvailable()
{
    // Only looks xdg-email up on the executable search path; it is not run.
    return !QStandardPaths::findExecutable(MailProgram()).isEmpty();
}
