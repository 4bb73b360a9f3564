/*
 * Holds stateless path helpers for a system whose paths use "/" and whose network shares are
 * reached through local mount points. Every helper that touches the disk first maps a
 * "//server/share" path to its mounted local form through the mount table, and gives up when that
 * form is empty. The remaining helpers are text tests on paths, template expansion, special-folder
 * look-up with fallbacks, and byte-size formatting.
 */
#include "core/paths/Nodewalk.h"

#include "core/paths/FileDrive.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/IShellServices.h"
#include "core/utils/PlatformApi.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <sys/statvfs.h>

#include <cerrno>
#include <cmath>

namespace
{
// The local form of a path: a network path becomes the path below its mount point, or empty when
// its share is not mounted, so that no call ever waits on the network.
QString LocalForm(const QString& pPath)
{
    if (pPath.startsWith(QLatin1String("//")))
        return TMountTable::NetworkToLocal(pPath);
    return pPath;
}

bool VolumeAnswers(const QString& pPath, struct statvfs& pInfo)
{
    const QString local = LocalForm(pPath);
    if (local.isEmpty())
        return false;
    // Only a zero return counts as success; errno is left as statvfs set it.
    return ::statvfs(QFile::encodeName(local).constData(), &pInfo) == 0;
}

// Letters a-z fold; every other character compares exactly.
bool SameIgnoringAsciiCase(const QString& pA, const QString& pB)
{
    // Lengths must match before the loop runs. Only A-Z are lowered (by adding 32), so ".TXT"
    // matches ".txt" but "É" still differs from "é".
    if (pA.size() != pB.size())
        return false;
    for (qsizetype i = 0; i < pA.size(); ++i)
    {
        char16_t a = pA[i].unicode(), b = pB[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a += 32;
        if (b >= u'A' && b <= u'Z')
            b += 32;
        if (a != b)
            return false;
    }
    return true;
}
} // namespace

QString GetSpecialFolderPath(TQuorShellFolder pFolder)
{
    // The namespace's answer when it is there, so that paths and the shell's folders agree.
    const std::shared_ptr<IShellServices> shell = IShellServices::Service();
    const QString path = shell ? shell->SpecialFolderPath(pFolder) : SpecialFolderLocation(pFolder);
    if (!path.isEmpty())
        return path;
    // Each x86 folder retries once with its native twin; the native folders do not recurse
    // further.
    if (pFolder == SF_PROGRAM_FILESX86)
        return GetSpecialFolderPath(SF_PROGRAM_FILES);
    if (pFolder == SF_PROGRAM_FILES_COMMONX86)
        return GetSpecialFolderPath(SF_PROGRAM_FILES_COMMON);
    if (pFolder == SF_SYSTEMX86)
        return GetSpecialFolderPath(SF_SYSTEM);
    return path;
}

QString ExpandPathTemplate(const QString& pTemplate)
{
    // Environment variables are expanded before the date and time, so a variable whose value holds
    // "%TIME%" is replaced too. The time uses "-" instead of ":", e.g. 9:05:07 becomes "09-05-07".
    QString result = pTemplate.isEmpty() ? pTemplate : ExpandEnvironmentVariables(pTemplate);
    result.replace(QLatin1String("%DATE%"),
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                   Qt::CaseInsensitive);
    result.replace(QLatin1String("%TIME%"),
                   QTime::currentTime().toString(QStringLiteral("HH-mm-ss")), Qt::CaseInsensitive);
    // The documents folder is looked up only when the placeholder appears.
    if (result.contains(QLatin1String("%MYDOCUMENTS%"), Qt::CaseInsensitive))
        result.replace(QLatin1String("%MYDOCUMENTS%"), GetSpecialFolderPath(SF_PERSONAL),
                       Qt::CaseInsensitive);
    return result;
}

bool IsDriveOrShareRoot(const QString& pPath)
{
    if (pPath.isEmpty())
        return false;
    // Without a trailing "/", the whole path must be the drive; with one, the drive plus that
    // slash. So "//srv/docs/" matches and "//srv/docs/x" does not. For "/", both sides are empty,
    // so the root counts.
    if (!pPath.endsWith(u'/'))
        return ExtractFileDrive(pPath) == pPath;
    return ExtractFileDrive(pPath) == pPath.left(pPath.size() - 1);
}

bool IsDriveAccessible(const QString& pPath)
{
    if (TQuorPathList::IsUncServer(pPath))
        return true;
    struct statvfs info;
    // A local path has an empty drive part, so this asks about "/" itself rather than the path's
    // own mount.
    return VolumeAnswers(ExtractFileDrive(pPath) + u'/', info);
}

bool PathExists(const QString& pPath)
{
    // Roots are decided by the volume query, not by QFileInfo.
    if (IsDriveOrShareRoot(pPath))
        return IsDriveAccessible(pPath);
    if (pPath.isEmpty())
        return false;
    const QString local = LocalForm(TPath::ExcludeTrailingPathDelimiter(pPath));
    if (local.isEmpty())
        return false;
    const QFileInfo info(local);
    // isSymLink makes a dangling link, whose target is missing, count as existing.
    return info.exists() || info.isSymLink();
}

QString GetWindowsFolderPath()
{
    const QString path = GetSpecialFolderPath(SF_WINDOWS);
    return path.isEmpty() ? QStringLiteral("/usr") : path;
}

bool IsFileSystemPath(const QString& pPath)
{
    return TQuorPathList::StartsWithDriveLetter(pPath) || TQuorPathList::IsUNCPath(pPath);
}

bool HasUrlProtocol(const QString& pText)
{
    const qsizetype colon = pText.indexOf(u':');
    // Positions 1 and 2 (counted from 1) would be a drive letter on other systems.
    if (colon <= 1)
        return false;
    QString protocol = pText.left(colon);
    if (protocol.startsWith(u'"'))
        protocol.remove(0, 1);
    if (protocol.endsWith(u'"'))
        protocol.chop(1);
    // The protocol must be longer than two characters once its quotes are stripped: "ftp:" passes,
    // while "\"ab\":x" fails.
    return protocol.size() > 2;
}

bool IsSearchMsPath(const QString& pText)
{
    // One single quote is stripped from each end and leading white space is skipped, so "'
    // search-ms:query=x'" counts.
    QString text = pText;
    if (text.startsWith(u'\''))
        text.remove(0, 1);
    if (text.endsWith(u'\''))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start).startsWith(QLatin1String("search-ms:"), Qt::CaseInsensitive);
}

