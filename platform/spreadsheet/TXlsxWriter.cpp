/*
 * Writes a TWorkbook as an .xlsx file through libxlsxwriter in constant-memory mode. Write sets a
 * C numeric locale, opens the library book on a temporary file beside the target, sets the author
 * and hands each sheet to TBookWriter. TBookWriter writes a sheet's column widths, then its cells
 * row by row, then its images. It turns cell formats into library formats only when a cell first
 * uses them and caches them by index. Every library error becomes ESpreadsheetError; the book is
 * closed either way, and only a successful close commits the temporary file over the target.
 */
#include "platform/spreadsheet/TXlsxWriter.h"

#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TSpreadsheetTemporaryFile.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"

#include "core/log/TCommonMessageManager.h"
#include "core/rtl/TThreadCLocale.h"

#include <QByteArray>
#include <QUrl>

#include <xlsxwriter.h>

#include <vector>

namespace
{

QString ErrorText(lxw_error pError)
{
    return QString::fromUtf8(lxw_strerror(pError));
}

// Builds a library format from a TCellFormat and sets only what differs from the defaults: an
// empty number format, a negative font colour, haGeneral and vaBottom add nothing. Horizontal and
// vertical alignment both go through format_set_align, which keeps them apart, so haRight with
// vaTop gives both.
lxw_format* MakeFormat(lxw_workbook* pBook, const TCellFormat& pFormat)
{
    lxw_format* format = workbook_add_format(pBook);
    if (!pFormat.NumberFormat.isEmpty())
        format_set_num_format(format, pFormat.NumberFormat.toUtf8().constData());
    if (pFormat.Bold)
        format_set_bold(format);
    if (pFormat.Italic)
        format_set_italic(format);
    if (pFormat.Underline)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (pFormat.FontColor >= 0)
        format_set_font_color(format, static_cast<lxw_color_t>(pFormat.FontColor));
    if (pFormat.BottomBorder)
        format_set_bottom(format, LXW_BORDER_THIN);
    switch (pFormat.HorizontalAlignment)
    {
    case haGeneral:
        break;
    case haLeft:
        format_set_align(format, LXW_ALIGN_LEFT);
        break;
    case haCenter:
        format_set_align(format, LXW_ALIGN_CENTER);
        break;
    case haRight:
        format_set_align(format, LXW_ALIGN_RIGHT);
        break;
    }
    switch (pFormat.VerticalAlignment)
    {
    case vaBottom:
        break;
    case vaTop:
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        break;
    case vaCenter:
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        break;
    }
    return format;
}

// Writes the sheets of one workbook into one library book. For each TWorkbook format index it
// keeps the library format made for it, which stays null until a cell first uses it.
class TBookWriter
{
public:
    TBookWriter(const TWorkbook& pWorkbook, lxw_workbook* pBook)
        : fWorkbook(pWorkbook), fBook(pBook), fFormats(pWorkbook.Formats().size(), nullptr)
    {}

    // Index 0 gives null, which leaves the cell in the library's default format. Any other index
    // must lie within the workbook's format list. Each format is made on first use, so a format
    // that no cell uses never enters the file.
    lxw_format* Format(int pIndex)
    {
        if (pIndex == 0)
            return nullptr;
        if (!fFormats[pIndex])
            fFormats[pIndex] = MakeFormat(fBook, fWorkbook.Format(pIndex));
        return fFormats[pIndex];
    }

