/*
 * Compares and prints version numbers, and reads the version facts of files. Parse, FromFloat and
 * Assign fill the four numbers and the extra text, and ToString, ToFloat and CompareTo read them
 * back. GetFileInfo is the single place that reads a file: it builds a TFileVersionInfo through
 * CreateFileVersionInfo and picks one field, or all of them, as text. GetFileVersion,
 * GetFileVersionFloat and ResFileEqualsAppFileVersion all go through it. Product-version texts are
 * kept per path in a process-wide cache that is shared by every thread.
 */
#include "core/utils/TVersion.h"

#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/TLastAccessTimeGuard.h"
#include "core/utils/TThreadSafeCache.h"

#include "RemitraBuild.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace
{
// The product-version texts of files, keyed by path; the title bar, dialogs and logs ask often.
TThreadSafeCache<QString, QString>& ProductVersionCache()
{
    // A function-local static is built on first use, so callers on any thread get the same cache.
    static TThreadSafeCache<QString, QString> cache;
    return cache;
}

// The running executable's path (stands in for the system information's executing file).
QString ExecutingFile()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool IsExecutingFile(const QString& pPath)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing file never counts as
    // the executable.
    const QString canonical = QFileInfo(pPath).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(ExecutingFile()).canonicalFilePath();
}

TFileVersionInfo BuildVersionInfo()
{
    TFileVersionInfo info;
    info.CompanyName = QStringLiteral("QUOR Software");
    info.ProductName = QStringLiteral("Remitra");
    info.FileDescription = QStringLiteral("Remitra");
    info.InternalName = QStringLiteral(REMITRA_PRODUCT_ID);
    info.OriginalFileName = QFileInfo(ExecutingFile()).fileName();
    // The fourth part is always 0, so Parse gives the build's major, minor and patch with bugfix
    // 0.
    info.FileVersion = QStringLiteral("%1.%2.%3.0")
                           .arg(REMITRA_VERSION_MAJOR)
                           .arg(REMITRA_VERSION_MINOR)
                           .arg(REMITRA_VERSION_PATCH);
    info.ProductVersion = QStringLiteral(REMITRA_VERSION_TEXT);
    info.Comments = QStringLiteral("Build date: " REMITRA_BUILD_DATE);
    info.FileFunction = QStringLiteral("Application");
#ifndef NDEBUG
    // Left false in builds that define NDEBUG.
    info.DebugBuild = true;
#endif
    return info;
}

// What the first bytes of a file say about its kind: an ELF executable or shared object, or a
// static library archive. Empty when the file is neither.
QString InferFileFunction(const QByteArray& pHead, bool pExecutable)
{
    if (pHead.startsWith("!<arch>\n"))
        return QStringLiteral("Static-link Library");
    if (!pHead.startsWith("\x7f"
                          "ELF") ||
        pHead.size() < 18)
        return {};
    // In the ELF identification, byte 5 is the data encoding, and 2 means big-endian. e_type is
    // the 16-bit field at offsets 16 and 17, so the two bytes swap roles with the byte order.
    const bool bigEndian = pHead.at(5) == 2;
    const quint8 low = static_cast<quint8>(pHead.at(bigEndian ? 17 : 16));
    const quint8 high = static_cast<quint8>(pHead.at(bigEndian ? 16 : 17));
    switch (high << 8 | low)
    {
    case 2: // ET_EXEC
        return QStringLiteral("Application");
    case 3: // ET_DYN: position-independent programs and shared objects alike
        return pExecutable ? QStringLiteral("Application") : QStringLiteral("DLL");
    default:
        return QStringLiteral("Unknown");
    }
}

QString BoolText(bool pValue)
{
    return pValue ? QStringLiteral("-1") : QStringLiteral("0");
}

