#pragma once

#include "system/mail/TMail.h"

// Hands a mail to the user's mail program (xdg-email), which opens it for the user to send. A
// program that runs elevated does not open the user's mail program itself: it starts a copy of
// itself as the user who elevated it and passes the mail on that copy's command line
// ("/EMAILTO", "/EMAILSUBJECT", "/EMAILFORMAT", "/EMAILCONTENTFILE", "/EMAILATTACHMENT"); the
// copy rebuilds the mail (ProcessCommandLineOptions), sends it and ends.
class TMapiMessage : public TMail
{
public:
    TMapiMessage() = default;

    // A mail program message has no sender of its own: the mail program's account sends.
    QString GetMailFrom() const override { return QString(); }
    void SetMailFrom(const QString&) override {}
    // Raises EInvalidOperation for an HTML mail with attachments, before anything is started,
    // and EMailException when the mail program cannot take the mail.
    void Send() override;

    // Let the mail program show the new mail for the user to send (always so with xdg-email).
    bool ShowMapiClientWindow() const { return fShowMapiClientWindow; }
    void SetShowMapiClientWindow(bool pValue) { fShowMapiClientWindow = pValue; }

    static void SendMail(const QStringList& pSendTo, const QString& pSubject, const QString& pBody,
                         bool pShowWindow);
    // pSendTo: addresses separated by "," or ";".
    static void SendMail(const QString& pSendTo, const QString& pSubject, const QString& pBody,
                         bool pShowWindow);
    // The receiving side of the hand-over: with a subject and a body on the command line the
    // main window is not shown, the mail is sent on a worker and the program then ends.
    static void ProcessCommandLineOptions();
    // Whether the user's mail program can be reached at all.
    static bool IsMailProgramAvailable();

private:
    void HandOverToNonElevatedCopy();
    void SendThroughMailProgram();

    bool fShowMapiClientWindow = true;
};
