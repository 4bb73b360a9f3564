// Judging and repairing paths: validity, free file names, display shortening, classification.
#include "core/paths/TPath.h"

#include "core/paths/EInvalidPathException.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/IShellServices.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace
{
constexpr char16_t Del = 127;
constexpr char16_t Tab = 9;

// Not allowed in a file name: besides "/" and NUL, which this file system forbids, the
// characters other systems forbid, so that names stay portable.
bool IsInvalidFileNameChar(QChar pChar)
{
    static const QString invalid = QStringLiteral(":\\/*?<>|\"") + QChar(Del) + QChar(Tab);
    return invalid.contains(pChar);
}

// Not allowed in a folder path; "/" is the delimiter, and "\" is the other systems' one.
bool IsInvalidFolderChar(QChar pChar)
{
    static const QString invalid = QStringLiteral("\"*:<>?|\\") + QChar(Del);
    return pChar.unicode() < 32 || invalid.contains(pChar);
}

// Characters that make a rooted text no path.
bool IsNoPathChar(QChar pChar)
{
    static const QString invalid = QStringLiteral("\\*?<>|\"") + QChar(Del) + QChar(Tab);
    return invalid.contains(pChar);
}

// Leading and trailing blanks and control characters go.
QString TrimControl(const QString& pText)
{
    qsizetype start = 0, end = pText.size();
    while (start < end && pText[start].unicode() <= 32)
        ++start;
    while (end > start && pText[end - 1].unicode() <= 32)
        --end;
    return pText.mid(start, end - start);
}

// A replacement that is itself not allowed would leave the name broken; such characters are
// dropped instead.
bool UsableReplacement(QChar pChar, bool pForFileName)
{
    if (pChar.isNull() || pChar == u'/' || pChar.unicode() < 32)
        return false;
    return pForFileName ? !IsInvalidFileNameChar(pChar) : !IsInvalidFolderChar(pChar);
}

std::function<int(const QString&)>& TextWidthMeasure()
{
    static std::function<int(const QString&)> measure;
    return measure;
}

QMutex& MeasureLock()
{
    static QMutex lock;
    return lock;
}

int TextWidth(const QString& pText)
{
    QMutexLocker lock(&MeasureLock());
    if (TextWidthMeasure())
        return TextWidthMeasure()(pText);
    // Without font metrics: the average width of a character of the usual user-interface font.
    return static_cast<int>(pText.size()) * 7;
}
} // namespace

bool TPath::IsPath(const QString& pString)
{
    if (!IsRooted(pString) || TQuorPathList::IsUncServer(pString))
        return false;
    for (QChar character : pString)
        if (IsNoPathChar(character))
            return false;
    return true;
}

QString TPath::GetValidFileName(const QString& pFileName, QChar pNewChar, bool dos8_3)
{
    const bool replace = UsableReplacement(pNewChar, true);
    QString name = dos8_3 ? pFileName.left(8) : pFileName;
    if (dos8_3 && replace)
        name.replace(u'.', pNewChar);
    else if (dos8_3)
        name.remove(u'.');
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
    {
        const QChar character = name[i];
        const bool last = i == name.size() - 1;
        // A control character at the end (a TAB, say) is left for the trim below, so it goes away
        // entirely instead of being replaced.
        const bool control = character.unicode() < 32;
        const bool invalid = control ? !last : IsInvalidFileNameChar(character);
        if (!invalid)
            result += character;
        else if (replace)
            result += pNewChar;
    }
    return TrimControl(result);
}

QString TPath::GetValidDirectoryPath(const QString& pFolderPath, QChar pNewChar)
{
    const bool replace = UsableReplacement(pNewChar, false);
    QString result;
    bool lastWasDelimiter = false;
    for (QChar character : pFolderPath)
    {
        if (IsInvalidFolderChar(character))
        {
            if (replace)
                result += pNewChar;
            continue;
        }
        if (character == u'/')
        {
            while (result.endsWith(u' '))
                result.chop(1);
            if (!lastWasDelimiter)
            {
                result += character;
                lastWasDelimiter = true;
            }
            else if (result.size() == 1)
                result += character; // the leading "//" of a network path survives
            continue;
        }
        if (character == u' ' && lastWasDelimiter)
            continue;
        result += character;
        lastWasDelimiter = false;
    }
    return TrimControl(result);
}

QString TPath::GetValidFilePath(const QString& pFilepath, QChar pNewChar)
{
    const QString parent = GetParentFolder(pFilepath);
    const QString name = ExtractFileName(pFilepath);
    if (parent.isEmpty() && name.isEmpty())
        return pFilepath;
    const QString validParent = GetValidDirectoryPath(parent, pNewChar);
    const QString validName = GetValidFileName(name, pNewChar, false);
    // Nothing usable left: an empty text rather than an error.
    if (validParent.isEmpty() && validName.isEmpty())
        return {};
    return Combine(validParent, validName);
}

