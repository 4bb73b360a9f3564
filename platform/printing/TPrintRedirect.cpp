/*
 * Decides from an environment variable whether print jobs go to a folder, and builds a distinct
 * PDF path for each job in it.
 */
#include "platform/printing/TPrintRedirect.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

QString TPrintRedirect::Folder()
{
    return qEnvironmentVariable("REMITRA_PRINT_FOLDER");
}

QString TPrintRedirect::FileFor(const QString& pTitle)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    // Process id and a running number keep jobs of parallel test programs apart.
    static std::atomic<int> jobs{0};
    // A job titled "Rechnung 3/4" from process 4711 as its first job becomes
    // "4711-1-Rechnung_3_4.pdf"; letters outside ASCII survive, as isLetterOrNumber accepts them.
    QString name = pTitle.isEmpty() ? QStringLiteral("Druckauftrag") : pTitle;
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3.pdf")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(++jobs)
                                     .arg(name));
}
