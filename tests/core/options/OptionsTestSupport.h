/*
 * Helpers that let the options tests read and write whole files, decoding file content as UTF-8.
 */
#pragma once

#include <QFile>
#include <QString>

// Reads a file of tests/data/options as text, for comparisons with golden files.
inline QString OptionsGoldenFile(const QString& pName)
{
    // The golden files are found relative to the source tree, so the tests do not depend on the
    // working directory.
    QFile file(QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/options/") + pName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(pName);
    return QString::fromUtf8(file.readAll());
}

inline QString ReadWholeFile(const QString& pPath)
{
    QFile file(pPath);
    // A file that cannot be opened reads as an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

inline void WriteWholeFile(const QString& pPath, const QByteArray& pContent)
{
    QFile file(pPath);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(pContent);
}
