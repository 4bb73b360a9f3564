#pragma once

#include <QString>

// Copying and moving single files, links (hard, symbolic, and desktop entries in place of shell
// shortcuts) and file owners. Results are Windows error codes (0 success) unless stated. Owners
// are account names, or security identifiers of the form S-1-22-1-<uid>.

enum TLinkType : quint8
{
    ltHardLink,
    ltSymbolicLink,
    ltShortCut,
    ltAuto,
    ltNone
};

// Copies a file. A missing destination folder is created and the copy tried again; a destination
// that is a folder receives the file inside it. With pCopySecurity the owner and the
// access-control list follow, with pCopyTimes the modification time. 87 for an empty path.
quint32 CopyFile(const QString& pSource, const QString& pDestination, bool pFailIfExists,
                 bool pCopySecurity = false, bool pCopyTimes = false);
// Moves a file or folder, creating the destination's folder; 0, the error code, or 87 for an
// empty path.
quint32 MoveFile(const QString& pSource, const QString& pDestination);
// pFlags: 1 replaces an existing destination, 2 allows copying across file systems. With a link
// type other than ltNone a link of that type is left at the old place (else a note in
// "<old path>.txt"); with pRemoveEmptyParents the emptied source folders are removed and counted.
// Raises EOSError or EInvalidPathException.
void MoveFileWithOptions(const QString& pSource, const QString& pDestination, quint32 pFlags,
                         bool pKeepTimes, bool pKeepSecurity, TLinkType pLinkType,
                         bool pRemoveEmptyParents, int& pRemovedFolders, bool pForceFolder,
                         bool pTakeOwnership);
// ltAuto tries a hard link, then a symbolic link, then a shortcut. With pCopyTimes the target's
// times are given to the link.
quint32 CreateLink(const QString& pLinkPath, const QString& pTargetPath, TLinkType pLinkType,
                   bool pCopyTimes = false);
quint32 CreateHardLink(const QString& pLinkPath, const QString& pTargetPath);
quint32 CreateSymbolicLink(const QString& pLinkPath, const QString& pTargetPath,
                           quint32 pFlags = 0);
// A desktop entry (the shortcut form of this platform) of type Link; ".desktop" is ensured.
quint32 CreateShortcut(const QString& pShortcutPath, const QString& pTarget,
                       const QString& pArguments = {}, int pShowCommand = 1,
                       const QString& pDescription = {}, const QString& pIconLocation = {});
// Makes a desktop entry start its program through pkexec, which asks for an administrator's
// password: the Exec line is prefixed once; an entry of type Link to a local program becomes an
// Application entry. Only for files ending in ".desktop" (any letter case); false when the file
// is none, cannot be read or written, or has nothing that could be started.
bool SetShortcutRunAsAdministrator(const QString& pShortcutPath);
// The absolute target of a symbolic link, else the first target of a DFS link, else (with
// pResolveShortcut) of a shortcut; empty when it is none of them.
QString GetLinkTarget(const QString& pPath, bool pResolveShortcut = false);
// "//server/share" of the first target of the DFS link pPath (a path below a mounted CIFS share,
// or its network form "//namespace/root/link"), as the kernel's CIFS client keeps the referral
// in its cache after it followed the link; empty when pPath is no DFS link the client knows.
// Nothing goes on the network.
QString GetDfsTarget(const QString& pPath);
// The CIFS client's referral cache; tests point it to a file of their own. Empty restores the
// kernel's.
void SetDfsCacheFile(const QString& pFileName);
// "S-1-22-1-<uid>" of the owner; empty on any error.
QString GetOwnerSid(const QString& pPath);
// The error code of reading the owner, and its account name.
quint32 GetFileOwnerName(const QString& pPath, QString& pOwnerName);
// The owner's account name, or the text of the error when it cannot be read.
QString GetFileOwner(const QString& pPath);
// Sets the owner by account name or identifier; raises EOSError (only root may give files away).
void SetFileOwner(const QString& pPath, const QString& pOwner);
// Makes the current user owner with full access; false when the system refuses, and always for
// the superuser, who needs no ownership and must not take files from their users.
bool TakeOwnership(const QString& pPath);
