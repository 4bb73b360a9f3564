/*
 * Builds and fills spreadsheet workbooks on top of the inherited spreadsheet reader and writer.
 * CreateForFile opens an existing workbook, or starts a new one, keeping a backup copy when the
 * old file cannot be read. The sheet methods keep names unique and within the format's limits, and
 * start a fresh sheet when the row limit is reached. Text2Cell decides, cell by cell, whether a
 * text is written as a number with a unit format, a date, a path link or plain text. The remaining
 * methods change formats through TWorksheet::ChangeCellFormat.
 */
#include "payments/storage/TQuorXLSReadWrite.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/EInvalidPathException.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TDialog.h"
#include "platform/spreadsheet/ESpreadsheetError.h"

#include <cmath>

namespace
{

QString CellText(const QString& pText)
{
    // Every cell text goes through ReplaceNonCharacters with "?" as the replacement.
    return ReplaceNonCharacters(pText, QStringLiteral("?"));
}

constexpr qint32 HyperlinkColor = 0x0000FF;
constexpr int UnreadableFileBackups = 10;

} // namespace

std::unique_ptr<TQuorXLSReadWrite> TQuorXLSReadWrite::CreateForFile(const QString& pFilepath,
                                                                    const QString& pAuthor)
{
    const auto makeWriter = [&pFilepath]() {
        auto writer = std::make_unique<TQuorXLSReadWrite>();
        writer->SetFileName(pFilepath);
        // The extension check ignores case, so both "a.xls" and "a.XLS" get the older format.
        if (pFilepath.endsWith(QStringLiteral(".XLS"), Qt::CaseInsensitive))
            writer->SetUseExcel2007(false);
        return writer;
    };
    std::unique_ptr<TQuorXLSReadWrite> result = makeWriter();
    if (FileExists(pFilepath))
    {
        try
        {
            // An existing workbook is read, so that new sheets are added to its contents.
            result->Read();
        }
        catch (const std::exception& e)
        {
            // Writing the fresh workbook replaces the file, so what could not be read is kept
            // beside it first; without that copy nothing is started over it.
            const quint32 error = BackupFile(pFilepath, UnreadableFileBackups);
            // A non-zero result from BackupFile is an error code. Since no copy exists, the
            // unreadable file is left alone and the error is thrown.
            if (error != 0)
                throw ESpreadsheetError(
                    QStringLiteral("%1 cannot be read (%2) and no copy of it could be kept: "
                                   "error %3")
                        .arg(pFilepath, QString::fromUtf8(e.what()))
                        .arg(error));
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TQuorXLSReadWrite.CreateForFile: %1 is written anew, the "
                               "unreadable file is kept as %2: %3")
                    .arg(pFilepath, BackupFileName(pFilepath, 0), QString::fromUtf8(e.what())));
            // A new writer replaces the one whose Read failed, so no part of the failed read
            // remains.
            result = makeWriter();
        }
    }
    else
    {
        // The creator is set only for a file that does not exist yet. An existing workbook keeps
        // its own.
        if (!pAuthor.isEmpty())
            result->SetCreator(pAuthor);
        const int slash = pFilepath.lastIndexOf(u'/');
        // The parent directories are created when the path has a directory part. A name with no
        // slash, or a slash only at position 0, creates none.
        if (slash > 0)
            ForceDirectories(pFilepath.left(slash));
    }
    // The last modifier is recorded for both new and existing files.
    if (!pAuthor.isEmpty())
        result->SetLastModifiedBy(pAuthor);
    return result;
}

TFileFilters TQuorXLSReadWrite::SaveFilters()
{
    return {ffAllFiles, ffExcelSave};
}

TFileFilters TQuorXLSReadWrite::OpenFilters()
{
    return {ffAllFiles, ffExcelOpen};
}

QString TQuorXLSReadWrite::SaveFilterString()
{
    return TFileFilterUtils::GetFilterString(SaveFilters(), false);
}

QString TQuorXLSReadWrite::OpenFilterString()
{
    return TFileFilterUtils::GetFilterString(OpenFilters(), false);
}

QString TQuorXLSReadWrite::GetNumberFormat(int pDecimals, const QString& pUnit)
{
    // The result is an Excel number format. Two decimals with unit "€" give 0.00"€", two decimals
    // with "%" give 0.00%, and zero or fewer decimals give 0.
    QString result = QStringLiteral("0");
    if (pDecimals > 0)
        result += u'.' + QString(pDecimals, u'0');
    if (pUnit == u"%")
        result += u'%';
    else if (!pUnit.isEmpty())
        result += u'"' + pUnit + u'"';
    return result;
}