QString AllText(const TFileVersionInfo& pInfo)
{
    const QStringList lines{
        QStringLiteral("CompanyName= ") + pInfo.CompanyName,
        QStringLiteral("FileDescription= ") + pInfo.FileDescription,
        QStringLiteral("FileVersion= ") + pInfo.FileVersion,
        QStringLiteral("InternalName= ") + pInfo.InternalName,
        QStringLiteral("LegalCopyRight= ") + pInfo.LegalCopyRight,
        QStringLiteral("LegalTradeMarks= ") + pInfo.LegalTradeMarks,
        QStringLiteral("OriginalFileName= ") + pInfo.OriginalFileName,
        QStringLiteral("ProductName= ") + pInfo.ProductName,
        QStringLiteral("ProductVersion= ") + pInfo.ProductVersion,
        QStringLiteral("Comments= ") + pInfo.Comments,
        QStringLiteral("SpecialBuildStr= ") + pInfo.SpecialBuildStr,
        QStringLiteral("PrivateBuildStr= ") + pInfo.PrivateBuildStr,
        QStringLiteral("FileFunction= ") + pInfo.FileFunction,
        QStringLiteral("DebugBuild= ") + BoolText(pInfo.DebugBuild),
        QStringLiteral("PreRelease= ") + BoolText(pInfo.PreRelease),
        QStringLiteral("SpecialBuild= ") + BoolText(pInfo.SpecialBuild),
        QStringLiteral("PrivateBuild= ") + BoolText(pInfo.PrivateBuild),
        QStringLiteral("Patched= ") + BoolText(pInfo.Patched),
        QStringLiteral("InfoInferred= ") + BoolText(pInfo.InfoInferred),
    };
    // Each field is one "Name= value" line, and lines are joined with CR LF. The booleans print as
    // "-1" or "0".
    return lines.join(QStringLiteral("\r\n"));
}

int PartToInt(const QString& pPart)
{
    bool ok = false;
    const int value = pPart.toInt(&ok);
    // Empty or non-numeric parts give 0 instead of failing, so "3.x" parses as 3.0.
    return ok ? value : 0;
}
} // namespace

TVersion::TVersion(int pMajor, int pMinor, int pRevision, int pBugfix)
    : fMajor(pMajor), fMinor(pMinor), fRevision(pRevision), fBugfix(pBugfix)
{}

void TVersion::Assign(int pMajor, int pMinor, int pRevision, int pBugfix)
{
    fMajor = pMajor;
    fMinor = pMinor;
    fRevision = pRevision;
    fBugfix = pBugfix;
}

TVersion TVersion::Parse(const QString& pVersionStr)
{
    const QString text = pVersionStr.trimmed();
    TVersion result;
    QList<int> numbers;
    qsizetype start = 0;
    // The <= lets a trailing dot yield one more, empty part: "3." gives 3 and then 0.
    while (start <= text.size() && numbers.size() < 4)
    {
        qsizetype end = text.indexOf(u'.', start);
        if (end < 0)
            end = text.size();
        QString part = text.mid(start, end - start);
        const qsizetype blank = part.indexOf(u' ');
        if (blank >= 0)
        {
            // The extra text is the rest of the whole text, not of this part, so it may contain
            // dots. For "3.2 rc.1", the second part is "2 rc", the 2 is kept and the extra text
            // becomes "rc.1".
            result.fExtraInfo = text.mid(start + blank + 1);
            numbers.append(PartToInt(part.left(blank)));
            break;
        }
        numbers.append(PartToInt(part));
        if (end >= text.size())
            break;
        start = end + 1;
    }
    numbers.resize(4);
    result.Assign(numbers[0], numbers[1], numbers[2], numbers[3]);
    return result;
}

TVersion TVersion::Invalid()
{
    return TVersion(-1, 0, 0, 0);
}

TVersion TVersion::FromFloat(double pValue)
{
    TVersion result;
    const double major = std::trunc(pValue);
    // Example 3.25: major 3, tenths 2.5, minor 2, revision nearbyint(0.5*10)=5, so 3.2.5.0.
    // Rounding absorbs binary error: 3.21 gives tenths just above 2.1 and revision 1.
    const double tenths = (pValue - major) * 10;
    const double minor = std::trunc(tenths);
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    result.Assign(int(major), int(minor), int(std::nearbyint((tenths - minor) * 10)), 0);
    return result;
}

double TVersion::ToFloat() const
{
    // The inverse of FromFloat. Bugfix and extra text are lost, and a revision of 10 or more
    // spills into the minor digit.
    return fMajor + fMinor / 10.0 + fRevision / 100.0;
}

QString TVersion::ToString() const
{
    QString result = QStringLiteral("%1.%2").arg(fMajor).arg(fMinor);
    // The revision prints whenever a bugfix does, even when the revision is 0.
    if (fBugfix != 0)
        result += QStringLiteral(".%1.%2").arg(fRevision).arg(fBugfix);
    else if (fRevision != 0)
        result += QStringLiteral(".%1").arg(fRevision);
    if (!fExtraInfo.isEmpty())
        result += u' ' + fExtraInfo;
    return result;
}

