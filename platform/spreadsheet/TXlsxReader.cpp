#include "platform/spreadsheet/TXlsxReader.h"

#include "core/errors/ErrnoReason.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TEmptyCellFilter.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsxSheetReader.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// libzip's reason in German; its own texts are English.
QString ZipReason(const zip_error_t* pError)
{
    const int system = zip_error_code_system(pError);
    switch (zip_error_code_zip(pError))
    {
    case ZIP_ER_NOZIP:
        return QStringLiteral("Sie ist kein Zip-Archiv oder ist unvollständig (abgeschnitten).");
    case ZIP_ER_INCONS:
        return QStringLiteral("Das Verzeichnis ihres Zip-Archivs ist widersprüchlich.");
    case ZIP_ER_CRC:
        return QStringLiteral("Die Prüfsumme der gespeicherten Daten stimmt nicht.");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Die Daten sind mit einem Verfahren gepackt, das Remitra nicht "
                              "kennt.");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Sie ist verschlüsselt.");
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
        return QStringLiteral("Die gespeicherten Daten sind beschädigt.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Es ist nicht genügend Arbeitsspeicher verfügbar.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Die Datei wurde nicht gefunden.");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        if (system != 0)
            return ErrnoReason(system);
        return QStringLiteral("Sie kann nicht gelesen werden.");
    default:
        break;
    }
    return QStringLiteral("Zip-Fehler %1 (%2).")
        .arg(zip_error_code_zip(pError))
        .arg(QString::fromUtf8(zip_error_strerror(const_cast<zip_error_t*>(pError))));
}

QString XmlReason(const QXmlStreamReader& pXml)
{
    const qint64 line = pXml.lineNumber();
    switch (pXml.error())
    {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("Das XML endet in Zeile %1 vorzeitig.").arg(line);
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("Das XML enthält in Zeile %1 ein unerwartetes Element.").arg(line);
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::CustomError:
    case QXmlStreamReader::NoError:
        break;
    }
    return QStringLiteral("Das XML ist in Zeile %1 fehlerhaft.").arg(line);
}

