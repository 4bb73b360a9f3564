#pragma once

#include "core/enum/TFileFilterUtils.h"

#include <QString>

// Hands out unique names for temporary files and folders (prefix "quor_" in the temporary folder)
// and deletes everything it handed out when the program ends: a name that became a folder goes
// as a whole tree. Only the unique folder of the last form is created here.
class TTemporaryFiles
{
public:
    TTemporaryFiles() = delete;

    // A new name with the extension; with pDeleteOnRestart it is left to the deletions of the
    // next start instead of the end of this run.
    static QString Get(const QString& pFileExtension, bool pDeleteOnRestart = false);
    // The same with the default extension of the file kind.
    static QString Get(TFileFilter pFileType, bool pDeleteOnRestart);
    // pFilenamePrefix + "." + the kind's extension, made unique, in a new folder of its own or in
    // the temporary folder.
    static QString Get(TFileFilter pFileType, const QString& pFilenamePrefix,
                       bool pUseUniqueFolder);

    // Deletes every registered name now; the end of the program does it by itself.
    static void DeleteRegistered();
};
