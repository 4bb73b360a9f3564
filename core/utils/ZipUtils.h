#pragma once

#include <QString>
#include <QStringList>

// Packing files into zip archives (Deflate; AES-256 for archives with a password) and extracting
// one named file from an archive. Entry names always use "/" between folders.

// Packs one file under its bare name; with a non-empty pPassword through ZipFilesEncrypted.
bool ZipFile(const QString& pFileName, const QString& pZipFileName, const QString& pPassword);

// Writes a new archive (replacing an existing file) with the files in list order. Names:
// without pKeepPaths the bare file name; with it the full path without its leading "/" (a UNC
// path "//server/share/..." loses server and share unless pKeepDriveAsFolder keeps them as the
// first folders). True when the archive holds as many entries as the list has lines; a file
// that cannot be read raises EOSError.
bool ZipFiles(const QStringList& pFiles, const QString& pZipFileName, bool pKeepPaths,
              bool pKeepDriveAsFolder);

// Writes a new archive whose entries carry their paths relative to the common leading characters
// of the files' folders; with a password every entry is AES-256 encrypted. Never raises: every
// failure, an empty list among them, gives false.
bool ZipFilesEncrypted(const QStringList& pFiles, const QString& pZipFileName,
                       const QString& pPassword);

// Whether the archive holds exactly pFiles, in list order: every entry reads back whole with
// pPassword (its checksum verified) and has the size of its file. Never raises.
bool VerifyZipArchive(const QString& pZipFileName, const QStringList& pFiles,
                      const QString& pPassword);

// Extracts the first entry whose file name equals pEntryName's ignoring case. With
// pKeepArchivePath the entry's folders are recreated below pTargetFolder; without it the file is
// written directly into pTargetFolder under pEntryName's file name. Returns the full path of the
// extracted file; empty when the archive cannot be read, has no such entry, or the entry's name
// would lead outside pTargetFolder (such an entry is never written). A target folder that
// cannot be created raises EOSError.
QString UnzipFile(const QString& pZipFileName, const QString& pTargetFolder,
                  const QString& pEntryName, bool pKeepArchivePath);