bool TQuorXLSReadWrite::WriteSecure(bool pDisplayErrors)
{
    try
    {
        // A failed write is logged, and optionally shown in a dialog, and reported by returning
        // false rather than by throwing.
        Write();
        return true;
    }
    catch (const std::exception& e)
    {
        const QString message = QString::fromUtf8(e.what());
        TCommonMessageManager::WriteError(
            QStringLiteral("TQuorXLSReadWrite.WriteSecure: %1: %2").arg(FileName(), message));
        if (pDisplayErrors)
            TDialog::ShowError(message + u'.', dtError, {dbClose}, drClose);
        return false;
    }
}

bool TQuorXLSReadWrite::IsEmpty()
{
    try
    {
        // The file is read first. A file that cannot be read counts as not empty.
        Read();
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TQuorXLSReadWrite.IsEmpty: %1: %2")
                                              .arg(FileName(), QString::fromUtf8(e.what())));
        return false;
    }
    for (int i = 0; i < Count(); ++i)
        if (!IsEmpty(i))
            return false;
    return true;
}

bool TQuorXLSReadWrite::IsEmpty(int pIndex) const
{
    return Sheet(pIndex).IsEmpty();
}

QString TQuorXLSReadWrite::ReplaceInvalidSheetNameChars(const QString& pName)
{
    QString result = pName;
    for (QChar& c : result)
        if (c == u'[' || c == u']' || c == u'/' || c == u'\\' || c == u'*' || c == u'?' ||
            c == u':')
            c = u'_';
    return result;
}

TWorksheet& TQuorXLSReadWrite::AddSheetWithUniqueName(const QString& pSheetPrefix)
{
    // An empty prefix always gets the date. The sheet goes to index 0, and an empty sheet there is
    // reused.
    return AddSheetWithName(GetUniqueSheetName(pSheetPrefix, pSheetPrefix.isEmpty()), 0, true);
}

TWorksheet& TQuorXLSReadWrite::AddSheetWithName(const QString& pSheetName, int pIndex,
                                                bool pUseExistingEmptySheets)
{
    const QString base = pSheetName.isEmpty() ? GetUniqueSheetName(QString(), false)
                                              : ReplaceInvalidSheetNameChars(pSheetName);
    QString candidate = base;
    // " (1)", " (2)" and so on are appended until no sheet has the name. This suffix is added
    // after the cleaning and is not cut to the length limit.
    for (int n = 1; SheetByName(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);

    // pIndex is clamped to the existing sheets. With none, the index is 0 and a sheet is inserted.
    const int index = qBound(0, pIndex, qMax(0, Count() - 1));
    // An empty sheet at the index is reused only when the caller allows it. Otherwise a sheet is
    // inserted there.
    if (!(pUseExistingEmptySheets && index < Count() && IsEmpty(index)))
        Insert(index, QString());
    TWorksheet& sheet = Sheet(index);
    // A name the format cannot hold is not given; the sheet keeps a name of its own then.
    if (candidate.size() <= MaxSheetNameLength)
        sheet.SetName(candidate);
    else
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TQuorXLSReadWrite.AddSheetWithName: \"%1\" is too long for a sheet "
                           "name")
                .arg(candidate));
        // A reused sheet keeps the name it already has. Only a sheet without a name gets the first
        // free "TabelleN".
        if (sheet.Name().isEmpty())
        {
            QString name;
            for (int n = 1; name.isEmpty() || SheetByName(name); ++n)
                name = QStringLiteral("Tabelle%1").arg(n);
            sheet.SetName(name);
        }
    }
    return sheet;
}

QString TQuorXLSReadWrite::GetUniqueSheetName(const QString& pSheetNamePrefix,
                                              bool pAlwaysAddDate) const
{
    QString result = ReplaceInvalidSheetNameChars(pSheetNamePrefix);
    // The timestamp is added when there is no prefix, when the caller asks for it, or when the
    // prefix is already taken as a sheet name.
    if (result.isEmpty() || pAlwaysAddDate || SheetByName(result))
    {
        if (!result.isEmpty())
            result += u' ';
        result += FormatDateTime(QStringLiteral("yyyy-mm-dd_hh-nn-ss"), Now());
    }
    // The name is cut to the format's length limit, and a name still taken after that gets " (2)"
    // or a higher number.
    result = result.left(MaxSheetNameLength);
    if (SheetByName(result))
        return GetAlternativeSheetName(result, 2);
    return result;
}