// Number formats Excel knows by id without storing them; the date and time ones matter here.
QString BuiltInNumberFormat(int pId)
{
    switch (pId)
    {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
        return QStringLiteral("dd/mm/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy hh:mm");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

// Characters XML cannot carry are stored as "_xHHHH_"; "_x005F_" is a literal underscore.
QString DecodeEscapes(const QString& pText)
{
    if (!pText.contains(QStringLiteral("_x")))
        return pText;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(pText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(pText).mid(last, match.capturedStart() - last);
        result += QChar(static_cast<char16_t>(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    result += QStringView(pText).mid(last);
    return result;
}

// One part of the package, inflated as it is read, so that no part is ever held whole. A sheet
// part can pass the empty-cell filter on its way: the rows a sheet only claims then never reach
// the XML parser.
class TZipPartDevice : public QIODevice
{
public:
    TZipPartDevice(zip_file_t* pFile, bool pDropEmptyCells)
        : fFile(pFile), fDropEmptyCells(pDropEmptyCells), fInput(cChunkSize, Qt::Uninitialized)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~TZipPartDevice() override { zip_fclose(fFile); }
    TZipPartDevice(const TZipPartDevice&) = delete;
    TZipPartDevice& operator=(const TZipPartDevice&) = delete;

    bool isSequential() const override { return true; }
    // The XML parser asks this after the input ran out, to tell a finished document from one
    // that waits for more data.
    bool atEnd() const override { return fEnd && fOffset == fOutput.size(); }
    // The stored data could not be inflated (damaged, or not what its checksum says).
    bool Failed() const { return fFailed; }

protected:
    qint64 readData(char* pData, qint64 pMaxSize) override
    {
        while (fOffset == fOutput.size() && !fEnd)
            Refill();
        const qint64 count = qMin<qint64>(pMaxSize, fOutput.size() - fOffset);
        std::memcpy(pData, fOutput.constData() + fOffset, size_t(count));
        fOffset += count;
        return count == 0 && fFailed ? -1 : count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qsizetype cChunkSize = 64 * 1024;

    void Refill()
    {
        fOutput.truncate(0);
        fOffset = 0;
        const zip_int64_t read = zip_fread(fFile, fInput.data(), zip_uint64_t(fInput.size()));
        if (read < 0)
        {
            fFailed = true;
            fEnd = true;
            setErrorString(ZipReason(zip_file_get_error(fFile)));
            return;
        }
        if (read == 0)
        {
            fEnd = true;
            if (fDropEmptyCells)
                fFilter.Finish(fOutput);
            return;
        }
        const QByteArrayView data(fInput.constData(), read);
        if (fFirst)
        {
            // The filter reads UTF-8; a part in UTF-16 (a byte-order mark, or a zero byte in the
            // declaration's first characters) passes as it is.
            fFirst = false;
            const QByteArrayView head = data.first(qMin<qsizetype>(read, 4));
            if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.contains('\0'))
                fDropEmptyCells = false;
        }
        if (fDropEmptyCells)
            fFilter.Feed(data, fOutput);
        else
            fOutput.append(data);
    }

    zip_file_t* fFile;
    bool fDropEmptyCells;
    bool fFirst = true;
    bool fEnd = false;
    bool fFailed = false;
    QByteArray fInput;
    QByteArray fOutput;
    qsizetype fOffset = 0;
    TEmptyCellFilter fFilter;
};

class TZipPackage
{
public:
    explicit TZipPackage(const QString& pFileName) : fFileName(pFileName)
    {
        int error = 0;
        fArchive = zip_open(QFile::encodeName(pFileName).constData(), ZIP_RDONLY, &error);
        if (!fArchive)
        {
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            const QString text = ZipReason(&zipError);
            zip_error_fini(&zipError);
            throw ESpreadsheetError::Unreadable(pFileName, text);
        }
    }
    ~TZipPackage() { zip_discard(fArchive); }
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    bool Contains(const QString& pPart) const
    {
        return zip_name_locate(fArchive, pPart.toUtf8().constData(), 0) >= 0;
    }

    // The part as it is inflated; pDropEmptyCells lets a sheet's empty cells and rows fall out.
    std::unique_ptr<TZipPartDevice> Open(const QString& pPart, bool pDropEmptyCells = false) const
    {
        const QByteArray name = pPart.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(fArchive, name.constData(), 0, &stat) != 0)
            throw ESpreadsheetError::Unreadable(
                fFileName, QStringLiteral("Der Teil \"%1\" fehlt.").arg(pPart));
        // A part larger than Excel ever writes is a damaged or hostile file, not a workbook.
        constexpr zip_uint64_t maxPartSize = 1024ull * 1024 * 1024;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxPartSize)
            throw ESpreadsheetError::Unreadable(
                fFileName,
                QStringLiteral("Der Teil \"%1\" hat keine brauchbare Größe.").arg(pPart));
        zip_file_t* file = zip_fopen(fArchive, name.constData(), 0);
        if (!file)
            throw ESpreadsheetError::Unreadable(
                fFileName, QStringLiteral("Der Teil \"%1\" kann nicht geöffnet "
                                          "werden. %2")
                               .arg(pPart, ZipReason(zip_get_error(fArchive))));
        return std::make_unique<TZipPartDevice>(file, pDropEmptyCells);
    }

    QByteArray Read(const QString& pPart) const
    {
        const std::unique_ptr<TZipPartDevice> part = Open(pPart);
        QByteArray data = part->readAll();
        if (part->Failed())
            throw ESpreadsheetError::Unreadable(fFileName,
                                                QStringLiteral("Der Teil \"%1\" ist beschädigt. %2")
                                                    .arg(pPart, part->errorString()));
        return data;
    }

private:
    QString fFileName;
    zip_t* fArchive = nullptr;
};

// A part's path from a relationship target: relative to the folder of the part that holds the
// relationship, or absolute from the package root.
QString ResolveTarget(const QString& pSourceFolder, const QString& pTarget)
{
    if (pTarget.startsWith(u'/'))
        return pTarget.mid(1);
    QStringList parts = pSourceFolder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& piece : pTarget.split(u'/', Qt::SkipEmptyParts))
    {
        if (piece == u"..")
        {
            if (!parts.isEmpty())
                parts.removeLast();
        }
        else if (piece != u".")
            parts.append(piece);
    }
    return parts.join(u'/');
}

// Column and row (from 0) of a reference such as "AB12"; false when it is none.
bool ParseCellReference(QStringView pReference, int& pColumn, int& pRow)
{
    int column = 0;
    int i = 0;
    while (i < pReference.size() && pReference.at(i).isLetter())
    {
        column = column * 26 + (pReference.at(i).toUpper().unicode() - u'A' + 1);
        if (column > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const int row = pReference.mid(i).toInt(&ok);
    if (i == 0 || !ok || row < 1)
        return false;
    pColumn = column - 1;
    pRow = row - 1;
    return true;
}

// The texts of the shared-string table. A sheet read whole shares each text among its cells; a
// sheet streamed row by row keeps them as UTF-8 in one buffer and makes a cell's text when its row
// is read, so that a table of a million names costs their bytes and no more.
class TSharedStrings
{
public:
    explicit TSharedStrings(bool pDecoded) : fDecoded(pDecoded) {}

    void Append(const QString& pText)
    {
        if (fDecoded)
        {
            fTexts.append(pText);
            return;
        }
        fUtf8 += pText.toUtf8();
        fEnds.append(fUtf8.size());
    }
    qsizetype Size() const { return fDecoded ? fTexts.size() : fEnds.size(); }
    QString At(qsizetype pIndex) const
    {
        if (fDecoded)
            return fTexts.at(pIndex);
        const qsizetype begin = pIndex == 0 ? 0 : fEnds.at(pIndex - 1);
        return QString::fromUtf8(fUtf8.constData() + begin, fEnds.at(pIndex) - begin);
    }
    void Squeeze()
    {
        fUtf8.squeeze();
        fEnds.squeeze();
    }

private:
    bool fDecoded;
    QStringList fTexts;
    QByteArray fUtf8;
    // Where each text ends in fUtf8.
    QList<qsizetype> fEnds;
};

class TPackageReader
{
public:
    // pDecoded keeps the shared strings as texts, for a workbook read whole.
    TPackageReader(TWorkbook& pWorkbook, const TZipPackage& pPackage, bool pDecoded)
        : fWorkbook(pWorkbook), fPackage(pPackage), fSharedStrings(pDecoded)
    {}

    // Everything but the sheets' cells: shared strings, styles, properties and the sheets' names
    // and parts. A damaged workbook part stops it before any sheet is read.
    void ReadStructure()
    {
        const QHash<QString, QString> relations =
            ReadRelationships(QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl"));
        QString sharedStringsPart;
        QString stylesPart;
        for (auto it = relations.cbegin(); it != relations.cend(); ++it)
        {
            if (it.value().endsWith(QStringLiteral("sharedStrings.xml")))
                sharedStringsPart = it.value();
            else if (it.value().endsWith(QStringLiteral("styles.xml")))
                stylesPart = it.value();
        }
        if (!sharedStringsPart.isEmpty() && fPackage.Contains(sharedStringsPart))
            ReadSharedStrings(sharedStringsPart);
        if (!stylesPart.isEmpty() && fPackage.Contains(stylesPart))
            ReadStyles(stylesPart);
        if (fPackage.Contains(QStringLiteral("docProps/core.xml")))
            ReadProperties(QStringLiteral("docProps/core.xml"));

        const QString workbookPart = QStringLiteral("xl/workbook.xml");
        const std::unique_ptr<TZipPartDevice> device = fPackage.Open(workbookPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd())
        {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet")
            {
                const QString name = xml.attributes().value(QLatin1StringView("name")).toString();
                const QString part = relations.value(RelationshipId(xml));
                if (part.isEmpty())
                    Fail(workbookPart,
                         QStringLiteral("Das Tabellenblatt \"%1\" hat keinen Teil.").arg(name));
                fSheetParts.append({name, part});
            }
        }
        CheckXml(xml, *device, workbookPart);
    }

    void Read()
    {
        ReadStructure();
        // Sheets are filled after the workbook part so that a damaged one stops the read before
        // any sheet is half filled.
        for (const auto& [name, part] : fSheetParts)
        {
            TWorksheet& sheet = fWorkbook.Insert(fWorkbook.Count(), name);
            TRowParser rows(*this, part, &sheet);
            int row = 0;
            QList<TWorksheetCell> cells;
            while (rows.Next(row, cells))
                for (int column = 0; column < cells.size(); ++column)
                    Fill(sheet, column, row, cells.at(column));
        }
    }

    const QList<std::pair<QString, QString>>& SheetParts() const { return fSheetParts; }

    // The rows of one sheet part in the order it stores them, each once its last cell is read.
    class TRowParser
    {
    public:
        // pSheet, when given, takes the sheet's column widths and hyperlinks as they pass.
        TRowParser(const TPackageReader& pReader, const QString& pPart, TWorksheet* pSheet)
            : fReader(pReader), fPart(pPart), fSheet(pSheet),
              // Cells without a value are left out below anyway; taken out before the parser,
              // they cost nothing for the rows that a sheet formatted down to its last row only
              // claims.
              fDevice(pReader.fPackage.Open(pPart, true)), fXml(fDevice.get())
        {
            if (pSheet)
            {
                const QString folder = pPart.left(pPart.lastIndexOf(u'/'));
                const QString relationsPart = folder + QStringLiteral("/_rels/") +
                                              pPart.mid(pPart.lastIndexOf(u'/') + 1) + ".rels";
                if (pReader.fPackage.Contains(relationsPart))
                    fRelations = pReader.ReadRelationships(relationsPart, folder);
            }
        }

        // The next row with a cell that holds a value: its index and its cells by column, the
        // cells between without a value empty. False after the last; raises ESpreadsheetError
        // for damage.
        bool Next(int& pRow, QList<TWorksheetCell>& pCells)
        {
            pCells.resize(0);
            int row = -1;
            if (fPending)
            {
                Place(pCells, fPendingColumn, fPendingCell);
                row = fPendingRow;
                fPending = false;
            }
            while (!fXml.atEnd())
            {
                fXml.readNext();
                if (fXml.isEndElement() && fXml.name() == u"row" && row >= 0)
                {
                    pRow = row;
                    return true;
                }
                if (!fXml.isStartElement())
                    continue;
                if (fXml.name() == u"c")
                {
                    int column = 0;
                    int cellRow = 0;
                    TWorksheetCell cell;
                    if (!ReadCell(column, cellRow, cell))
                        continue;
                    // Cells of another row than the ones before (a row element that does not
                    // hold one row) end the row read so far.
                    if (row >= 0 && cellRow != row)
                    {
                        fPending = true;
                        fPendingColumn = column;
                        fPendingRow = cellRow;
                        fPendingCell = std::move(cell);
                        pRow = row;
                        return true;
                    }
                    row = cellRow;
                    Place(pCells, column, std::move(cell));
                }
                else if (fXml.name() == u"col" && fSheet)
                    ReadColumn();
                else if (fXml.name() == u"hyperlink" && fSheet)
                    ReadHyperlink();
            }
            fReader.CheckXml(fXml, *fDevice, fPart);
            if (row < 0)
                return false;
            pRow = row;
            return true;
        }

    private:
        void ReadColumn()
        {
            const QXmlStreamAttributes attributes = fXml.attributes();
            const int first = attributes.value(QLatin1StringView("min")).toInt() - 1;
            const int last = qMin(attributes.value(QLatin1StringView("max")).toInt() - 1,
                                  TWorksheet::MaxColumnCount - 1);
            // Stored widths include the cell padding of 5 pixels at 7 pixels a character; the
            // sheet counts characters, as the writer takes them.
            const double stored = attributes.value(QLatin1StringView("width")).toDouble();
            const double pixels = std::round(stored * 7);
            const double width = pixels > 12 ? (pixels - 5) / 7 : stored;
            for (int column = qMax(0, first); column <= last && width > 0; ++column)
                fSheet->SetColumnWidth(column, width);
        }

        void ReadHyperlink()
        {
            int column = 0;
            int row = 0;
            const QString address = fRelations.value(RelationshipId(fXml));
            if (!address.isEmpty() &&
                ParseCellReference(fXml.attributes()
                                       .value(QLatin1StringView("ref"))
                                       .toString()
                                       .section(u':', 0, 0),
                                   column, row) &&
                column < TWorksheet::MaxColumnCount && row < fReader.fWorkbook.MaxRowCount())
                fSheet->AddHyperlink(column, row, address);
        }

        static void Place(QList<TWorksheetCell>& pCells, int pColumn, TWorksheetCell pCell)
        {
            if (pColumn >= pCells.size())
                pCells.resize(pColumn + 1);
            pCells[pColumn] = std::move(pCell);
        }

        // The cell the parser stands on; false when it holds no value.
        bool ReadCell(int& pColumn, int& pRow, TWorksheetCell& pCell)
        {
            const QXmlStreamAttributes attributes = fXml.attributes();
            const QStringView reference = attributes.value(QLatin1StringView("r"));
            int& column = pColumn;
            int& row = pRow;
            if (!ParseCellReference(reference, column, row))
                fReader.Fail(
                    fPart,
                    QStringLiteral("Der Zellbezug \"%1\" ist ungültig.").arg(reference.toString()));
            if (column >= TWorksheet::MaxColumnCount || row >= fReader.fWorkbook.MaxRowCount())
                fReader.Fail(fPart, QStringLiteral("Die Zelle %1 liegt außerhalb der Grenzen "
                                                   "eines Tabellenblatts.")
                                        .arg(reference.toString()));
            const QString type = attributes.value(QLatin1StringView("t")).toString();
            const int style = attributes.value(QLatin1StringView("s")).toInt();
            const QList<int>& styles = fReader.fStyles;
            const int format = style >= 0 && style < styles.size() ? styles.at(style) : 0;

            QString value;
            QString inlineText;
            bool hasValue = false;
            while (!fXml.atEnd())
            {
                fXml.readNext();
                if (fXml.isStartElement() && fXml.name() == u"v")
                {
                    value = fXml.readElementText();
                    hasValue = true;
                }
                else if (fXml.isStartElement() && fXml.name() == u"is")
                {
                    inlineText = ReadTextOf(fXml, u"is");
                    hasValue = true;
                }
                else if (fXml.isEndElement() && fXml.name() == u"c")
                    break;
            }
            // Only cells with a value are kept: a sheet formatted down to its last row holds no
            // rows of its own there.
            if (!hasValue)
                return false;
            TWorksheetCell& cell = pCell;
            cell = TWorksheetCell();
            cell.Format = format;
            if (type == u"s")
            {
                bool ok = false;
                const int index = value.toInt(&ok);
                const TSharedStrings& strings = fReader.fSharedStrings;
                if (!ok || index < 0 || index >= strings.Size())
                    fReader.Fail(fPart, QStringLiteral("Die Zelle %1 verweist auf den Text %2, die "
                                                       "Arbeitsmappe hat %3.")
                                            .arg(reference.toString(), value)
                                            .arg(strings.Size()));
                SetText(cell, strings.At(index));
            }
            else if (type == u"inlineStr")
                SetText(cell, inlineText);
            else if (type == u"str" || type == u"e")
                SetText(cell, value);
            else if (type == u"b")
            {
                cell.Type = TWorksheetCell::ctNumber;
                cell.Number = value.trimmed() == u"1" ? 1.0 : 0.0;
            }
            else
            {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (!ok || !std::isfinite(number))
                    fReader.Fail(fPart,
                                 QStringLiteral("Die Zelle %1 enthält \"%2\", das ist keine Zahl.")
                                     .arg(reference.toString(), value));
                cell.Type =
                    TCellFormat::IsDateTimeFormat(fReader.fWorkbook.Format(format).NumberFormat)
                        ? TWorksheetCell::ctDateTime
                        : TWorksheetCell::ctNumber;
                cell.Number = number;
            }
            return true;
        }

        static void SetText(TWorksheetCell& pCell, const QString& pText)
        {
            pCell.Type = TWorksheetCell::ctText;
            pCell.Text = pText.size() > TWorksheet::MaxTextLength
                             ? pText.left(TWorksheet::MaxTextLength)
                             : pText;
        }

        const TPackageReader& fReader;
        QString fPart;
        TWorksheet* fSheet;
        QHash<QString, QString> fRelations;
        std::unique_ptr<TZipPartDevice> fDevice;
        QXmlStreamReader fXml;
        // The first cell of the next row, read while the row before was still open.
        bool fPending = false;
        int fPendingColumn = 0;
        int fPendingRow = 0;
        TWorksheetCell fPendingCell;
    };

private:
    // A user knows a sheet by its name, not by its part.
    [[noreturn]] void Fail(const QString& pPart, const QString& pWhat) const
    {
        QString where = QStringLiteral("Teil \"%1\"").arg(pPart);
        for (const auto& [name, part] : fSheetParts)
            if (part == pPart)
                where = QStringLiteral("Tabellenblatt \"%1\" (%2)").arg(name, pPart);
        throw ESpreadsheetError::Unreadable(fWorkbook.FileName(),
                                            where + QStringLiteral(": ") + pWhat);
    }

    void CheckXml(const QXmlStreamReader& pXml, const TZipPartDevice& pDevice,
                  const QString& pPart) const
    {
        // A part that stops inflating ends the XML early; the damage is the better message.
        if (pDevice.Failed())
            Fail(pPart, pDevice.errorString());
        if (pXml.hasError())
            Fail(pPart, XmlReason(pXml));
    }

    // A read cell into the sheet, with its format.
    void Fill(TWorksheet& pSheet, int pColumn, int pRow, const TWorksheetCell& pCell) const
    {
        if (pCell.Type == TWorksheetCell::ctEmpty)
            return;
        if (pCell.Format != 0)
            pSheet.SetCellFormat(pColumn, pRow, fWorkbook.Format(pCell.Format));
        switch (pCell.Type)
        {
        case TWorksheetCell::ctEmpty:
            break;
        case TWorksheetCell::ctText:
            pSheet.SetText(pColumn, pRow, pCell.Text);
            break;
        case TWorksheetCell::ctNumber:
            pSheet.SetNumber(pColumn, pRow, pCell.Number);
            break;
        case TWorksheetCell::ctDateTime:
            pSheet.SetDateTime(pColumn, pRow, pCell.Number);
            break;
        }
    }

    static QString RelationshipId(const QXmlStreamReader& pXml)
    {
        for (const QXmlStreamAttribute& attribute : pXml.attributes())
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                return attribute.value().toString();
        return pXml.attributes().value(QLatin1StringView("r:id")).toString();
    }

    // Relationship id to target part; external targets stay as they are.
    QHash<QString, QString> ReadRelationships(const QString& pPart,
                                              const QString& pSourceFolder) const
    {
        QHash<QString, QString> result;
        const std::unique_ptr<TZipPartDevice> device = fPackage.Open(pPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd())
        {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
            {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QString target = attributes.value(QLatin1StringView("Target")).toString();
                const bool external =
                    attributes.value(QLatin1StringView("TargetMode")) == u"External";
                result.insert(attributes.value(QLatin1StringView("Id")).toString(),
                              external ? target : ResolveTarget(pSourceFolder, target));
            }
        }
        CheckXml(xml, *device, pPart);
        return result;
    }

    // The text of an element with rich-text runs joined; the reader stands on its start.
    static QString ReadTextOf(QXmlStreamReader& pXml, QStringView pElement)
    {
        QString text;
        while (!pXml.atEnd())
        {
            pXml.readNext();
            if (pXml.isStartElement() && pXml.name() == u"t")
                text += DecodeEscapes(pXml.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (pXml.isStartElement() && (pXml.name() == u"rPh"))
                pXml.skipCurrentElement();
            else if (pXml.isEndElement() && pXml.name() == pElement)
                break;
        }
        return text;
    }

    void ReadSharedStrings(const QString& pPart)
    {
        const std::unique_ptr<TZipPartDevice> device = fPackage.Open(pPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd())
        {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                fSharedStrings.Append(ReadTextOf(xml, u"si"));
        }
        CheckXml(xml, *device, pPart);
        fSharedStrings.Squeeze();
    }

    void ReadStyles(const QString& pPart)
    {
        QHash<int, QString> numberFormats;
        bool inCellXfs = false;
        const std::unique_ptr<TZipPartDevice> device = fPackage.Open(pPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd())
        {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                numberFormats.insert(
                    xml.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                    xml.attributes().value(QLatin1StringView("formatCode")).toString());
            else if (xml.isStartElement() && xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
            {
                const int id = xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
                TCellFormat format;
                format.NumberFormat =
                    numberFormats.contains(id) ? numberFormats.value(id) : BuiltInNumberFormat(id);
                if (format.NumberFormat == u"General")
                    format.NumberFormat.clear();
                fStyles.append(fWorkbook.AddFormat(format));
            }
        }
        CheckXml(xml, *device, pPart);
    }

    void ReadProperties(const QString& pPart)
    {
        const std::unique_ptr<TZipPartDevice> device = fPackage.Open(pPart);
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd())
        {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"creator")
                fWorkbook.SetCreator(xml.readElementText());
            else if (xml.isStartElement() && xml.name() == u"lastModifiedBy")
                fWorkbook.SetLastModifiedBy(xml.readElementText());
        }
        CheckXml(xml, *device, pPart);
    }

    TWorkbook& fWorkbook;
    const TZipPackage& fPackage;
    TSharedStrings fSharedStrings;
    QList<int> fStyles;
    QList<std::pair<QString, QString>> fSheetParts;
};

} // namespace

void TXlsxReader::Read(TWorkbook& pWorkbook)
{
    const TZipPackage package(pWorkbook.FileName());
    TPackageReader(pWorkbook, package, true).Read();
}

// The package, its structure and, while a sheet is read, its parser. The workbook holds the
// formats and properties only, never a cell.
struct TXlsxSheetReader::TState
{
    explicit TState(const QString& pFileName) : Package(pFileName)
    {
        Workbook.SetFileName(pFileName);
        Workbook.SetFileVersion(xvExcel2007);
    }

    TZipPackage Package;
    TWorkbook Workbook;
    std::unique_ptr<TPackageReader> Reader;
    std::unique_ptr<TPackageReader::TRowParser> Rows;
};

TXlsxSheetReader::TXlsxSheetReader(const QString& pFileName)
    : fState(std::make_unique<TState>(pFileName))
{
    fState->Reader = std::make_unique<TPackageReader>(fState->Workbook, fState->Package, false);
    fState->Reader->ReadStructure();
}

TXlsxSheetReader::~TXlsxSheetReader() = default;

QStringList TXlsxSheetReader::SheetNames() const
{
    QStringList names;
    for (const auto& [name, part] : fState->Reader->SheetParts())
        names << name;
    return names;
}

void TXlsxSheetReader::Start(int pSheet)
{
    fState->Rows.reset();
    fState->Rows = std::make_unique<TPackageReader::TRowParser>(
        *fState->Reader, fState->Reader->SheetParts().at(pSheet).second, nullptr);
}

bool TXlsxSheetReader::Next(int& pRow, QList<TWorksheetCell>& pCells)
{
    if (!fState->Rows)
        return false;
    if (fState->Rows->Next(pRow, pCells))
        return true;
    fState->Rows.reset();
    return false;
}

QByteArray TXlsxReader::ReadPart(const QString& pFileName, const QString& pPartName)
{
    return TZipPackage(pFileName).Read(pPartName);
}
