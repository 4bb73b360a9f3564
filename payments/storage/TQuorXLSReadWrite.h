#pragma once

#include "core/enum/TFileFilterUtils.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TFormatSettings;

enum THyperLinkExportType : quint8
{
    hetNotClickable,
    hetClickable,
    hetClickableAndColorized
};

// A rectangle of cells, corners included.
struct TCellArea
{
    int Col1 = 0;
    int Row1 = 0;
    int Col2 = 0;
    int Row2 = 0;
};

// The workbook the program writes bookings and lists into (.xlsx or .xls): opening or creating
// it for a file, valid and unique sheet names, spilling onto a new sheet when one is full, typed
// cells from display texts, hyperlinks for paths, images and the header formats.
class TQuorXLSReadWrite : public TWorkbook
{
public:
    // The most characters of a sheet name.
    static constexpr int MaxSheetNameLength = 31;
    // A workbook with more number formats than this takes no further one.
    static constexpr int MaxNumberFormats = 255;
    static constexpr int MaxHyperlinksPerSheet = 65530;

    TQuorXLSReadWrite() = default;

    // A writer for the file: ".xls" (any case) selects Excel 97, anything else Excel 2007. An
    // existing file is read; when that fails the file is copied to its first backup name
    // (BackupFileName) and the writer starts empty for the same name, or ESpreadsheetError when
    // the copy fails. For a new file the folder is created and the creator is pAuthor.
    static std::unique_ptr<TQuorXLSReadWrite> CreateForFile(const QString& pFilepath,
                                                            const QString& pAuthor = {});
    static TFileFilters SaveFilters();
    static TFileFilters OpenFilters();
    static QString SaveFilterString();
    static QString OpenFilterString();
    // "0", "0.00", "0%", "0.00\"€\"" and the like.
    static QString GetNumberFormat(int pDecimals, const QString& pUnit);

    bool UseExcel2007() const { return FileVersion() == xvExcel2007; }
    void SetUseExcel2007(bool pValue) { SetFileVersion(pValue ? xvExcel2007 : xvExcel97); }

    // False when writing failed; with pDisplayErrors the error is also shown to the user.
    bool WriteSecure(bool pDisplayErrors);
    // Reads the file again: false when that fails, true when every sheet is empty.
    bool IsEmpty();
    bool IsEmpty(int pIndex) const;

    TWorksheet& AddSheetWithUniqueName(const QString& pSheetPrefix);
    TWorksheet& AddSheetWithName(const QString& pSheetName, int pIndex,
                                 bool pUseExistingEmptySheets);
    QString GetUniqueSheetName(const QString& pSheetNamePrefix, bool pAlwaysAddDate) const;
    QString GetAlternativeSheetName(const QString& pNewSheetName, int pRecursionLevel) const;
    // When pRowNo has reached the last row of pSheet, continues on a new sheet: pSheet becomes
    // it, pRowNo 0, and the result is true.
    bool CheckForNewSheet(TWorksheet*& pSheet, int& pRowNo, bool pAppendToRight);

    // Writes a display text as the value it shows: a number (with its unit as number format), a
    // date, a path as hyperlink, or else text. With pAssumeText only paths are recognised.
    void Text2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet, int pDecimals,
                   bool pAssumeText);
    // The first column always holds text.
    void Text2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet, int pDecimals);
    // EInvalidPathException for a file that is not a .bmp, .jpg, .jpeg or .png image.
    void Image2Cell(const QString& pImagePath, int pCol, int pRow, TWorksheet& pSheet,
                    double pScale);
    void AddPathAsLink(TWorksheet& pSheet, int pColumn, int pRow, const QString& pPath,
                       THyperLinkExportType pHyperLinkExportType, const QString& pCaption = {});

    // The font of a drawn cell: bold, italic and a colour (0xRRGGBB) that is neither black nor
    // pWindowTextColor.
    void Format2Cell(bool pBold, bool pItalic, qint32 pColor, qint32 pWindowTextColor,
                     TWorksheet& pSheet, int pColumn, int pRow);
    void SetColumnHeaderFormat(TWorksheet& pSheet, const TCellArea& pCellArea);
    void SetReportHeaderFormat(TWorksheet& pSheet, int pNumberOfRows, int pStartRow);
    void SetAlignment(TWorksheet& pSheet, int pColumn, int pRow, THorizontalAlignment pHorizontal,
                      TVerticalAlignment pVertical);
    // False without a change when the workbook already holds too many number formats.
    bool SetCellFormat(TWorksheet& pSheet, int pColumn, int pRow, const QString& pNumberFormat);

    // Titles as text into pRow from column 0 on, formatted as column headers.
    void WriteColumnTitles(TWorksheet& pSheet, const QStringList& pTitles, int pRow = 0);

private:
    static QString ReplaceInvalidSheetNameChars(const QString& pName);
    bool TryNumber2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet, int pDecimals,
                        const TFormatSettings& pSettings);
    bool TryDate2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet,
                      const TFormatSettings& pSettings);
    void PlainText2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet);

    int fSheetCount = 0;
};
