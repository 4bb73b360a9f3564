/*
 * Builds the crash window from texts of the crash configuration and hooks it, together with a
 * message-box callback, into the crash handler and the exception log. Ask shows the dialog modally
 * and turns the button clicked into continuing, restarting or ending. OfferPendingReport runs Ask
 * for a report left by a crash. Each choice button sets fAnswer through Finish before closing, and
 * the send button stores in fSent whether sending worked. Install and Uninstall set and clear both
 * callbacks, and the message-box callback shows a box only on the GUI thread of a widget
 * application.
 */
#include "ui/dialogs/TCrashReportDialog.h"

#include "core/crash/TCrashHandler.h"
#include "core/log/TApplicationHelper.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace
{
// A text of the crash configuration by role; the placeholder of the program's name filled in.
QString Text(const QString& pRole)
{
    QString text = TCrashHandler::Settings().Texts.value(pRole);
    text.replace(QStringLiteral("%appname%"), TApplicationHelper::Title());
    // The configuration's texts use the other platform's line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool OnUserInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // A plain QCoreApplication has no widgets, and widgets may not be shown from another thread,
    // so both cases count as having no user interface.
    return qobject_cast<const QApplication*>(application) &&
           QThread::currentThread() == application->thread();
}
} // namespace

TCrashReportDialog::TCrashReportDialog(const TBugReport& pReport, QWidget* pParent)
    : QDialog(pParent), fReport(pReport)
{
    setObjectName(QStringLiteral("CrashReportDialog"));
    setWindowTitle(Text(QStringLiteral("TitleBar")));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* message = new QLabel(Text(QStringLiteral("ExceptMsg")) + QStringLiteral("\n\n") +
                                   pReport.ExceptionMessage,
                               this);
    message->setObjectName(QStringLiteral("MessageLabel"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(message, 1);
    layout->addLayout(top);

    // The full report starts hidden and unwrapped, so long lines keep their layout for copying.
    fDetails = new QPlainTextEdit(pReport.ToText(), this);
    fDetails->setObjectName(QStringLiteral("DetailsEdit"));
    fDetails->setReadOnly(true);
    fDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    fDetails->setMinimumHeight(200);
    fDetails->hide();
    layout->addWidget(fDetails, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* pName, const QString& pRole) {
        auto* result = new QPushButton(Text(pRole), this);
        result->setObjectName(QLatin1String(pName));
        // With auto-default off for every button, Enter triggers only the Continue button set as
        // default below.
        result->setAutoDefault(false);
        buttons->addWidget(result);
        return result;
    };
    QPushButton* send = button("SendButton", QStringLiteral("SendBtnCaption"));
    QPushButton* show = button("ShowButton", QStringLiteral("ShowBtnCaption"));
    buttons->addStretch(1);
    QPushButton* goOn = button("ContinueButton", QStringLiteral("ContinueBtnCaption"));
    QPushButton* restart = button("RestartButton", QStringLiteral("RestartBtnCaption"));
    QPushButton* close = button("CloseButton", QStringLiteral("CloseBtnCaption"));
    goOn->setDefault(true);
    layout->addLayout(buttons);

    connect(send, &QPushButton::clicked, this, [this, send] {
        SendReport();
        // After a successful send the button is disabled so the report goes out only once; a
        // failed send leaves it enabled for another try.
        send->setEnabled(!fSent);
    });
    connect(show, &QPushButton::clicked, this, [this] {
        fDetails->setVisible(!fDetails->isVisible());
        if (fDetails->isVisible())
        {
            fDetails->setFocus();
            fDetails->selectAll();
        }
        // adjustSize grows or shrinks the window to fit the toggled details.
        adjustSize();
    });
    connect(goOn, &QPushButton::clicked, this, [this] { Finish(caContinue); });
    connect(restart, &QPushButton::clicked, this, [this] { Finish(caRestart); });
    connect(close, &QPushButton::clicked, this, [this] { Finish(caClose); });
}

void TCrashReportDialog::SendReport()
{
    // The wait cursor covers the blocking send and is restored before any warning box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fSent = TCrashHandler::SendBugReport(fReport);
    QApplication::restoreOverrideCursor();
    if (!fSent)
        QMessageBox::warning(this, Text(QStringLiteral("SendBoxTitle")),
                             Text(QStringLiteral("SendFailureMsg")));
}

void TCrashReportDialog::Finish(TAnswer pAnswer)
{
    fAnswer = pAnswer;
    // fAnswer is set before accept, so Ask can read the choice after exec returns.
    accept();
}

bool TCrashReportDialog::Ask(const TBugReport& pReport)
{
    TCrashReportDialog dialog(pReport, QApplication::activeWindow());
    // Closing the window by its frame goes on, as the default button does.
    dialog.exec();
    switch (dialog.Answer())
    {
    case caContinue:
        return true;
    case caRestart:
        // After the restart is started, false tells the caller to end this instance.
        TExceptionLogUtils::RestartApplication();
        return false;
    case caClose:
        return false;
    }
    // Reached only for a value outside the three answers.
    return true;
}

bool TCrashReportDialog::OfferPendingReport()
{
    TBugReport report;
    // With no report pending there is nothing to ask, so the program goes on.
    if (!TExceptionLogUtils::TakePendingCrashReport(report))
        return true;
    return Ask(report);
}

TExceptionLogUtils::TMessageBoxAnswer
TCrashReportDialog::ShowMessageBox(const QString& pCaption, const QString& pText,
                                   TExceptionLogUtils::TMessageBoxKind pKind)
{
    QString text = pText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    switch (pKind)
    {
    case TExceptionLogUtils::mbError:
        QMessageBox::critical(QApplication::activeWindow(), pCaption, text);
        return TExceptionLogUtils::maOk;
    case TExceptionLogUtils::mbAbortRetryIgnore: {
        QMessageBox box(QMessageBox::Critical, pCaption, text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* abort = box.addButton(QMessageBox::Abort);
        QPushButton* retry = box.addButton(QMessageBox::Retry);
        QPushButton* ignore = box.addButton(QMessageBox::Ignore);
        box.setDefaultButton(retry);
        box.exec();
        // Only Abort and Ignore are mapped; any other result counts as retry.
        if (box.clickedButton() == abort)
            return TExceptionLogUtils::maAbort;
        if (box.clickedButton() == ignore)
            return TExceptionLogUtils::maIgnore;
        return TExceptionLogUtils::maRetry;
    }
    }
    return TExceptionLogUtils::maOk;
}

void TCrashReportDialog::Install()
{
    TExceptionLogUtils::SetMessageBox([](const QString& pCaption, const QString& pText,
                                         TExceptionLogUtils::TMessageBoxKind pKind) {
        // Off the GUI thread the message goes to the warning log instead. The default answer,
        // retry or OK, is returned without waiting.
        if (OnUserInterfaceThread())
            return ShowMessageBox(pCaption, pText, pKind);
        // No window can be shown here; the user still learns it from the terminal or the log.
        qWarning("%s: %s", qUtf8Printable(pCaption), qUtf8Printable(pText));
        return pKind == TExceptionLogUtils::mbAbortRetryIgnore ? TExceptionLogUtils::maRetry
                                                               : TExceptionLogUtils::maOk;
    });
    TCrashHandler::SetReportDialog([](const TBugReport& pReport) { return Ask(pReport); });
}

void TCrashReportDialog::Uninstall()
{
    // Passing empty functions removes both hooks, in the reverse order of Install.
    TCrashHandler::SetReportDialog({});
    TExceptionLogUtils::SetMessageBox({});
}
