#include "core/files/TTemporaryFiles.h"

#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "core/utils/TSystem.h"
#include "core/utils/TThread.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <mutex>
#include <sys/stat.h>

namespace
{
// The names handed out, deleted when the program ends.
class TRegistry
{
public:
    ~TRegistry() { DeleteAll(); }

    void Add(const QString& pName)
    {
        std::lock_guard guard(fLock);
        fNames.append(pName);
    }

    void DeleteAll()
    {
        QStringList names;
        {
            std::lock_guard guard(fLock);
            names.swap(fNames);
        }
        for (const QString& name : std::as_const(names))
        {
            // Runs at the end of the program too, where nothing may escape.
            try
            {
                // Only a real folder goes as a tree. The temporary folder is open to everyone,
                // so a link found under a handed-out name is removed as a link, never walked.
                struct stat info = {};
                if (::lstat(QFile::encodeName(name).constData(), &info) == 0 &&
                    S_ISDIR(info.st_mode))
                    DeleteDirectoryTree(name, true);
                else
                    DeleteFile(name, true);
            }
            catch (...)
            {}
        }
    }

private:
    std::mutex fLock;
    QStringList fNames;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

QString NewName(const QString& pExtension)
{
    QString name = TPath::GetTempPath();
    if (!name.endsWith(u'/'))
        name += u'/';
    name += QStringLiteral("quor_") + QString::number(TThread::CurrentThreadID()) +
            QString::number(TSystem::TickCount()) +
            QString::number(QRandomGenerator::global()->bounded(2147483647));
    if (!pExtension.isEmpty())
        name += (pExtension.startsWith(u'.') ? QString() : QStringLiteral(".")) + pExtension;
    return name;
}

QString ExtensionOf(TFileFilter pFileType)
{
    const QString extension = GetFileFilterExtension(pFileType);
    return extension == QLatin1String("*") ? QString() : extension;
}
} // namespace

QString TTemporaryFiles::Get(const QString& pFileExtension, bool pDeleteOnRestart)
{
    const QString name = NewName(pFileExtension);
    if (pDeleteOnRestart)
        MarkForDeletionAtRestart(name);
    else
        Registry().Add(name);
    return name;
}

QString TTemporaryFiles::Get(TFileFilter pFileType, bool pDeleteOnRestart)
{
    return Get(ExtensionOf(pFileType), pDeleteOnRestart);
}

QString TTemporaryFiles::Get(TFileFilter pFileType, const QString& pFilenamePrefix,
                             bool pUseUniqueFolder)
{
    QString folder;
    if (pUseUniqueFolder)
    {
        folder = NewName(QString());
        // Only the folder's owner may look inside: temporary exports may hold payment data. The
        // folder must be new: one that someone else made under this name is not ours to use.
        if (ForceDirectories(TPath::GetTempPath()) &&
            ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            Registry().Add(folder);
        folder += u'/';
    }
    else
    {
        folder = TPath::GetTempPath();
        if (!folder.endsWith(u'/'))
            folder += u'/';
    }
    QString name = folder + pFilenamePrefix;
    const QString extension = ExtensionOf(pFileType);
    if (!extension.isEmpty())
        name += u'.' + extension;
    name = TPath::GetUniqueFileName(name);
    Registry().Add(name);
    return name;
}

void TTemporaryFiles::DeleteRegistered()
{
    Registry().DeleteAll();
}
