/*
 * Loads an Excel 97 .xls file through freexl into a TWorkbook. TXlsReader::Read opens the file
 * with TFreeXLFile, refuses a password-protected file, then passes each sheet index in order to
 * ReadSheet. ReadSheet appends a worksheet and copies each cell value according to its type.
 * TFreeXLFile owns the freexl handle for the whole read and turns each failing freexl result given
 * to Check into ESpreadsheetError::Unreadable with a German reason, so any failure ends the read
 * by exception. Date and time cells arrive as text; TryTextToDateTime parses them back, and a cell
 * that cannot be parsed is kept as text.
 */
#include "platform/spreadsheet/TXlsReader.h"

#include "core/rtl/DateTime.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"

#include <QFile>

#include <freexl.h>

namespace
{

// Owns one freexl handle for the length of a read; copying is deleted so that only this object's
// destructor closes it.
class TFreeXLFile
{
public:
    explicit TFreeXLFile(const QString& pFileName) : fFileName(pFileName)
    {
        // QFile::encodeName gives freexl the name in the local 8-bit file name encoding; a failed
        // open throws from the constructor with no sheet named in the message.
        Check(freexl_open(QFile::encodeName(pFileName).constData(), &fHandle), QString());
    }
    ~TFreeXLFile()
    {
        if (fHandle)
            freexl_close(fHandle);
    }
    TFreeXLFile(const TFreeXLFile&) = delete;
    TFreeXLFile& operator=(const TFreeXLFile&) = delete;

    const void* Handle() const { return fHandle; }

    // Asks freexl for one workbook property, such as the sheet count or password state; an error
    // throws, so the 0 default is never returned for a failed call.
    unsigned Info(unsigned short pWhat) const
    {
        unsigned value = 0;
        Check(freexl_get_info(fHandle, pWhat, &value), QString());
        return value;
    }

    // pWhere names the sheet, when one is read.
    void Check(int pResult, const QString& pWhere) const
    {
        // FREEXL_OK returns at once; known open and read errors get a fixed reason, and any other
        // code is reported with its number. With pWhere set, for example to Tabellenblatt 2, the
        // message becomes that text, a colon and the reason.
        if (pResult == FREEXL_OK)
            return;
        QString reason;
        switch (pResult)
        {
        case FREEXL_FILE_NOT_FOUND:
            reason = QStringLiteral("Sie wurde nicht gefunden oder kann nicht geöffnet werden.");
            break;
        case FREEXL_INSUFFICIENT_MEMORY:
            reason = QStringLiteral("Es ist nicht genügend Arbeitsspeicher verfügbar.");
            break;
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            reason = QStringLiteral("Sie ist keine Excel-Arbeitsmappe im Format .xls "
                                    "(Excel 97-2003).");
            break;
        case FREEXL_CFBF_READ_ERROR:
        case FREEXL_CFBF_SEEK_ERROR:
            reason = QStringLiteral("Sie ist unvollständig (abgeschnitten) oder kann nicht "
                                    "gelesen werden.");
            break;
        default:
            reason = QStringLiteral("Ihr Inhalt ist beschädigt (freexl-Fehler %1).").arg(pResult);
            break;
        }
        Fail(pWhere.isEmpty() ? reason : pWhere + QStringLiteral(": ") + reason);
    }

    // Every error path of the reader ends here, so a return from Check always means success.
    [[noreturn]] void Fail(const QString& pWhat) const
    {
        throw ESpreadsheetError::Unreadable(fFileName, pWhat);
    }

private:
    QString fFileName;
    const void* fHandle = nullptr;
};

// freexl hands dates out as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"; the sheet keeps
// them as the serial dates the file stored.
bool TryTextToDateTime(const QString& pText, TDateTime& pValue)
{
    // The text is split at spaces into one or two parts. A part with a colon is read as hour,
    // minute and second; any other part is split at hyphens into year, month and day. Fields no
    // part sets keep these defaults, so 10:15:00 alone gives hour 10, minute 15, second 0 on the
    // default date. Returns false and leaves pValue unchanged when there are more than two parts,
    // when a part lacks three integer fields, or when the encode functions reject the values. Two
    // parts of the same kind are accepted, and the later one wins.
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    const QStringList parts = pText.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    for (const QString& part : parts)
    {
        const QStringList fields = part.split(part.contains(u':') ? u':' : u'-');
        if (fields.size() != 3)
            return false;
        bool ok[3] = {};
        const int a = fields.at(0).toInt(&ok[0]);
        const int b = fields.at(1).toInt(&ok[1]);
        const int c = fields.at(2).toInt(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2])
            return false;
        if (part.contains(u':'))
        {
            hour = a;
            minute = b;
            second = c;
        }
        else
        {
            year = a;
            month = b;
            day = c;
        }
    }
    TDateTime date = 0.0;
    TDateTime time = 0.0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        return false;
    pValue = CombineDateTime(date, time);
    return true;
}

