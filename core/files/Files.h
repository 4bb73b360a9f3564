#pragma once

#include "core/errors/ErrnoToWinError.h"
#include "core/files/TFileAccess.h"

#include "core/rtl/TSet.h"
#include "core/utils/TQuorFileTime.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QtGlobal>

class TEncoding;

// Plain routines for single files: existence, size, deletion, rotating backup copies and writing
// text files. Results are Boolean or a Windows error code (0 success, 2 file not found, 3 path
// not found, 5 access denied, 32 sharing violation, 87 invalid parameter); errno values are mapped
// onto these codes so that callers on every platform test the same numbers.
//
// The Windows read-only attribute is the absence of the owner's write permission here: a file the
// owner may not write counts as read-only and is deleted only when forced.

// Narrows a file to its owner: the group's and others' permission bits are dropped, so a file
// an older version created readable by others is tightened when it is written again. False when
// the file is missing or its mode cannot be changed (another owner).
bool MakeFilePrivate(const QString& pPath);
bool MakeFilePrivate(int pFd);

// Writes the whole buffer to an open file descriptor, going on after short writes and
// interruptions; false with errno set on failure.
bool WriteAll(int pFd, const char* pData, qint64 pSize);

// Puts a file written through QSaveFile in place only when every byte reached the disk. A full
// disk or a file-size limit can cut a buffered write short while the device still reports
// success, and the rename would then replace the user's file with a cut one. On failure the
// temporary file is dropped, errno tells why, and the result is false.
bool CommitWhole(QSaveFile& pFile);
// Starts writing pLength bytes from pOffset of pFile, already handed to the system, to the disk
// and returns at once: a large file is then mostly on the disk when CommitWhole waits for it. A
// hint only; what is on the disk is still decided by CommitWhole.
void StartWriteBack(const QFileDevice& pFile, qint64 pOffset, qint64 pLength);

// True for an existing path that is not a folder (links are followed).
bool FileExists(const QString& pPath);

// Gives the owner write permission back; true when the mode changed.
bool RemoveReadOnlyAttribute(const QString& pPath);

// Deletes a file (a link itself, never its target). A missing file gives 2 at once. With pForce a
// read-only file loses its read-only mark, then the user takes over the folder, and a file that
// still resists is put on the list of deletions done at the program's next start (3010).
quint32 DeleteFile(const QString& pPath, bool pForce);
// DeleteFile, and after a deletion the emptied folders from the file's folder upward are removed;
// pRemovedParents counts them.
quint32 DeleteFileAndRemoveEmptyParents(const QString& pPath, bool pForce, bool pRemoveEmptyParents,
                                        int& pRemovedParents);
// Deletes to the desktop trash without asking; a drive root only after the user confirmed it,
// entry by entry. With pFallback whatever still exists is deleted for good. True on success.
bool DeleteWithShell(const QString& pPath, bool pFallback);
// Puts the path on the list of deletions done at the program's next start.
bool MarkForDeletionAtRestart(const QString& pPath);
// Deletes what the list of pending deletions names and empties it; the program's start calls it.
// Returns how many entries were deleted.
int ProcessPendingDeletions();

// The Windows attribute bits of a path (see FileAttributes.h), or -1 when it does not exist.
qint64 GetPathAttributes(const QString& pPath);
// Only the read-only bit (1) can be changed here; true when the mode changed.
bool SetFileAttributeBits(const QString& pPath, quint32 pBits);
bool ClearFileAttributeBits(const QString& pPath, quint32 pBits);
// A symbolic link.
bool IsReparsePoint(const QString& pPath);
// Bytes the file takes on storage; -1 when unknown.
qint64 GetCompressedFileSize(const QString& pPath, qint64 pAttributes);
// An existing file of size 0 (a sparse file is measured on storage); pDefault for a missing one.
bool IsFileEmpty(const QString& pPath, bool pDefault);
// The number of hard links; the stream sum is left and pHasStreams false, as files here have
// no alternate data streams.
int GetHardLinksAndStreams(const QString& pPath, qint64& pStreamSizeSum, bool& pHasStreams);