int TVersion::CompareTo(const TVersion& pVersion) const
{
    if (fMajor != pVersion.fMajor)
        return fMajor > pVersion.fMajor ? 1 : -1;
    if (fMinor != pVersion.fMinor)
        return fMinor > pVersion.fMinor ? 1 : -1;
    if (fRevision != pVersion.fRevision)
        return fRevision > pVersion.fRevision ? 1 : -1;
    if (fBugfix == pVersion.fBugfix)
        return QString::compare(fExtraInfo, pVersion.fExtraInfo, Qt::CaseInsensitive);
    if (fBugfix == 0 || pVersion.fBugfix == 0)
        return 0;
    return fBugfix > pVersion.fBugfix ? 1 : -1;
}

QString TVersion::GetFileInfo(TFileInfoKey pKeyInfo, const QString& pPath, bool pKeepLastAccessTime)
{
    const QString path = pPath.isEmpty() ? ExecutingFile() : pPath;
    if (pKeyInfo == fiProductVersion)
    {
        QString cached;
        // Only the product version is looked up in the cache. Other keys read the file each time.
        if (ProductVersionCache().TryGetValue(path, cached))
            return cached;
    }

    QString result;
    {
        // The guard is scoped to this block, so it is gone before the result is cached or
        // returned.
        TLastAccessTimeGuard accessTime(path, pKeepLastAccessTime);
        const TFileVersionInfo info = CreateFileVersionInfo(path);
        // Keys not listed give an empty result.
        switch (pKeyInfo)
        {
        case fiAll:
            result = AllText(info);
            break;
        case fiVersionAll:
            result = info.ProductVersion + QStringLiteral(" (") + info.FileVersion + u')';
            break;
        case fiFileVersion:
            result = info.FileVersion.trimmed();
            break;
        case fiProductVersion:
            result = info.ProductVersion.trimmed();
            break;
        case fiInternalName:
            result = info.InternalName;
            break;
        case fiProductName:
            result = info.ProductName;
            break;
        }
    }

    if (pKeyInfo == fiProductVersion)
        ProductVersionCache().Add(path, result);
    return result;
}

TVersion TVersion::GetFileVersion(const QString& pPath, bool pKeepLastAccessTime)
{
    return Parse(GetFileInfo(fiFileVersion, pPath, pKeepLastAccessTime));
}

double TVersion::GetFileVersionFloat(const QString& pFileName, bool pKeepLastAccessTime)
{
    const QStringList parts =
        GetFileInfo(fiFileVersion, pFileName, pKeepLastAccessTime).split(u'.');
    // A file without a version gives an empty text, which splits into one part, so the result is
    // -1.
    if (parts.size() < 2)
        return -1;
    // One snapshot, so that the separator written and the one read are the same.
    const auto settings = FormatSettings();
    const QString text = parts[0] + settings->DecimalSeparator + parts[1] +
                         (parts.size() > 2 ? parts[2] : QString());
    double value = 0;
    return TryStrToFloat(text, value, *settings) ? value : -1;
}

TFileVersionInfo TVersion::CreateFileVersionInfo(const QString& pAppNamePath)
{
    // The executable's facts come from the build, never from its bytes.
    if (IsExecutingFile(pAppNamePath))
        return BuildVersionInfo();

    TFileVersionInfo info;
    QFile file(pAppNamePath);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    // 64 bytes cover the 18 that InferFileFunction needs. A shorter file is still classified when
    // it is a static archive.
    const QByteArray head = file.read(64);
    const bool executable = QFileInfo(pAppNamePath).isExecutable();
    info.FileFunction = InferFileFunction(head, executable);
    info.InfoInferred = !info.FileFunction.isEmpty();
    return info;
}

bool TVersion::ResFileEqualsAppFileVersion(const QString& pResFileExtension)
{
    const QString app = ExecutingFile();
    QString resFile = app;
    // "/opt/app/remitra" with "res" gives "/opt/app/remitra.res", and "app.exe" gives "app.res".
    if (resFile.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        resFile.chop(4);
    resFile += u'.' + pResFileExtension;
    // A missing resource file reads as 0.0.0.0. That equals the executable's version only if the
    // build is 0.0.0.
    return GetFileVersion(app, false).Equal(GetFileVersion(resFile, false));
}