void ReadSheet(const TFreeXLFile& pFile, unsigned short pIndex, TWorkbook& pWorkbook)
{
    // The sheet is selected first so that the dimension and cell calls below read from it; users
    // see pIndex + 1, so index 0 is reported as Tabellenblatt 1.
    pFile.Check(freexl_select_active_worksheet(pFile.Handle(), pIndex),
                QStringLiteral("Tabellenblatt %1").arg(pIndex + 1));
    const char* utf8Name = nullptr;
    pFile.Check(freexl_get_worksheet_name(pFile.Handle(), pIndex, &utf8Name),
                QStringLiteral("Tabellenblatt %1").arg(pIndex + 1));
    const QString name = QString::fromUtf8(utf8Name);
    // Inserting at Count appends, so sheets keep the file's order; the sheet is added before its
    // dimensions are checked.
    TWorksheet& sheet = pWorkbook.Insert(pWorkbook.Count(), name);

    unsigned rows = 0;
    unsigned short columns = 0;
    const QString where = QStringLiteral("Tabellenblatt \"%1\"").arg(name);
    pFile.Check(freexl_worksheet_dimensions(pFile.Handle(), &rows, &columns), where);
    // The format's own limits; a sheet claiming more is damaged.
    if (rows > 65536 || columns > TWorksheet::MaxColumnCount)
        pFile.Fail(QStringLiteral("%1: Es gibt %2 Zeilen und %3 Spalten an, mehr als das Format "
                                  "fassen kann.")
                       .arg(where)
                       .arg(rows)
                       .arg(columns));
    // Every position inside the dimensions is queried, empty ones included; the 65536-row limit
    // above keeps the int conversion of row in range.
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned short column = 0; column < columns; ++column)
        {
            FreeXL_CellValue value{};
            pFile.Check(freexl_get_cell_value(pFile.Handle(), row, column, &value), where);
            const int r = static_cast<int>(row);
            switch (value.type)
            {
            case FREEXL_CELL_INT:
                // Integer cells are stored as numbers, just like doubles.
                sheet.SetNumber(column, r, value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                sheet.SetNumber(column, r, value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                sheet.SetText(column, r, QString::fromUtf8(value.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const QString text = QString::fromUtf8(value.value.text_value);
                TDateTime date = 0.0;
                // A date text that cannot be parsed stays in the sheet as text instead of being
                // dropped.
                if (TryTextToDateTime(text, date))
                    sheet.SetDateTime(column, r, date);
                else
                    sheet.SetText(column, r, text);
                break;
            }
            // Other cell types, empty cells among them, write nothing, so those positions stay
            // unset.
            default:
                break;
            }
        }
}

} // namespace

void TXlsReader::Read(TWorkbook& pWorkbook)
{
    // The file is closed when file leaves scope, which also happens when a sheet throws.
    const TFreeXLFile file(pWorkbook.FileName());
    // A protected file is refused before any sheet is read, so the workbook gains no sheets in
    // that case.
    if (file.Info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        file.Fail(QStringLiteral("Sie ist durch ein Kennwort geschützt."));
    const unsigned count = file.Info(FREEXL_BIFF_SHEET_COUNT);
    // The index is narrowed to unsigned short because freexl's sheet calls take that type.
    for (unsigned index = 0; index < count; ++index)
        ReadSheet(file, static_cast<unsigned short>(index), pWorkbook);
}
