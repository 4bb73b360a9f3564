#pragma once

#include "core/paths/TQuorShellFolder.h"

#include <QString>
#include <QStringList>

#include <functional>

// The library's static path class: joins, splits, compares, judges and repairs paths, converts
// between local and network form, and names the program's own and the special folders.
//
// Paths use "/" as their only delimiter and compare exactly, as the file system does; file
// extensions compare without case. A local path starts at the root "/"; a network path is
// "//server/share/..." and is local only while a network file system of that share is mounted.
class TPath
{
public:
    TPath() = delete;

    // --- syntax ---
    // Joins two paths; with a rooted base "." and ".." are resolved. A relative part with one
    // leading "/" counts as relative to the base. Both empty raises EInvalidPathException.
    static QString Combine(const QString& pBasePath, const QString& pRelativePath);
    static QString Combine(const QStringList& pPaths);
    // The folder part; raises EInvalidArgumentValue for a root, a bare server or a folder path.
    static QString ExtractFilePath(const QString& pFilePath);
    static QString GetParentFolder(const QString& pPath);
    static QString ExtractFileName(const QString& pFilePath);
    // With the dot; empty when longer than pMaxExtensionsLength (when that is above 0).
    static QString ExtractFileExtension(const QString& pFileName, int pMaxExtensionsLength = 0);
    static QString ExtractFullPathWithoutExtension(const QString& pPath);
    static QString RemoveFileExtension(const QString& pFilePath, const QString& pExtension);
    static QString EnsureFileExtension(const QString& pFilePath, const QString& pExtension);
    static QString ReplaceFileExtension(const QString& pFilePath, const QString& pExtension);
    static QString AddFileNameInFix(const QString& pFileName, const QString& pInFix);
    // Removes one trailing "/"; the root "/" stays.
    static QString ExcludeTrailingPathDelimiter(const QString& pPath);
    static bool IsPathDelimiter(const QString& pPath, int pIndex);
    static QString ReplaceLastPart(const QString& pPath, const QString& pNewName);
    static QString ReplaceRootDirectory(const QString& pFullPath, const QString& pOldRootDir,
                                        const QString& pNewRootDir);
    static QString RemoveLeadingParentDirectories(const QString& pPath, int pNumberOfParents);
    // Without the root "/" or the "//server/share/" part.
    static QString ExtractFullPathWithoutDrive(const QString& pFileName);
    // The mount point holding a local path, or "//server/share" of a network path; empty for a
    // relative path. The root stays "/" either way.
    static QString GetDrive(const QString& pPathOrFullFileName,
                            bool pRemoveTrailingBackslash = false);
    static QString GetDomain(const QString& pUNCPath);
    static bool IsRelative(const QString& pPath);
    static bool IsAbsolute(const QString& pPath);
    static bool IsRooted(const QString& pPath);
    static QString RemoveRelativeParts(const QString& pPath);
    static QString MakeCanonic(const QString& pPath);
    // The path to hand to a file-system call. Local paths pass unchanged (there is no long-path
    // prefix here); a network path "//server/share/x" becomes its path below the mount point of
    // that share, or, when the share is not mounted, "/dev/null//server/share/x", on which every
    // file call fails as "path not found" instead of touching "/server/share/x" on the local
    // disk. Dot segments are always removed, so pPathIsCanonic changes nothing.
    static QString GetUnicodeAPICallPath(const QString& pPath, bool pPathIsCanonic = false);
    // The network path back from the form of an unmounted share; other paths unchanged.
    static QString RevertUnicodeAPICallPath(const QString& pPath);
    // The path is the form GetUnicodeAPICallPath gives a network path of an unmounted share.
    static bool IsUnicodeAPICallPath(const QString& pPath);
    static int GetDepth(const QString& pPath, bool pMakeCanonic = false);
    static QString SplitPathWithWildcards(const QString& pPath, QString& pWilcardPart);
    static bool Equals(const QString& pPath1, const QString& pPath2, bool pMakeCanonic = false,
                       bool pCheckAllPathConventions = false);
    static bool IsSubPathOf(const QString& pPath, const QString& pSubPath,
                            bool pUnifyGivenPaths = true);
    static bool IsSubPathOf(const QStringList& pPaths, const QString& pSubPath);
    static void GetSubPath(const QString& pFullPath, const QString& pFolder,
                           QString& lRelPathFolder);
    static bool GetSuperiorPath(const QString& pPath1, const QString& pPath2, bool pPathsAreFiles,
                                QString& pSuperiorPath);
    static bool GetSuperiorPath(const QStringList& pPaths, bool pPathsAreFiles,
                                QString& pSuperiorPath);
    // Both on the same mount point or share.
    static bool ShareSameRoot(const QString& pPath1, const QString& pPath2);
    static bool ShareSameRoot(const QStringList& pPaths);