// File time kinds: 0 last access, 1 last write, 2 creation.
enum TFileTimeKind : quint8
{
    ftLastAccess,
    ftLastWrite,
    ftCreation
};
using TFileTimeKinds = TSet<TFileTimeKind, 3>;
bool GetFileTime(const QString& pPath, TQuorFileTime& pFileTime, int pKind);
QDateTime GetFileLastWriteDateTime(const QString& pPath);
// Writes the time for each kind in the set (a creation time cannot be set here and is left).
// With pCreate a missing file and folder are created. False, or EOSError with pRaise, when the
// file cannot be opened.
bool SetFileTimes(const QString& pPath, const TQuorFileTime& pTime, TFileTimeKinds pKinds,
                  bool pCreate, bool pRaise);
// Sets the access (and unless pAccessOnly the write) time to now; creates a missing file.
bool TouchFile(const QString& pPath, bool pAccessOnly);
// 0 when the file could be opened for writing (reading) now; 32 when the program holds it open
// in a way that forbids it.
quint32 CheckWriteAccess(const QString& pPath);
quint32 CheckReadAccess(const QString& pPath);
// Sets or clears the file system's compression attribute (chattr +c) of a file or folder and,
// on success, the compressed bit of pAttributes. 50 (not supported) where the file system has no
// such attribute or drops it; else 0 or the error code.
quint32 SetCompression(const QString& pPath, bool pUncompress, quint32& pAttributes);
// The compression attribute of a file or folder: 1 set, 0 clear, -1 when the file system has no
// attributes or the path cannot be opened.
int CompressionAttribute(const QString& pPath);

bool IsImageFile(const QString& pFileName);
bool IsHtmlFile(const QString& pFileName);
// Case-insensitive, the dot optional.
bool MatchesFileExtension(const QString& pFileName, const QString& pExtension);
bool MatchesAnyFileExtension(const QString& pFileName, const QStringList& pExtensions);

// Whether the file's text (decoded by its byte-order mark, else as ANSI) starts with pText. An
// empty file gives false; a missing file raises EFOpenError.
bool FileStartsWith(const QString& pPath, const QString& pText, bool pCaseSensitive);
// The file's lines (decoded by the byte-order mark, else as ANSI) joined with CR LF, without the
// first pSkip lines and, with pLimit >= 0, only the first pLimit of the rest. Double quotes around
// the path are removed. A missing file raises EFOpenError.
void ReadTextFile(const QString& pPath, bool pKeepLastAccessTime, int pLimit, int pSkip,
                  QString& pText);

// Size in bytes (64-bit); 0 for a missing file or a folder, or EOSError with pRaise.
qint64 GetFileSize(const QString& pPath, bool pRaise = false);

// Keeps pCount numbered copies beside the file: name.bak0.ext is the newest, name.bak<n-1>.ext
// the oldest. Returns 2 for a missing file, else the error code of copying the file to copy 0.
quint32 BackupFile(const QString& pPath, int pCount);

// Name of backup copy pIndex of pPath: "/a/log.txt" and 1 give "/a/log.bak1.txt".
QString BackupFileName(const QString& pPath, int pIndex);

// Writes or appends text in the given encoding; the folder is created when missing (3 when that
// fails). A file that is empty when written to first receives the encoding's byte-order mark.
// An append is one write to a file opened for appending, so a crash can at worst cut the line
// being written, never the lines before it. A whole-file write goes to a temporary file in the
// same folder that replaces the target by a rename, so the old content stays until the new one
// is complete. Appending an empty text returns 0 without touching the file. With faPrivate a new
// file is created owner-only and an existing one is narrowed to its owner.
quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      QStringConverter::Encoding pEncoding, TFileAccess pAccess = faShared);

// The same with a TEncoding. Without one (null) an append to a non-empty file keeps the file's
// encoding by its byte-order mark (ANSI without one), and a new text is written as ANSI without
// a mark.
quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      const TEncoding* pEncoding, TFileAccess pAccess = faShared);

// WriteTextFile in UTF-8: a new file starts with the bytes EF BB BF.
quint32 WriteTextFileUTF8(const QString& pPath, const QString& pText, bool pAppend,
                          TFileAccess pAccess = faShared);
