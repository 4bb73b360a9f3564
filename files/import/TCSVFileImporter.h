#pragma once

#include "files/import/TFileImporter.h"

#include <QChar>

// Imports a CSV or other separated text file: one booking per line (a quoted field may hold line
// breaks), fields split at the settings' column separator, German amounts such as "1.234,56"
// cleaned of their thousand separators before they are read.
class TCSVFileImporter : public TFileImporter
{
public:
    using TFileImporter::TFileImporter;

    // Loads the file (encoding by byte-order mark, else UTF-8 when the bytes are valid UTF-8,
    // else Windows-1252) and drops the rows to skip (all but the title row in preview mode).
    // Raises EImportException for a file that cannot be read, is binary or too large, and
    // EImportNotEnoughRowsException when no row is left.
    void Prepare() override;

    // The fields of one line: split at pSeparator outside double quotes; enclosing quotes are
    // removed and doubled quotes inside stand for one.
    static QStringList SplitLine(QStringView pLine, QChar pSeparator);
    // The field pIndex of pLine as SplitLine reads it, null past the line's last field. A field
    // read from quotes is put together in pScratch; any other is a part of pLine.
    static QStringView FieldOf(QStringView pLine, QChar pSeparator, int pIndex,
                               QString& pScratch);
    // Text of a file's bytes: by byte-order mark, else UTF-8 when valid, else Windows-1252.
    static QString DecodeText(const QByteArray& pBytes);

    // No record holds more than a few fields of the longest kind (cMaxFieldLength): longer ones
    // are refused before anything of them is split or checked.
    static constexpr qsizetype cMaxLineLength = 1024 * 1024;

protected:
    void DoImport() override;

private:
    // A record of the file: its place in the text, or the record put together from the parts
    // of a quoted field with line breaks.
    struct TLine
    {
        qsizetype Start = 0;
        qsizetype Length = 0;
        // 1-based line of the file where the record starts.
        int Row = 0;
        // Index in fJoined, or -1 for a record that is one piece of the text.
        int Joined = -1;
    };
    QStringView LineText(const TLine& pLine) const;

    QString fText;
    QList<TLine> fLines;
    QStringList fJoined;
};
