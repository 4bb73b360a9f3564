#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// A network share "//server/share" for a test, which can reach no network: the share's network
// path is made of the test folder's own path. The folder T = "/S/H/R" is reached as "//S/H/R",
// with the share "//S/H" mounted at T/mnt in a mount table written to T/mounts. A path used
// without the mapping lands in T itself, so a routing fault can only ever touch the test's own
// folder.
class TTestShare
{
public:
    explicit TTestShare(const QString& pFolder) : fFolder(pFolder)
    {
        const QStringList segments = pFolder.mid(1).split(u'/');
        if (!pFolder.startsWith(u'/') || segments.size() < 3)
        {
            fError = QStringLiteral("the folder is too shallow for a share: ") + pFolder;
            return;
        }
        fRest = QStringList(segments.mid(2)).join(u'/');
        QFile table(TableFile());
        if (!table.open(QIODevice::WriteOnly) || table.write("/dev/sdz9 / ext4 rw 0 0\n") < 0 ||
            table.write(QFile::encodeName(QStringLiteral("//") + segments[0] + u'/' + segments[1] +
                                          u' ' + pFolder + QStringLiteral("/mnt cifs rw 0 0\n"))) <
                0)
            fError = QStringLiteral("the mount table cannot be written: ") + table.errorString();
    }

    // Empty when the share is ready.
    QString Error() const { return fError; }
    QString TableFile() const { return fFolder + QStringLiteral("/mounts"); }
    // pRelative below T, as the network path "//S/H/R/pRelative".
    QString Network(const QString& pRelative) const
    {
        return QStringLiteral("//") + fFolder.mid(1) + u'/' + pRelative;
    }
    // Where the same lies below the mount point: "T/mnt/R/pRelative".
    QString Local(const QString& pRelative) const
    {
        return fFolder + QStringLiteral("/mnt/") + fRest + u'/' + pRelative;
    }

private:
    QString fFolder;
    QString fRest;
    QString fError;
};