QString TQuorXLSReadWrite::GetAlternativeSheetName(const QString& pNewSheetName,
                                                   int pRecursionLevel) const
{
    const QString suffix = QStringLiteral(" (%1)").arg(pRecursionLevel);
    // The base is shortened so that base plus suffix fits the limit. The recursion passes this
    // shortened base without its suffix, so suffixes never stack. With "Data" and "Data (2)"
    // taken, the result is "Data (3)".
    const QString name = pNewSheetName.left(MaxSheetNameLength - suffix.size());
    if (SheetByName(name + suffix))
        return GetAlternativeSheetName(name, pRecursionLevel + 1);
    return name + suffix;
}

bool TQuorXLSReadWrite::CheckForNewSheet(TWorksheet*& pSheet, int& pRowNo, bool pAppendToRight)
{
    // A new sheet is started only once pRowNo reaches the last row the format allows.
    if (pRowNo < MaxRowCount() - 1)
        return false;
    const QString name = GetAlternativeSheetName(Sheet(0).Name(), 2);
    int index = 0;
    // With pAppendToRight, the sheet goes to the position after the fSheetCount sheets added this
    // way so far. Otherwise it goes in front, at index 0.
    if (pAppendToRight)
    {
        ++fSheetCount;
        index = fSheetCount;
    }
    pSheet = &Insert(index, name);
    // pSheet and pRowNo are updated for the caller, which goes on writing at row 0 of the new
    // sheet.
    pRowNo = 0;
    return true;
}

void TQuorXLSReadWrite::Text2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet,
                                  int pDecimals)
{
    // The first column is always written as text, and the other columns are parsed.
    Text2Cell(pText, pCol, pRow, pSheet, pDecimals, pCol == 0);
}

void TQuorXLSReadWrite::Text2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet,
                                  int pDecimals, bool pAssumeText)
{
    if (!pAssumeText)
    {
        const std::shared_ptr<const TFormatSettings> settings = FormatSettings();
        // A number is tried before a date, and the first match writes the cell. Only when both
        // fail does the text go in as plain text.
        if (TryNumber2Cell(pText, pCol, pRow, pSheet, pDecimals, *settings) ||
            TryDate2Cell(pText, pCol, pRow, pSheet, *settings))
            return;
    }
    PlainText2Cell(pText, pCol, pRow, pSheet);
}

void TQuorXLSReadWrite::PlainText2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet)
{
    // A text that TPath takes for a path becomes a clickable link captioned with the path itself.
    if (TPath::IsPath(pText))
        AddPathAsLink(pSheet, pCol, pRow, pText, hetClickableAndColorized, pText);
    else
        pSheet.SetText(pCol, pRow, CellText(pText));
}

bool TQuorXLSReadWrite::TryNumber2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet,
                                       int pDecimals, const TFormatSettings& pSettings)
{
    const TFormatSettings* settings = &pSettings;
    const QString text = pText.trimmed();
    QString number = text;
    QString unit;
    // The part after the last blank is the unit: "12,5 kg" splits into "12,5" and "kg".
    const int blank = text.lastIndexOf(u' ');
    if (blank >= 0)
    {
        unit = text.mid(blank + 1);
        number = text.left(blank).trimmed();
    }
    else
    {
        int unitStart = -1;
        // Without a blank, the last %, € or $ starts the unit, so "50%" gives the number "50" and
        // the unit "%".
        for (QChar sign : {u'%', u'€', u'$'})
            unitStart = qMax(unitStart, static_cast<int>(text.lastIndexOf(sign)));
        if (unitStart >= 0)
        {
            const QString candidate = text.mid(unitStart);
            // A tail that contains a '.' or is 8 characters or longer is not taken as a unit.
            if (!candidate.contains(u'.') && candidate.size() < 8)
            {
                unit = candidate;
                number = text.left(unitStart);
            }
        }
    }

    // Grouped digits must look like groups: "1.234,56" is a number, "1.23,4" and "3.4" are not.
    const QChar thousands = settings->ThousandSeparator;
    if (!thousands.isNull() && number.contains(thousands))
    {
        // Walked without splitting: this runs for every cell of a list.
        qsizetype start = 0;
        for (;;)
        {
            const qsizetype next = number.indexOf(thousands, start);
            // A group runs from start to the next separator. When there is no further separator,
            // the last group runs to the end of the text, so its decimals are included.
            const qsizetype length = (next < 0 ? number.size() : next) - start;
            const bool first = start == 0;
            if (next < 0)
            {
                // The last group must be three digits long, or three digits followed by the
                // decimal separator. With '.' grouping and ',' decimals, "1.234,56" has its ',' at
                // start + 3 and passes, "1.23,4" fails, and "3.4" fails on a group length of 1.
                if (number.indexOf(settings->DecimalSeparator, start) != start + 3 && length != 3)
                    return false;
                break;
            }
            // Groups other than the first must be exactly three digits long. The first group may
            // be any length.
            if (!first && length != 3)
                return false;
            start = next + 1;
        }
        number.remove(thousands);
    }
    // A trailing decimal separator followed by '-' is dropped, so with ',' as the decimal
    // separator "12,-" reads as 12.
    if (number.endsWith(QString(settings->DecimalSeparator) + u'-'))
        number.chop(2);
    double value = 0.0;
    if (number.isEmpty() || !TryStrToFloat(number, value, *settings) || !std::isfinite(value))
        return false;

    // A percentage is stored as a fraction: "50%" becomes 0.5 and is shown with a % format.
    if (unit == u"%")
        value /= 100;
    // A format is set only for a unit or a fraction. When the workbook holds too many number
    // formats, the cell gets the original text instead of an unformatted number.
    if ((!unit.isEmpty() || value != std::trunc(value)) &&
        !SetCellFormat(pSheet, pCol, pRow, GetNumberFormat(pDecimals, unit)))
    {
        pSheet.SetText(pCol, pRow, CellText(pText));
        return true;
    }
    try
    {
        pSheet.SetNumber(pCol, pRow, value);
    }
    catch (const ESpreadsheetError&)
    {
        // A number the sheet refuses is kept as the original text, and the text still counts as
        // handled.
        pSheet.SetText(pCol, pRow, CellText(pText));
    }
    return true;
}

