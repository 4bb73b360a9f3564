#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class IQuorProgressControl;

// Folder routines: existence and type tests, creating a folder with its parents, deleting a tree
// (a whole drive only after the user confirmed it; with progress and cancel), removing emptied
// parents, content and access tests, folder and file lists, and the server of a path. Results are
// Windows error codes (0 success, 2/3 not found, 5 access denied, 145 folder not empty, 1223
// cancelled, 3010 success with a deletion pending at the next start) or Booleans.

// True for an existing folder (links are followed).
bool DirectoryExists(const QString& pPath);
bool IsDirectory(const QString& pPath);
// True when the folder exists afterwards; a relative path is taken below the current folder.
bool ForceDirectories(const QString& pPath);
// Creates the folder and its missing parents; with a template folder each new folder gets the
// template's permission bits. 0 or the error code.
quint32 CreateFolderLike(const QString& pPath, const QString& pTemplateFolder);
