#pragma once

#include "core/enum/TFileFilterUtils.h"

#include <QString>

// Tells which kind of import source a file is, by its extension and, for text files, by its
// first bytes: a DTA file starts with its A record "0128A".
class TImportFile
{
public:
    TImportFile() = delete;

    // ffText a DTA file, ffCsv a separated text table, ffXml a SEPA file, ffExcelSave or
    // ffExcelOpen a workbook, ffAccess an Access file, ffUndefined anything else, a missing file
    // or one that is no regular file (which is not opened to look).
    static TFileFilter GetFileType(const QString& pFilePath);
    // Raises EImportPredictableException, with exit code 201, when pFilePath is a pipe, a device,
    // a folder or anything else but a regular file after its symbolic links. Asked before a
    // source is opened: a pipe would hold the import until someone writes to it, and a device
    // such as /dev/zero never ends.
    static void RefuseIrregularFile(const QString& pFilePath);
};