QString TPath::GetUniqueFileName(const QString& pFullFileName)
{
    ExtractFilePath(pFullFileName); // raises for a folder path
    // Split at the last delimiter itself: the folder part of "a/x.txt" is "a/", where
    // ExtractFilePath gives no folder for such a short one, and the name would move elsewhere.
    const qsizetype delimiter = pFullFileName.lastIndexOf(u'/');
    return GetUniqueFileName(pFullFileName.mid(delimiter + 1), pFullFileName.left(delimiter + 1));
}

QString TPath::GetUniqueFileName(const QString& pFileName, const QString& pFilePath)
{
    // No folder means the current one, not the root.
    const QString folder =
        pFilePath.isEmpty() || pFilePath.endsWith(u'/') ? pFilePath : pFilePath + u'/';
    const auto taken = [](const QString& pCandidate) {
        const QFileInfo info(GetUnicodeAPICallPath(pCandidate));
        return info.exists() || info.isSymLink();
    };
    const QString candidate = folder + pFileName;
    if (!taken(candidate))
        return candidate;
    const QString extension = ExtractFileExtension(pFileName);
    const QString stem = pFileName.left(pFileName.size() - extension.size());
    for (int number = 2; number < 10000; ++number)
    {
        const QString numbered = folder + stem + QStringLiteral(" (%1)").arg(number) + extension;
        if (!taken(numbered))
            return numbered;
    }
    throw EInvalidPathException(QStringLiteral("No unique file name could be found for path \"") +
                                candidate + u'"');
}

QString TPath::CompactPath(const QString& pPath, int pPixel)
{
    if (TextWidth(pPath) <= pPixel)
        return pPath;
    const QString ellipsis = QStringLiteral("...");
    const qsizetype delimiter = pPath.lastIndexOf(u'/');
    const QString name = pPath.mid(delimiter + 1);
    const QString folder = delimiter < 0 ? QString() : pPath.left(delimiter);
    // Middle characters of the folder give way first; the name stays whole as long as it can.
    if (delimiter >= 0)
        for (qsizetype keep = folder.size() - 1; keep >= 0; --keep)
        {
            const QString candidate = folder.left(keep) + ellipsis + u'/' + name;
            if (TextWidth(candidate) <= pPixel)
                return candidate;
        }
    for (qsizetype keep = name.size() - 1; keep >= 0; --keep)
    {
        const QString candidate = name.left(keep) + ellipsis;
        if (TextWidth(candidate) <= pPixel)
            return candidate;
    }
    return ellipsis;
}

void TPath::SetTextWidthMeasure(std::function<int(const QString&)> pMeasure)
{
    QMutexLocker lock(&MeasureLock());
    TextWidthMeasure() = std::move(pMeasure);
}

QString TPath::RemoveDriveIndicatorChar(const QString& pPath)
{
    if (pPath.startsWith(QLatin1String("//")))
        return QStringLiteral("_UNC_") + pPath.mid(1);
    if (pPath.startsWith(u'/'))
        return pPath.mid(1); // the root has no name to keep as a folder
    return pPath;
}

bool TPath::IsSystemVolumeInformationFolder(const QString& pPath)
{
    return pPath.contains(QLatin1String("/lost+found"));
}

bool TPath::IsRecycleBinFolder(const QString& pPath)
{
    // Trash folders of other volumes, and the user's own trash.
    const std::shared_ptr<IShellServices> shell = IShellServices::Service();
    const QString trashFiles = shell ? shell->TrashFilesFolder() : QString();
    if (pPath.contains(QLatin1String("/.Trash")))
        return true;
    if (trashFiles.isEmpty())
        return false;
    const QString userTrash = QFileInfo(trashFiles).path();
    return SamePath(pPath, userTrash) || TQuorPathList::IsSubPathOf(userTrash, pPath);
}

bool TPath::IsSystemFolder(const QString& pPath)
{
    if (IsSystemVolumeInformationFolder(pPath))
        return true;
    static const QStringList systemFolders = {
        QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
        QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
        QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/opt"),
        QStringLiteral("/proc"),  QStringLiteral("/run"),    QStringLiteral("/sbin"),
        QStringLiteral("/sys"),   QStringLiteral("/usr"),    QStringLiteral("/var")};
    for (const QString& folder : systemFolders)
        if (SamePath(pPath, folder) || TQuorPathList::IsSubPathOf(folder, pPath))
            return true;
    return false;
}

bool TPath::IsSystemCriticalFolder(const QString& pPath)
{
    return IsSystemFolder(pPath) && !pPath.contains(QLatin1String("/tmp/")) &&
           !pPath.contains(QLatin1String("/var/cache/")) &&
           !pPath.endsWith(QLatin1String(".OLD"), Qt::CaseInsensitive) &&
           !pPath.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive);
}

bool TPath::IsShadowCopy(const QString& pPath)
{
    return pPath.contains(QLatin1String("@GMT-"));
}
