#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One crash or unhandled exception as the crash handler reports it: the header fields in their
// order, the call stack and the mail subject. Written to the bug-report file as text.
class TBugReport
{
public:
    QString ExceptionClass;
    QString ExceptionMessage;
    QString CallStack;
    QString MailSubject;
    QString BugReportFile;

    // Sets a field, keeping the position of one that exists; an empty value stays as a line.
    void SetHeaderField(const QString& pName, const QString& pValue);
    QString HeaderField(const QString& pName) const;
    const QList<QPair<QString, QString>>& HeaderFields() const { return fHeader; }

    QString ToText() const;
    // A report as ToText wrote it: the header fields, the exception's class and message from
    // their fields, and the call stack.
    static TBugReport FromText(const QString& pText);

private:
    QList<QPair<QString, QString>> fHeader;
};
