/*
 * Reads the rows for the import wizard's preview from CSV text, workbooks, Access files or
 * database connections, and returns them in a TResult carrying ReadError, Reason and Unchanged
 * flags. Read dispatches by source kind. Each reader compares the inputs that shape its output
 * with those remembered from its last call, and reports Unchanged instead of reading again. CSV
 * lines already read and the open workbook reader are kept between calls, and Forget drops
 * everything after any error. ShownRange and ShownRows turn a skip count into the window of at
 * most cShownRows rows.
 */
#include "files/importwizard/TTablePreviewReader.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/files/RegularFile.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TCSVFileImporter.h"
#include "files/import/TImportConnection.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportLib.h"
#include "files/import/TXLSFileImporter.h"
#include "payments/storage/ConnectionString.h"
#include "platform/spreadsheet/TSheetRowReader.h"

#include <QHash>

#include <QFile>

namespace
{
bool SameText(const QString& pLeft, const QString& pRight)
{
    return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
}

// Strips one pair of enclosing single quotes and turns doubled quotes inside into single ones, so
// 'it''s' becomes it's; a lone quote or unquoted text comes back unchanged.
QString WithoutSingleQuotes(const QString& pCell)
{
    if (pCell.size() >= 2 && pCell.startsWith(u'\'') && pCell.endsWith(u'\''))
        return pCell.mid(1, pCell.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return pCell;
}

// Header labels for columns 1 to pCount from GetExcelColumnName; the list is empty for a count of
// zero or less.
QStringList ColumnLetters(int pCount)
{
    QStringList letters;
    for (int column = 1; column <= pCount; ++column)
        letters.append(GetExcelColumnName(column));
    return letters;
}

// The first and the last row shown of a source whose last row is pLast; none (first beyond last)
// when the rows to skip leave nothing.
std::pair<int, int> ShownRange(int pSkip, int pLast, bool pFromFirstLine)
{
    // Nothing is shown when every row is skipped, unless the preview starts at the first line
    // anyway.
    if (pLast < pSkip && !pFromFirstLine)
        return {0, -1};
    // With skip 3 and last row 10, first is index 2, the last skipped line, which then serves as
    // the title row; the window ends at 2 + cShownRows - 1 or at 10, whichever is smaller.
    const int first = pFromFirstLine ? 0 : (pSkip > 0 ? std::min(pSkip, pLast) - 1 : 0);
    return {first, std::min(first + TTablePreviewReader::cShownRows - 1, pLast)};
}

// The shown rows from h to the last shown row of a source whose last row is pLast, with column
// letters on top when there is no title row.
template <typename TCells>
QList<QStringList> ShownRows(int pSkip, int pLast, bool pFromFirstLine, int pColumnCount,
                             const TCells& pCells)
{
    QList<QStringList> rows;
    const auto [first, last] = ShownRange(pSkip, pLast, pFromFirstLine);
    if (first > last)
        return rows;
    // A negative pColumnCount takes the width of the first shown row, since CSV rows have no
    // common width.
    const int columns = pColumnCount >= 0 ? pColumnCount : static_cast<int>(pCells(first).size());
    // Letters head the preview only when no title line is shown, meaning no skip or a preview from
    // the first line.
    if (pSkip == 0 || pFromFirstLine)
        rows.append(ColumnLetters(columns));
    for (int row = first; row <= last; ++row)
        rows.append(pCells(row));
    return rows;
}
} // namespace

TTablePreviewReader::TTablePreviewReader() = default;
TTablePreviewReader::~TTablePreviewReader() = default;

// Drops the caches along with every remembered input that the readers compare against.
void TTablePreviewReader::Forget()
{
    fLastFilePath.clear();
    fLastDBConnection.clear();
    fLastTableName.clear();
    fLastNumberOfLinesToIngoreFromBeginning = -1;
    fCSVRows.clear();
    fCSVComplete = false;
    fXLSFile.reset();
}

TTablePreviewReader::TResult
TTablePreviewReader::Read(const std::shared_ptr<IImportSettings>& pSettings,
                          bool pShowFromFirstLine)
{
    TResult result;
    const IImportSettings& settings = *pSettings;
    // Connection strings go straight to the database reader; file paths are first checked to be
    // regular files.
    if (settings.GetFileType() == ftDBConnection)
        result = ReadDatabase(settings);
    else if (const QString reason = NoRegularFileReason(settings.GetFilePath()); !reason.isEmpty())
    {
        // Never opened: a pipe would hold the window until someone writes to it.
        result.ReadError = true;
        result.Reason = reason;
    }
    else
    {
        switch (TImportFile::GetFileType(settings.GetFilePath()))
        {
        case ffAccess:
            result = ReadDatabase(settings);
            break;
        case ffCsv:
            result = ReadText(settings, pShowFromFirstLine);
            break;
        case ffExcelOpen:
        case ffExcelSave:
            result = ReadWorkbook(settings, pShowFromFirstLine);
            break;
        // Any other file kind yields an empty result without an error.
        default:
            break;
        }
    }
    // Any error clears all caches, including inputs remembered before the failure, so a retry with
    // the same settings reads again instead of reporting Unchanged.
    if (result.ReadError)
        Forget();
    return result;
}

// Returns at most pCount lines from the start of the file, treating CR LF and a lone CR as line
// ends.
QStringList TTablePreviewReader::ReadLines(const QString& pPath, int pCount) const
{
    QFile file(ApiPath(pPath));
    if (!file.open(QIODevice::ReadOnly))
        throw EImportException(file.errorString());
    // Whole lines only are decoded, so that a character cut at a block's end never turns the
    // text into another encoding.
    // No more than the longest line the import takes: a longer one is named by the import, and
    // counting the lines block by block keeps a file of one huge line from taking minutes.
    const qint64 most = 4 * qint64(TCSVFileImporter::cMaxLineLength);
    QByteArray bytes;
    qsizetype lines = 0;
    // Reads 64 KiB blocks until enough newlines are counted or the byte limit is reached. The
    // count may overshoot, and the final mid trims the surplus.
    while (!file.atEnd() && lines < pCount && bytes.size() < most)
    {
        const QByteArray block = file.read(64 * 1024);
        if (block.isEmpty())
            break;
        bytes += block;
        lines += block.count('\n');
    }
    bool complete = file.atEnd();
    // A partly read file is cut after its last newline. A read without any newline leaves no
    // bytes, so a file made of one overlong line previews as empty.
    if (!complete)
    {
        const qsizetype end = bytes.lastIndexOf('\n');
        bytes.truncate(end + 1);
    }
    QString text = TCSVFileImporter::DecodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList result = text.split(u'\n');
    // A final newline would leave an empty last entry, which is dropped.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result.mid(0, pCount);
}

TTablePreviewReader::TResult TTablePreviewReader::ReadText(const IImportSettings& pSettings,
                                                           bool pShowFromFirstLine)
{
    TResult result;
    const QString path = pSettings.GetFilePath();
    const QChar separator = pSettings.GetColumnSeparator();
    const int skip = pSettings.GetNumberOfLinesToIngoreFromBeginning();
    // The result depends only on path, separator, skip and the first-line flag; when all four
    // match the last call, nothing is read.
    if (SameText(path, fLastFilePath) && separator == fLastColumnSeparator &&
        skip == fLastNumberOfLinesToIngoreFromBeginning &&
        pShowFromFirstLine == fLastValueOfShowPreviewFromFirstLine)
    {
        result.Unchanged = true;
        return result;
    }
    // Skip 3 needs 3 + cShownRows + 1 lines. The file is read again for a new path, or when the
    // cached lines were cut short and are now too few; a file read to its end is never read again
    // for the same path.
    const int needed = skip + cShownRows + 1;
    if (!SameText(path, fLastFilePath) || (!fCSVComplete && fCSVRows.size() < needed))
    {
        try
        {
            fCSVRows = ReadLines(path, needed);
            // Fewer lines than asked for means the end of the file was reached.
            fCSVComplete = fCSVRows.size() < needed;
        }
        catch (const Exception& e)
        {
            result.ReadError = true;
            result.Reason = e.Message();
            return result;
        }
    }
    fLastFilePath = path;
    fLastColumnSeparator = separator;
    fLastNumberOfLinesToIngoreFromBeginning = skip;
    fLastValueOfShowPreviewFromFirstLine = pShowFromFirstLine;

    // Only whether the file goes beyond the shown rows matters, not how far.
    const int last = static_cast<int>(fCSVRows.size()) - 1;
    if (last < 0)
        return result;
    const auto cells = [this, separator](int pRow) {
        // Each line is trimmed before it is split, and every cell loses its enclosing single
        // quotes.
        QStringList row = TCSVFileImporter::SplitLine(fCSVRows.value(pRow).trimmed(), separator);
        for (QString& cell : row)
            cell = WithoutSingleQuotes(cell);
        return row;
    };
    result.Rows = ShownRows(skip, last, pShowFromFirstLine, -1, cells);
    return result;
}

TTablePreviewReader::TResult TTablePreviewReader::ReadWorkbook(const IImportSettings& pSettings,
                                                               bool pShowFromFirstLine)
{
    TResult result;
    const QString path = pSettings.GetFilePath();
    const QString table = pSettings.GetTableName();
    const int skip = pSettings.GetNumberOfLinesToIngoreFromBeginning();
    // The cache also requires an open reader, which an error resets.
    if (fXLSFile && SameText(path, fLastFilePath) && SameText(table, fLastTableName) &&
        skip == fLastNumberOfLinesToIngoreFromBeginning &&
        pShowFromFirstLine == fLastValueOfShowPreviewFromFirstLine)
    {
        result.Unchanged = true;
        return result;
    }
    // The sheet is read twice, for its size and for the rows shown, and never held.
    int lastRow = -1;
    int columns = 0;
    QHash<int, QList<TWorksheetCell>> shown;
    try
    {
        // The reader is reopened only for a new path; a new sheet or skip reuses it.
        if (!fXLSFile || !SameText(path, fLastFilePath))
            fXLSFile = std::make_unique<TSheetRowReader>(
                path, path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ? xvExcel97
                                                                                : xvExcel2007);
        const QStringList names = fXLSFile->SheetNames();
        // An empty table name means the first sheet, otherwise the first case-insensitive name
        // match. With no match, index stays -1 and the result is empty without an error.
        int index = table.trimmed().isEmpty() && !names.isEmpty() ? 0 : -1;
        for (int i = 0; i < names.size() && index < 0; ++i)
            if (SameText(names.at(i), table))
                index = i;
        if (index >= 0)
        {
            int row = 0;
            QList<TWorksheetCell> cells;
            // First pass: the highest row number and the widest row over the whole sheet, so that
            // shown rows share one width.
            for (fXLSFile->Start(index); fXLSFile->Next(row, cells);)
            {
                lastRow = std::max(lastRow, row);
                columns = std::max(columns, int(cells.size()));
            }
            const auto [first, last] = ShownRange(skip, lastRow, pShowFromFirstLine);
            // The second pass keeps only rows inside the window and stops once past it. Row
            // numbers missing from the sheet are built from null cells.
            for (fXLSFile->Start(index); first <= last && fXLSFile->Next(row, cells);)
            {
                if (row > last)
                    break;
                if (row >= first)
                    shown.insert(row, cells);
            }
        }
    }
    catch (const Exception& e)
    {
        // Dropping the reader makes the next call reopen the file.
        fXLSFile.reset();
        result.ReadError = true;
        result.Reason = e.Message();
        return result;
    }
    fLastFilePath = path;
    fLastTableName = table;
    fLastNumberOfLinesToIngoreFromBeginning = skip;
    fLastValueOfShowPreviewFromFirstLine = pShowFromFirstLine;
    if (lastRow < 0)
        return result;
    const auto cells = [&shown, columns](int pRow) {
        const QList<TWorksheetCell> read = shown.value(pRow);
        QStringList row;
        // Cells beyond a row's read length go to CellText as nullptr, which pads every row to the
        // sheet's widest column count.
        for (int column = 0; column < columns; ++column)
            row.append(TXLSFileImporter::CellText(column < read.size() ? &read.at(column) : nullptr)
                           .trimmed());
        return row;
    };
    result.Rows = ShownRows(skip, lastRow, pShowFromFirstLine, columns, cells);
    return result;
}

TTablePreviewReader::TResult TTablePreviewReader::ReadDatabase(const IImportSettings& pSettings)
{
    TResult result;
    const QString source = pSettings.GetFileType() == ftDBConnection ? pSettings.GetDBConnection()
                                                                     : pSettings.GetFilePath();
    const QString lastSource =
        pSettings.GetFileType() == ftDBConnection ? fLastDBConnection : fLastFilePath;
    // An empty source never counts as unchanged. Skip count and first-line flag play no part here,
    // so changing them does not reread a database preview.
    if (!source.isEmpty() && SameText(source, lastSource) &&
        SameText(pSettings.GetTableName(), fLastTableName))
    {
        result.Unchanged = true;
        return result;
    }
    // Remembered before opening; if the read fails, Read calls Forget, so the same settings are
    // tried again on the next call.
    fLastTableName = pSettings.GetTableName();
    if (pSettings.GetFileType() == ftDBConnection)
        fLastDBConnection = source;
    else
        fLastFilePath = source;
    TImportConnection connection;
    try
    {
        TImportLib::ConfigureADOConnection(connection, pSettings);
        connection.Open();
        QString table = pSettings.GetTableName();
        // A missing table name falls back to the connection's first table; with no tables at all,
        // the name is empty.
        if (table.trimmed().isEmpty())
            table = connection.TableNames().value(0);
        connection.OpenTable(table);
        // Field names form row 0, followed by up to cShownRows - 1 records; if cShownRows were 10,
        // that gives one title row and nine data rows.
        result.Rows.append(connection.FieldNames());
        QStringList values;
        for (int row = 1; row < cShownRows && connection.NextRecord(values); ++row)
            result.Rows.append(values);
        connection.Close();
    }
    catch (const Exception&)
    {
        connection.Close();
        // Rows read before the failure are discarded, so an error never arrives with half a table.
        result.Rows.clear();
        result.ReadError = true;
    }
    return result;
}
