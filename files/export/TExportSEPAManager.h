#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file-level steps of the SEPA export: the target name with its random part, the name of the
// log workbook beside a file, and the joining of the debit files of one run into one file.
class TExportSEPAManager
{
public:
    // Every "%RANDOM%" (any case) replaced by a random number from 0 to 32766.
    static QString ResolveRandom(const QString& pPath);
    // The folder of pExportFileName joined with its name up to the first "." and "_LOG.xlsx".
    static QString GetLogFileNameForExport(const QString& pExportFileName);
    // One document holding every payment-information block of pFiles (written SEPA files of one
    // account and version), in list order, each block whole; the group header carries the total
    // count and control sum. Raises EExportException when a file cannot be read or is no SEPA
    // document.
    static QByteArray JoinSEPAFiles(const QStringList& pFiles);
    // Writes pContent to pPath through a temporary file that replaces the target only when it is
    // complete; raises EExportPredictableException naming the path when that fails.
    static void WriteFileComplete(const QString& pPath, const QByteArray& pContent);
};