    // --- product and special folders ---
    // "<application data>/QUOR Software/<name>/"; relative when the folder is unknown.
    static QString GetAppDataPath(const QString& pAppName, bool pAllUserPath, bool pForceDirectory);
    static QString GetAppDataPath();
    // "<special folder>/[QUOR Software/]<name>/", created owner-only on request; empty when this
    // platform has no such folder.
    static QString GetProductPathForSpecialFolder(TQuorShellFolder pFolder, const QString& pAppName,
                                                  bool pForceDirectories = false);
    static QString ExpandSpecialFolder(const QString& pPath);
    static QString NormalizeSpecialFolder(const QString& pPath);
    static QString GetExecutingModuleDir();
    // Stands another folder in for the executable's, so that tests of files looked up beside the
    // program never write into the build tree; an empty path restores the real folder.
    static void SetExecutingModuleDir(const QString& pFolder);
    static QString GetCurrentDir();
    static QString GetCurrentDrive();
    // The temporary folder with a trailing "/".
    static QString GetTempPath();
    static QString GetWindowsPath();

    // --- validity, uniqueness, classification ---
    static bool IsPath(const QString& pString);
    static QString GetValidFileName(const QString& pFileName, QChar pNewChar = u'_',
                                    bool dos8_3 = false);
    static QString GetValidDirectoryPath(const QString& pFolderPath, QChar pNewChar = u'_');
    static QString GetValidFilePath(const QString& pFilepath, QChar pNewChar = u'_');
    // The name itself when free, else "name (2).ext", "name (3).ext", ...
    static QString GetUniqueFileName(const QString& pFullFileName);
    static QString GetUniqueFileName(const QString& pFileName, const QString& pFilePath);
    // Shortens the path with "..." in place of middle characters to fit pPixel pixels.
    static QString CompactPath(const QString& pPath, int pPixel);
    // Measures text in pixels for CompactPath; a window library installs its font metrics here.
    static void SetTextWidthMeasure(std::function<int(const QString&)> pMeasure);
    static QString RemoveDriveIndicatorChar(const QString& pPath);
    static bool IsSystemFolder(const QString& pPath);
    static bool IsSystemCriticalFolder(const QString& pPath);
    static bool IsSystemVolumeInformationFolder(const QString& pPath);
    static bool IsRecycleBinFolder(const QString& pPath);
    static bool IsShadowCopy(const QString& pPath);

    // --- network and local form ---
    static QString ToUNC(const QString& pPath, bool pRetunEmptyStringIfFails = false);
    static QString ToUNCCanonic(const QString& pPath, const QString& pHostName = {});
    static QString ToLocal(const QString& pPath, bool pRetunEmptyStringIfFails = false,
                           bool pForceConvertion = false);
    static QString MappedDriveToUNC(const QString& pPath);
    static QString GetUniversalName(const QString& pPath);
    static QString NetShareToLocalPath(const QString& pPath);
    static bool ServerEquals(const QString& pUNCPath1, const QString& pUNCPath2);
    static void InitializeUNCPathCache();

    // Forgets the module's caches: the application-data path, the special-folder lists and the
    // network-path cache, so that a changed HOME, XDG folder or mount table is read again.
    static void ResetCaches();
};