bool TQuorXLSReadWrite::TryDate2Cell(const QString& pText, int pCol, int pRow, TWorksheet& pSheet,
                                     const TFormatSettings& pSettings)
{
    const TFormatSettings* settings = &pSettings;
    const QString text = pText.trimmed();
    TDateTime value = 0.0;
    // Only a text that contains the date separator is parsed, which keeps plain numbers from
    // turning into dates.
    if (!text.contains(settings->DateSeparator) || !TryStrToDateTime(text, value, *settings))
        return false;
    const int shortDate = static_cast<int>(settings->ShortDateFormat.size());
    const bool hasTime = value != std::floor(value) || text.contains(settings->TimeSeparator);
    // The length must fit the locale's formats. With a ten-character short date format, a text
    // without a time may be 6 to 12 characters long. With a time it must be at least 11
    // characters, and at most the date's bound plus the long time format plus one.
    const bool isDate = hasTime
                            ? text.size() >= 11 &&
                                  text.size() <= shortDate + 2 + settings->LongTimeFormat.size() + 1
                            : text.size() >= 6 && text.size() <= shortDate + 2;
    if (!isDate)
        return false;
    pSheet.SetDateTime(pCol, pRow, value);
    return true;
}

void TQuorXLSReadWrite::Image2Cell(const QString& pImagePath, int pCol, int pRow,
                                   TWorksheet& pSheet, double pScale)
{
    static const QStringList imageExtensions = {QStringLiteral(".bmp"), QStringLiteral(".jpg"),
                                                QStringLiteral(".png"), QStringLiteral(".jpeg")};
    const QString extension = TPath::ExtractFileExtension(pImagePath).toLower();
    // Only the extensions .bmp, .jpg, .png and .jpeg are accepted, compared in lower case.
    if (!imageExtensions.contains(extension))
        throw EInvalidPathException(QStringLiteral("The path does not belong to an image file."));
    // Wider columns so that an image scaled for the screen is not squeezed into narrow cells;
    // widths count in 1/256 of a character, as the format stores them.
    const int width = static_cast<int>(std::lround(pSheet.ColumnWidth(0) * 256));
    // The integer division by 64 drops the remainder before scaling by 80/64. A first column of
    // 8.43 characters gives 2158, then 33, then 2640/256 = 10.3125 characters, applied to columns
    // 0 through 40.
    const double newWidth = (width / 64) * 80 / 256.0;
    for (int column = 0; column <= 40; ++column)
        pSheet.SetColumnWidth(column, newWidth);
    pSheet.AddImage(pCol, pRow, pImagePath, pScale);
}

