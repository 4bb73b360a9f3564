#pragma once

#include "core/errors/ErrnoToWinError.h"

#include <QString>
#include <QStringConverter>
#include <QtGlobal>

// Plain routines for single files: existence, size, deletion, rotating backup copies and writing
// text files. Results are Boolean or a Windows error code (0 success, 2 file not found, 3 path
// not found, 5 access denied, 32 sharing violation, 87 invalid parameter); errno values are mapped
// onto these codes so that callers on every platform test the same numbers.
//
// The Windows read-only attribute is the absence of the owner's write permission here: a file the
// owner may not write counts as read-only and is deleted only when forced.

// True for an existing path that is not a folder (links are followed).
bool FileExists(const QString& pPath);

// Gives the owner write permission back; true when the mode changed.
bool RemoveReadOnlyAttribute(const QString& pPath);

// Deletes a file. A missing file gives 2 at once. With pForce a read-only file loses its
// read-only mark and the deletion is tried once more.
quint32 DeleteFile(const QString& pPath, bool pForce);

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
// is complete. Appending an empty text returns 0 without touching the file.
quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      QStringConverter::Encoding pEncoding);

// WriteTextFile in UTF-8: a new file starts with the bytes EF BB BF.
quint32 WriteTextFileUTF8(const QString& pPath, const QString& pText, bool pAppend);
