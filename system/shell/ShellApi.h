#pragma once

#include "system/enum/FileAttributes.h"
#include "system/shell/TNamespaceItemId.h"
#include "system/shell/TShellColumns.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QMimeData;

#include <atomic>
#include <memory>
#include <optional>

// The thin layer between the shell library and the platform: error texts of the library's result
// codes, paths to item-id chains, wildcard matching of file masks, the temporary folder and the
// expansion of "%NAME%" environment placeholders.

// The text of a result code from our own table, trimmed; "Error Code 0x" and eight upper-case
// hexadecimal digits for a code the table does not know.
QString GetErrorMessageText(quint32 pCode);
QString GetErrorMessageText(qint32 pCode);

// The chain of an existing object: relative to pFolder when given, else from the desktop. An
// empty path gives Computer; nullopt when nothing of that name exists.
std::optional<TItemIdChain> ParsePathToPidl(const TItemIdChain* pFolder, const QString& pPath);

// The remote name ("//server") of a server of the network folder, the item pItem below pFolder
// (the desktop when null); empty for any other item.
QString GetNetworkResourceName(const TItemIdChain* pFolder, const TItemIdChain& pItem);

// The files of a drop or a pasted clipboard (its file URLs); nullopt for no data or no files.
std::optional<QStringList> GetFileNamesFromHDrop(const QMimeData* pDrop);

// A value as the detail column of its key shows it (sizes always in kilobytes, dates, attribute
// letters); empty for a key no column describes.
QString FormatPropertyValue(const QVariant& pValue, const TShellColumnId& pKey);

// Wildcard matching over the whole text without regard to case: "*" any run of characters (path
// delimiters included), "?" one character, and a final ".*" also matches no extension at all.
bool PathMatchSpec(const QString& pFileName, const QString& pSpec);
// pSpecs holds several masks separated by ";" (leading blanks of each ignored); true when any
// matches.
bool PathMatchSpecMultiple(const QString& pFileName, const QString& pSpecs);

// "*." matches names without a dot; a mask ending in "*.*" also matches names without extension.
bool MatchesFileSpec(const QString& pFileName, const QString& pSpec);

// The temporary folder ($TMPDIR, else /tmp) with a trailing "/".
QString GetTempFolder();

// Attributes other than the invalid value that carry the reparse-point bit: a symbolic link here.
bool HasReparsePointAttribute(TAttributes pAttributes);

// Replaces "%NAME%" by the environment variable NAME (exact name first, then without regard to
// case); the names of the other platform that stored paths and templates use (TEMP, TMP, APPDATA,
// LOCALAPPDATA, PROGRAMDATA, ALLUSERSPROFILE, PUBLIC, USERPROFILE, PROGRAMFILES,
// PROGRAMFILES(X86), PROGRAMW6432, COMMONPROGRAMFILES, WINDIR, SYSTEMROOT, USERNAME,
// COMPUTERNAME) stand for their counterparts here. Unknown names stay as they are.
QString ExpandEnvironmentVariables(const QString& pText);

// Replaces the held object with one atomic exchange.
template <typename T>
void AtomicSetInterface(std::shared_ptr<T>& pVariable, std::shared_ptr<T> pNew)
{
    std::atomic_store(&pVariable, std::move(pNew));
}
