#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A temporary folder of pCount files for the file-listing benchmarks, made once per run and
// kept until the program ends: the files are named pStem plus their number and one of eight
// common extensions, and their sizes vary up to pMaxSize bytes. pDigits pads the number.
inline QString BenchFolder(int pCount, const QString& pStem, int pMaxSize, int pDigits = 0)
{
    static QHash<QString, std::shared_ptr<QTemporaryDir>> folders;
    const QString key = QStringLiteral("%1/%2").arg(pStem).arg(pCount);
    if (const auto known = folders.constFind(key); known != folders.constEnd())
        return (*known)->path();
    auto folder = std::make_shared<QTemporaryDir>();
    const char* const extensions[] = {"txt", "pdf", "xml", "csv", "png", "jpg", "sta", "dat"};
    for (int i = 0; i < pCount; ++i)
    {
        QFile file(folder->path() + u'/' + pStem +
                   QStringLiteral("%1.").arg(i, pDigits, 10, QLatin1Char('0')) +
                   QLatin1String(extensions[i % 8]));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(i % pMaxSize, 'x'));
    }
    folders.insert(key, folder);
    return folder->path();
}
