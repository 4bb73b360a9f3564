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
    // ffExcelOpen a workbook, ffAccess an Access file, ffUndefined anything else or a missing
    // file.
    static TFileFilter GetFileType(const QString& pFilePath);
};
