#pragma once

#include "core/enum/FileAttributes.h"

#include <QString>

#include <atomic>
#include <memory>

// The thin layer between the library and the platform that every part needs: error texts of the
// library's result codes, wildcard matching of file masks, the temporary folder and the expansion
// of "%NAME%" environment placeholders.

// The text of a result code from our own table, trimmed; "Error Code 0x" and eight upper-case
// hexadecimal digits for a code the table does not know.
QString GetErrorMessageText(quint32 pCode);
QString GetErrorMessageText(qint32 pCode);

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
