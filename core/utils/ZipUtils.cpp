/*
 * Writes zip archives from files, checks them against those files, and extracts single entries
 * through libzip. Each archive is held in a TZipArchive whose deleter discards unsaved changes. So
 * an archive left by an exception or early return is dropped, and only CloseArchive writes it out.
 * Writing goes OpenForWriting, then AddFile per file, then CloseArchive. ZipFiles lets exceptions
 * through. ZipFilesEncrypted turns every std::exception into false, so ZipFile behaves differently
 * with and without a password. Extraction refuses entry paths that would leave the target folder
 * and writes through QSaveFile.
 */
#include "core/utils/ZipUtils.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/utils/StringUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace
{
struct TZipCloser
{
    void operator()(zip_t* pArchive) const
    {
        // After a successful CloseArchive, the pointer has been released and this never runs.
        if (pArchive)
            zip_discard(pArchive);
    }
};
using TZipArchive = std::unique_ptr<zip_t, TZipCloser>;

QString ZipErrorText(zip_t* pArchive)
{
    return QString::fromLocal8Bit(zip_strerror(pArchive));
}

TZipArchive OpenForWriting(const QString& pZipFileName)
{
    int error = 0;
    // ZIP_TRUNCATE empties an existing archive of that name instead of adding to it.
    zip_t* archive =
        zip_open(NativePath(pZipFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
    {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        throw EOSError(
            QStringLiteral("Cannot create zip archive \"%1\": %2").arg(pZipFileName, text), 5);
    }
    return TZipArchive(archive);
}

// Adds pFileName as pEntryName with Deflate; raises when the file cannot be read.
zip_int64_t AddFile(zip_t* pArchive, const QString& pFileName, const QString& pEntryName)
{
    // The probe makes an unreadable file fail here, with the system's error text, rather than
    // through libzip.
    QFile probe(ApiPath(pFileName));
    if (!probe.open(QIODevice::ReadOnly))
        throw EOSError(QStringLiteral("Cannot read \"%1\" for the zip archive: %2")
                           .arg(pFileName, probe.errorString()),
                       FileExists(pFileName) ? 5 : 2);
    probe.close();
    zip_source_t* source = zip_source_file(pArchive, NativePath(pFileName).constData(), 0, -1);
    if (!source)
        throw EOSError(QStringLiteral("Cannot read \"%1\" for the zip archive: %2")
                           .arg(pFileName, ZipErrorText(pArchive)),
                       5);
    // ZIP_FL_OVERWRITE replaces an entry of the same name. For example, two "x.txt" from different
    // folders leave one entry, and ZipFiles then reports false.
    const zip_int64_t index = zip_file_add(pArchive, pEntryName.toUtf8().constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0)
    {
        // A source that zip_file_add rejected still belongs to the caller.
        zip_source_free(source);
        throw EOSError(QStringLiteral("Cannot add \"%1\" to the zip archive: %2")
                           .arg(pEntryName, ZipErrorText(pArchive)),
                       5);
    }
    // Sets Deflate explicitly for each added entry.
    zip_set_file_compression(pArchive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    return index;
}

void CloseArchive(TZipArchive& pArchive, const QString& pZipFileName)
{
    // libzip writes into a temporary file and renames it over the target when closing.
    if (zip_close(pArchive.get()) != 0)
        throw EOSError(QStringLiteral("Cannot write zip archive \"%1\": %2")
                           .arg(pZipFileName, ZipErrorText(pArchive.get())),
                       5);
    (void)pArchive.release();
}

QString PathWithoutRoot(const QString& pPath, bool pKeepShare)
{
    // A network path is taken as written: QFileInfo would turn "//server" into "/server".
    if (pPath.startsWith(QLatin1String("//")))
    {
        const QString rest = QDir::cleanPath(pPath.mid(2));
        // For "//server/share/dir/f", rest is "server/share/dir/f". Without the share this is
        // "dir/f", the text after the second slash.
        return pKeepShare ? rest : rest.section(u'/', 2);
    }
    // "/home/u/f" gives "home/u/f". A relative path is made absolute against the current folder
    // first.
    return QDir::cleanPath(QFileInfo(pPath).absoluteFilePath()).mid(1);
}

// The absolute, cleaned form of pFolder in the caller's own convention: a network path keeps
// its leading "//", which QDir would fold into one.
QString AbsoluteFolder(const QString& pFolder)
{
    if (pFolder.startsWith(QLatin1String("//")))
        return u'/' + QDir::cleanPath(pFolder.mid(1));
    return QDir::cleanPath(QDir(pFolder).absolutePath());
}

QString JoinInside(const QString& pTargetFolder, const QString& pEntryPath)
{
    const QString root = AbsoluteFolder(pTargetFolder);
    // Callers must check the entry path with StaysInside first. This only joins the two.
    return root + u'/' + QDir::cleanPath(pEntryPath);
}

// Whether pEntryPath, taken below a folder, stays inside it.
bool StaysInside(const QString& pEntryPath)
{
    if (pEntryPath.isEmpty() || pEntryPath.startsWith(u'/') || pEntryPath.contains(u'\\'))
        return false;
    const QString cleaned = QDir::cleanPath(pEntryPath);
    // "a/../b" cleans to "b" and passes. "a/../../x" cleans to "../x" and is refused, as is a name
    // that is just "." or "..".
    return cleaned != QLatin1String(".") && cleaned != QLatin1String("..") &&
           !cleaned.startsWith(QLatin1String("../"));
}

bool ExtractEntry(zip_t* pArchive, zip_uint64_t pIndex, const QString& pTarget)
{
    zip_file_t* entry = zip_fopen_index(pArchive, pIndex, 0);
    if (!entry)
        return false;
    QSaveFile file(ApiPath(pTarget));
    bool ok = file.open(QIODevice::WriteOnly);
    // 64 KiB on the stack per call.
    char buffer[64 * 1024];
    while (ok)
    {
        const zip_int64_t read = zip_fread(entry, buffer, sizeof(buffer));
        if (read < 0)
            ok = false;
        else if (read == 0)
            break;
        else if (file.write(buffer, read) != read)
            ok = false;
    }
    zip_fclose(entry);
    // A damaged entry leaves nothing behind: the file is only renamed into place when complete.
    return ok && CommitWhole(file);
}
} // namespace

bool ZipFile(const QString& pFileName, const QString& pZipFileName, const QString& pPassword)
{
    if (!pPassword.isEmpty())
        return ZipFilesEncrypted({pFileName}, pZipFileName, pPassword);
    return ZipFiles({pFileName}, pZipFileName, false, false);
}

bool ZipFiles(const QStringList& pFiles, const QString& pZipFileName, bool pKeepPaths,
              bool pKeepDriveAsFolder)
{
    TZipArchive archive = OpenForWriting(pZipFileName);
    for (const QString& file : pFiles)
    {
        QString name;
        if (!pKeepPaths)
            name = QFileInfo(file).fileName();
        else
            name = PathWithoutRoot(file, pKeepDriveAsFolder);
        AddFile(archive.get(), file, name);
    }
    // Fewer entries than files means some were overwritten by a duplicate name.
    const bool complete = zip_get_num_entries(archive.get(), 0) == pFiles.size();
    CloseArchive(archive, pZipFileName);
    return complete;
}

bool ZipFilesEncrypted(const QStringList& pFiles, const QString& pZipFileName,
                       const QString& pPassword)
{
    if (pFiles.isEmpty())
        return false;
    try
    {
        // The old archive is removed before anything else. If a later step fails, it is gone and
        // no new one exists.
        if (FileExists(pZipFileName))
            DeleteFile(pZipFileName, true);

        // base narrows to the folder prefix shared by all files, and entry names are made relative
        // to it.
        QString base = AbsoluteFolderOf(pFiles.first());
        for (const QString& file : pFiles)
            base = CommonPrefix(base, AbsoluteFolderOf(file), true);

        TZipArchive archive = OpenForWriting(pZipFileName);
        const QByteArray password = pPassword.toUtf8();
        for (const QString& file : pFiles)
        {
            QString name = file.startsWith(u'/') ? QDir::cleanPath(file)
                                                 : QDir::current().absoluteFilePath(file);
            if (file.startsWith(QLatin1String("//")))
                name.prepend(u'/');
            // Removes the first case-insensitive occurrence of base plus "/". A file not under
            // base keeps its full path without the leading slash.
            const qsizetype at = name.indexOf(base + u'/', 0, Qt::CaseInsensitive);
            if (at >= 0)
                name.remove(at, base.size() + 1);
            if (name.startsWith(u'/'))
                name.remove(0, 1);
            const zip_int64_t index = AddFile(archive.get(), file, name);
            // An empty password leaves entries unencrypted. A failure returns false, and the
            // unclosed archive is discarded.
            if (!password.isEmpty() &&
                zip_file_set_encryption(archive.get(), static_cast<zip_uint64_t>(index),
                                        ZIP_EM_AES_256, password.constData()) != 0)
                return false;
        }
        CloseArchive(archive, pZipFileName);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool VerifyZipArchive(const QString& pZipFileName, const QStringList& pFiles,
                      const QString& pPassword)
{
    int error = 0;
    // Through the path mapping, as it was written: a network path is reached below its mount.
    TZipArchive archive(
        zip_open(NativePath(pZipFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    // Entries are matched to pFiles by position, so the list must be in the order the files were
    // added.
    if (!archive || zip_get_num_entries(archive.get(), 0) != pFiles.size())
        return false;
    const QByteArray password = pPassword.toUtf8();
    if (!password.isEmpty() && zip_set_default_password(archive.get(), password.constData()) != 0)
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!entry)
            return false;
        // libzip compares the checksum when the last byte has been read.
        qint64 size = 0;
        zip_int64_t got = 0;
        while ((got = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
            size += got;
        zip_fclose(entry);
        // A negative read means a damaged entry or a wrong checksum or password. Each entry's size
        // must equal its file's current size.
        if (got < 0 || size != GetFileSize(pFiles.at(i)) || !FileExists(pFiles.at(i)))
            return false;
    }
    return true;
}

QString UnzipFile(const QString& pZipFileName, const QString& pTargetFolder,
                  const QString& pEntryName, bool pKeepArchivePath)
{
    int error = 0;
    TZipArchive archive(zip_open(NativePath(pZipFileName).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return {};
    if (!DirectoryExists(pTargetFolder) && !ForceDirectories(pTargetFolder))
        throw EOSError::CreateWithPath(3, pTargetFolder);

    // Only the last segment of pEntryName counts. "docs/Readme.txt" matches the first file entry
    // named "readme.TXT" in any folder, compared without regard to case.
    const QString wanted = pEntryName.section(u'/', -1);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName);
        if (name.endsWith(u'/'))
            continue;
        if (name.section(u'/', -1).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;

        // Without the archive path, the file is named with the requested spelling, not the
        // entry's.
        const QString relative = pKeepArchivePath ? name : wanted;
        if (!StaysInside(relative))
            return {};
        const QString target = JoinInside(pTargetFolder, relative);
        const QString folder = AbsoluteFolderOf(target);
        if (!DirectoryExists(folder) && !ForceDirectories(folder))
            throw EOSError::CreateWithPath(3, folder);
        if (!ExtractEntry(archive.get(), static_cast<zip_uint64_t>(i), target))
            return {};
        return target;
    }
    return {};
}
