#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IImportSettings;
class TSheetRowReader;

// The rows the import wizard's preview shows of a table source: up to ten rows from the title
// row (or from the first row), with column letters on top when there is no title row. It reads
// only what it shows: of a text file the lines up to the last shown one, of a database the first
// rows of the table; a workbook's sheet is streamed, its shown rows kept. The last source and
// its lines or workbook reader are kept, so a refresh with unchanged inputs reads nothing.
class TTablePreviewReader
{
public:
    struct TResult
    {
        // Row 0 holds the titles; empty when nothing is to be shown.
        QList<QStringList> Rows;
        // The source could not be read, and why (the file and the reason).
        bool ReadError = false;
        QString Reason;
        // A refresh with unchanged inputs: the previous rows still stand.
        bool Unchanged = false;
    };

    TTablePreviewReader();
    ~TTablePreviewReader();

    TResult Read(const std::shared_ptr<IImportSettings>& pSettings, bool pShowFromFirstLine);
    // Forgets the last source, so that the next Read reads again.
    void Forget();

    static constexpr int cShownRows = 10;

private:
    TResult ReadText(const IImportSettings& pSettings, bool pShowFromFirstLine);
    TResult ReadWorkbook(const IImportSettings& pSettings, bool pShowFromFirstLine);
    TResult ReadDatabase(const IImportSettings& pSettings);
    // The first pCount lines of the file (fewer when it is shorter).
    QStringList ReadLines(const QString& pPath, int pCount) const;

    QString fLastFilePath;
    QString fLastTableName;
    QString fLastDBConnection;
    int fLastNumberOfLinesToIngoreFromBeginning = -1;
    QChar fLastColumnSeparator;
    bool fLastValueOfShowPreviewFromFirstLine = false;
    QStringList fCSVRows;
    // The file has no line beyond fCSVRows.
    bool fCSVComplete = false;
    std::unique_ptr<TSheetRowReader> fXLSFile;
};