    void WriteSheet(const TWorksheet& pSheet)
    {
        const QByteArray name = pSheet.Name().toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(fBook, name.constData());
        if (!sheet)
            throw ESpreadsheetError(QStringLiteral("TXlsxWriter: %1: the sheet name \"%2\" is not "
                                                   "valid or used twice")
                                        .arg(fWorkbook.FileName(), pSheet.Name()));
        // Widths are keyed by column, and each one sets a one-column range with no format.
        for (auto it = pSheet.ColumnWidths().cbegin(); it != pSheet.ColumnWidths().cend(); ++it)
            worksheet_set_column(sheet, it.key(), it.key(), it.value(), nullptr);

        // Rows go out in ascending order, as constant-memory mode needs: the library flushes a row
        // once a later one is written, so a cell written to an earlier row would not reach the
        // file.
        for (int row = 0; row < pSheet.RowCount(); ++row)
        {
            const QList<TWorksheetCell>& cells = pSheet.Row(row);
            for (int column = 0; column < cells.size(); ++column)
                WriteCell(pSheet, sheet, column, row, cells.at(column));
        }
        // Images come last: in constant-memory mode they are kept apart from the rows anyway.
        for (const TWorksheet::TImage& image : pSheet.Images())
        {
            // Zeroed options leave the offsets at 0; the one Scale is used for both directions, so
            // the image keeps its aspect ratio.
            lxw_image_options options = {};
            options.x_scale = image.Scale;
            options.y_scale = image.Scale;
            const lxw_error error = worksheet_insert_image_opt(
                sheet, image.Row, image.Column, image.Path.toUtf8().constData(), &options);
            if (error != LXW_NO_ERROR)
                throw ESpreadsheetError(
                    QStringLiteral("TXlsxWriter: %1: image \"%2\": %3")
                        .arg(fWorkbook.FileName(), image.Path, ErrorText(error)));
        }
    }

private:
    void WriteCell(const TWorksheet& pSheet, lxw_worksheet* pTarget, int pColumn, int pRow,
                   const TWorksheetCell& pCell)
    {
        lxw_format* format = Format(pCell.Format);
        lxw_error error = LXW_NO_ERROR;
        switch (pCell.Type)
        {
        // An empty cell with format 0 writes nothing; only an empty cell that has a format leaves
        // a styled blank cell.
        case TWorksheetCell::ctEmpty:
            if (format)
                error = worksheet_write_blank(pTarget, pRow, pColumn, format);
            break;
        case TWorksheetCell::ctText:
            // A text cell with a hyperlink goes out as a link that shows its text. When WriteLink
            // fails, the break is skipped and the text falls through to be written as a plain
            // string.
            if (const TWorksheet::THyperlink* link = pSheet.HyperlinkAt(pColumn, pRow))
            {
                if (WriteLink(pTarget, pColumn, pRow, *link, pCell.Text, format))
                    break;
            }
            error = worksheet_write_string(pTarget, pRow, pColumn, pCell.Text.toUtf8().constData(),
                                           format);
            break;
        case TWorksheetCell::ctNumber:
        // A date goes out as its number like any other number; the cell's format decides how it
        // shows.
        case TWorksheetCell::ctDateTime:
            error = worksheet_write_number(pTarget, pRow, pColumn, pCell.Number, format);
            break;
        }
        if (error != LXW_NO_ERROR)
            throw ESpreadsheetError(
                QStringLiteral("TXlsxWriter: %1: sheet \"%2\" cell (%3, %4): %5")
                    .arg(fWorkbook.FileName(), pSheet.Name())
                    .arg(pColumn)
                    .arg(pRow)
                    .arg(ErrorText(error)));
    }

    // A link Excel refuses (too long, too many) costs only the link: the caption stays as text.
    bool WriteLink(lxw_worksheet* pTarget, int pColumn, int pRow,
                   const TWorksheet::THyperlink& pLink, const QString& pCaption,
                   lxw_format* pFormat)
    {
        const QString address = pLink.Address.startsWith(u'/')
                                    ? QUrl::fromLocalFile(pLink.Address).toString()
                                    : pLink.Address;
        const lxw_error error =
            worksheet_write_url_opt(pTarget, pRow, pColumn, address.toUtf8().constData(), pFormat,
                                    pCaption.toUtf8().constData(), nullptr);
        if (error == LXW_NO_ERROR)
            return true;
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TXlsxWriter: %1: hyperlink to \"%2\" left out: %3")
                .arg(fWorkbook.FileName(), pLink.Address, ErrorText(error)));
        return false;
    }

    const TWorkbook& fWorkbook;
    lxw_workbook* fBook;
    std::vector<lxw_format*> fFormats;
};

} // namespace

void TXlsxWriter::Write(const TWorkbook& pWorkbook)
{
    // libxlsxwriter writes numbers, widths and margins with printf, which follows LC_NUMERIC: a
    // German desktop would get "1234,56" into the file, which other programs refuse.
    const TThreadCLocale numbers(LC_NUMERIC_MASK);
    // Everything is written under the temporary name; the target is replaced only by Commit at the
    // end.
    TSpreadsheetTemporaryFile target(pWorkbook.FileName(), pWorkbook.Access());
    const QByteArray fileName = target.TemporaryName().toLocal8Bit();
    lxw_workbook_options options = {};
    // Rows go out in order, so constant-memory mode keeps a million cells out of the heap.
    options.constant_memory = LXW_TRUE;
    // zip64 lets the package hold parts beyond the classic zip size limits, which a large sheet
    // can reach.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        throw ESpreadsheetError(QStringLiteral("TXlsxWriter: %1: cannot create the workbook")
                                    .arg(pWorkbook.FileName()));

    // An error anywhere between opening and closing first closes the book, which frees it, and is
    // then passed on; without Commit the target stays as it was.
    try
    {
        // The library writes one name as both creator and last editor.
        QByteArray author =
            (pWorkbook.Creator().isEmpty() ? pWorkbook.LastModifiedBy() : pWorkbook.Creator())
                .toUtf8();
        // The zeroed properties leave every field but the author unset. When Creator is empty, the
        // author falls back to LastModifiedBy.
        lxw_doc_properties properties = {};
        properties.author = author.data();
        workbook_set_properties(book, &properties);

        TBookWriter writer(pWorkbook, book);
        // A workbook with no sheets still gets one empty sheet under the library's default name.
        if (pWorkbook.Count() == 0)
            workbook_add_worksheet(book, nullptr);
        for (int i = 0; i < pWorkbook.Count(); ++i)
            writer.WriteSheet(pWorkbook.Sheet(i));
    }
    catch (...)
    {
        workbook_close(book);
        throw;
    }
    // Closing is where the library assembles the package, so write errors show up here, and Commit
    // runs only after the close succeeds.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw ESpreadsheetError(QStringLiteral("TXlsxWriter: %1: writing failed: %2")
                                    .arg(pWorkbook.FileName(), ErrorText(error)));
    target.Commit();
}
