#pragma once

#include "core/crash/TBugReport.h"
#include "core/log/TExceptionLogUtils.h"

#include <QDialog>

class QPlainTextEdit;

// The crash handler's window: the report's short message, the report itself on demand (to copy
// it), and the choices to send it, go on, restart or end the program. Install() also gives the
// crash configuration its message boxes, so that the boxes of a missing installation file, an
// old build and running out of memory reach the user instead of standard error.
class TCrashReportDialog : public QDialog
{
    Q_OBJECT

public:
    enum TAnswer : quint8
    {
        caContinue,
        caRestart,
        caClose
    };

    explicit TCrashReportDialog(const TBugReport& pReport, QWidget* pParent = nullptr);

    TAnswer Answer() const { return fAnswer; }
    // Whether the report went to the maker's server or, when that could not be reached, to the
    // user's mail program as a mail to the support address.
    bool Sent() const { return fSent; }

    // Installs the report dialog and the message boxes; Uninstall removes both.
    static void Install();
    static void Uninstall();
    // The box for the crash configuration's messages, asked on the user-interface thread.
    static TExceptionLogUtils::TMessageBoxAnswer
    ShowMessageBox(const QString& pCaption, const QString& pText,
                   TExceptionLogUtils::TMessageBoxKind pKind);
    // Shows the dialog and acts on its answer; false when the program is to end.
    static bool Ask(const TBugReport& pReport);
    // The report a crash of the earlier run left, offered at the start; false when the user
    // chose to close the program.
    static bool OfferPendingReport();

private:
    void SendReport();
    void Finish(TAnswer pAnswer);

    TBugReport fReport;
    QPlainTextEdit* fDetails = nullptr;
    TAnswer fAnswer = caContinue;
    bool fSent = false;
};