bool HasFileExtension(const QString& pPath, const QString& pExtension)
{
    QString extension = pExtension;
    // A missing dot is added, so "txt" and ".txt" test the same.
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');
    return SameIgnoringAsciiCase(
        TPath::ExtractFileExtension(TPath::ExcludeTrailingPathDelimiter(pPath)), extension);
}

bool IsNetworkPath(const QString& pPath)
{
    if (TQuorPathList::IsUNCPath(pPath))
        return true;
    // A local absolute path counts when its mount is a network file system; "//" paths are left to
    // the tests before and after.
    if (pPath.startsWith(u'/') && !pPath.startsWith(QLatin1String("//")) &&
        TMountTable::MountOf(pPath).IsNetwork())
        return true;
    return TQuorPathList::IsUncServer(pPath);
}

bool SamePath(const QString& pPathA, const QString& pPathB)
{
    // The comparison is case-sensitive, so "/A" and "/a" differ.
    return TPath::ExcludeTrailingPathDelimiter(pPathA) ==
           TPath::ExcludeTrailingPathDelimiter(pPathB);
}

qint64 GetFileSizeByFind(const QString& pPath)
{
    const QString local = LocalForm(TPath::ExcludeTrailingPathDelimiter(pPath));
    if (local.isEmpty())
        return -1;
    const QFileInfo info(local);
    if (!info.exists())
        return -1;
    // A folder reports 0 rather than the size of its directory entry.
    return info.isDir() ? 0 : info.size();
}

bool GetDiskSpace(const QString& pPath, qint64& pTotalBytes, qint64& pFreeBytes)
{
    struct statvfs info;
    // An empty path would become "/" here, so it is refused before the query.
    const QString path = pPath.endsWith(u'/') ? pPath : pPath + u'/';
    if (pPath.isEmpty() || !VolumeAnswers(path, info))
    {
        pTotalBytes = -1;
        pFreeBytes = -1;
        return false;
    }
    // Total counts all blocks and free counts only the blocks available to unprivileged users;
    // both are scaled by the fragment size.
    pTotalBytes = static_cast<qint64>(info.f_blocks) * static_cast<qint64>(info.f_frsize);
    pFreeBytes = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    // errno is cleared on success, so a caller that reads it afterwards sees 0.
    errno = 0;
    return true;
}

QString FormatByteSize(bool pInKilobytes, qint64 pSize)
{
    // A negative size stands for an unknown one and shows nothing.
    if (pSize < 0)
        return {};
    const QLocale locale;
    if (pInKilobytes)
        return locale.toString((pSize + 1023) / 1024) + QStringLiteral(" KB");
    if (pSize < 1024)
        return locale.toString(pSize) + QStringLiteral(" Bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(pSize) / 1024.0;
    int unit = 0;
    // Divides until the value is below 1024 or EB is reached. For example, 1,500,000 bytes is
    // 1464.8 KB, then 1.43 MB.
    while (value >= 1024.0 && unit < 5)
    {
        value /= 1024.0;
        ++unit;
    }
    // Three significant digits, cut rather than rounded, as the file views show them.
    const int decimals = value < 10.0 ? 2 : value < 100.0 ? 1 : 0;
    const double factor = std::pow(10.0, decimals);
    // floor cuts 1.4999 to 1.49 rather than rounding it to 1.50.
    value = std::floor(value * factor) / factor;
    return locale.toString(value, 'f', decimals) + u' ' + QLatin1String(units[unit]);
}

bool IsWow64()
{
    return false;
}
