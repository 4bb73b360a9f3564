#pragma once

#include <QString>
#include <QStringList>

class IQuorProgressControl;

// Folder routines: existence and type tests, creating a folder with its parents, deleting a tree
// (a whole drive only after the user confirmed it; with progress and cancel), removing emptied
// parents, content and access tests, folder and file lists, and the server of a path. Results are
// Windows error codes (0 success, 2/3 not found, 5 access denied, 145 folder not empty, 1223
// cancelled, 3010 success with a deletion pending at the next start) or Booleans.

// True for an existing folder (links are followed).
bool DirectoryExists(const QString& pPath);
bool IsDirectory(const QString& pPath);
// True when the folder exists afterwards (also when another program created it meanwhile); a
// relative path is taken below the current folder.
bool ForceDirectories(const QString& pPath);
// Creates the folder and its missing parents; with a template folder each new folder gets the
// template's permission bits. 0 or the error code.
quint32 CreateFolderLike(const QString& pPath, const QString& pTemplateFolder);

// Deletes the folder with everything in it. A drive root is deleted only after the user said
// Yes (1223 otherwise, and always when nobody can be asked). Symbolic links inside are removed,
// never followed; a path that is itself a link loses only the link. With pForce a file that cannot
// be deleted raises EOSError; without it the walk goes on and the folder stays (145). A progress
// that reports a cancel stops the walk with 1223.
quint32 DeleteDirectoryTree(const QString& pPath, bool pForce);
quint32 DeleteDirectoryTree(const QString& pPath, bool pForce, bool pRemoveEmptyParents,
                            int& pRemovedParents, IQuorProgressControl* pProgress);
// Removes an empty folder, trying once more after 50 ms when it is not empty yet. With
// pRemoveEmptyParents pRemoved counts it and the emptied parents removed after it.
quint32 RemoveFolder(const QString& pPath, bool pRemoveEmptyParents, int& pRemoved);
// Removes the folder when it is empty, and with pRecursive its emptied parents; their number.
int RemoveEmptyParents(const QString& pPath, bool pRecursive);
// 0 empty, 1 has entries (with pFilesOnly: has files), 2 not readable.
int GetFolderContentState(const QString& pPath, bool pFilesOnly = false);
// 0 when the folder can be listed, else the error code.
quint32 GetFolderAccessError(const QString& pPath);
// The sub-folders, as full paths or names.
QStringList GetSubFolders(const QString& pPath, bool pFullPaths);
// The files of a folder; a trailing pattern ("/data/*.txt") selects names and holds in every
// sub-folder. Folders are listed only with pIncludeFolders. Without pFullPaths every entry is its
// bare name, also below sub-folders; full paths keep the caller's form of the folder.
QStringList GetFileList(const QString& pPath, bool pFullPaths, bool pRecursive,
                        bool pIncludeFolders);
// Not a network path, or one naming this computer or "localhost".
bool IsLocalPath(const QString& pPath);
// This computer's name for a local path, else the server of the network path. Raises
// EInvalidArgumentValue for a relative or unusable path.
QString GetServerName(const QString& pPath);
