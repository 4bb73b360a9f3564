#pragma once

#include <QtGlobal>

// The kind of an import source: a file, a database connection, a DTA file or a SEPA file.
enum TFileType : quint8
{
    ftFile,
    ftDBConnection,
    ftDTA,
    ftSEPA,
};