void TQuorXLSReadWrite::AddPathAsLink(TWorksheet& pSheet, int pColumn, int pRow,
                                      const QString& pPath,
                                      THyperLinkExportType pHyperLinkExportType,
                                      const QString& pCaption)
{
    // The caption is written even when no link can be added. An empty caption shows the path.
    pSheet.SetText(pColumn, pRow, CellText(pCaption.isEmpty() ? pPath : pCaption));
    // No link is added for an empty path, for a sheet already at the hyperlink limit, or when
    // links are not wanted.
    if (pPath.isEmpty() || pSheet.Hyperlinks().size() >= MaxHyperlinksPerSheet ||
        pHyperLinkExportType == hetNotClickable)
        return;
    try
    {
        const QString unc = TPath::ToUNC(pPath, true);
        // The UNC form is used only when it starts with "//". Otherwise the path is linked as
        // given.
        pSheet.AddHyperlink(pColumn, pRow, unc.startsWith(QStringLiteral("//")) ? unc : pPath);
    }
    catch (const std::exception& e)
    {
        // Any half-made link is removed, and the cell keeps its text.
        pSheet.RemoveHyperlink(pColumn, pRow);
        TCommonMessageManager::WriteDebug(QStringLiteral("TQuorXLSReadWrite.AddPathAsLink: %1: %2")
                                              .arg(pPath, QString::fromUtf8(e.what())));
        return;
    }
    if (pHyperLinkExportType == hetClickableAndColorized)
        pSheet.ChangeCellFormat(pColumn, pRow, [](TCellFormat& pFormat) {
            pFormat.Underline = true;
            pFormat.FontColor = HyperlinkColor;
        });
}

void TQuorXLSReadWrite::Format2Cell(bool pBold, bool pItalic, qint32 pColor,
                                    qint32 pWindowTextColor, TWorksheet& pSheet, int pColumn,
                                    int pRow)
{
    pSheet.ChangeCellFormat(pColumn, pRow, [&](TCellFormat& pFormat) {
        pFormat.Bold = pBold;
        pFormat.Italic = pItalic;
        // A colour of 0, or one equal to the window text colour, leaves the font colour unchanged.
        // Otherwise only the low 24 bits are used.
        if (pColor != 0 && pColor != pWindowTextColor)
            pFormat.FontColor = pColor & 0xFFFFFF;
    });
}

void TQuorXLSReadWrite::SetColumnHeaderFormat(TWorksheet& pSheet, const TCellArea& pCellArea)
{
    // The area is inclusive on both ends, so each cell from Col1/Row1 through Col2/Row2 becomes
    // bold with a bottom border.
    for (int row = pCellArea.Row1; row <= pCellArea.Row2; ++row)
        for (int column = pCellArea.Col1; column <= pCellArea.Col2; ++column)
            pSheet.ChangeCellFormat(column, row, [](TCellFormat& pFormat) {
                pFormat.Bold = true;
                pFormat.BottomBorder = true;
            });
}

void TQuorXLSReadWrite::SetReportHeaderFormat(TWorksheet& pSheet, int pNumberOfRows, int pStartRow)
{
    // The loop runs through pStartRow + pNumberOfRows inclusive, so 3 rows from row 0 make rows 0
    // to 3 bold in column 0.
    for (int row = pStartRow; row <= pStartRow + pNumberOfRows; ++row)
        pSheet.ChangeCellFormat(0, row, [](TCellFormat& pFormat) { pFormat.Bold = true; });
}

void TQuorXLSReadWrite::SetAlignment(TWorksheet& pSheet, int pColumn, int pRow,
                                     THorizontalAlignment pHorizontal, TVerticalAlignment pVertical)
{
    pSheet.ChangeCellFormat(pColumn, pRow, [&](TCellFormat& pFormat) {
        pFormat.HorizontalAlignment = pHorizontal;
        pFormat.VerticalAlignment = pVertical;
    });
}

bool TQuorXLSReadWrite::SetCellFormat(TWorksheet& pSheet, int pColumn, int pRow,
                                      const QString& pNumberFormat)
{
    // Above the workbook's number-format limit nothing is set, and the false result lets the
    // caller write text instead.
    if (NumberFormatCount() > MaxNumberFormats)
        return false;
    pSheet.ChangeCellFormat(pColumn, pRow,
                            [&](TCellFormat& pFormat) { pFormat.NumberFormat = pNumberFormat; });
    return true;
}

void TQuorXLSReadWrite::WriteColumnTitles(TWorksheet& pSheet, const QStringList& pTitles, int pRow)
{
    for (int column = 0; column < pTitles.size(); ++column)
        pSheet.SetText(column, pRow, CellText(pTitles.at(column)));
    // The header format covers exactly the titled columns, 0 through size − 1, and an empty list
    // formats nothing.
    if (!pTitles.isEmpty())
        SetColumnHeaderFormat(pSheet, {0, pRow, static_cast<int>(pTitles.size()) - 1, pRow});
}
