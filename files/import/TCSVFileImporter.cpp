#include "files/import/TCSVFileImporter.h"

#include "core/files/EStreamError.h"
#include "core/files/Files.h"
#include "core/files/TEncoding.h"
#include "core/files/TQuorFileStream.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/Windows1252.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"

#include <QStringDecoder>

#include <algorithm>

namespace
{
// Blanks and control characters around a line go, except the separator itself: a TAB-separated
// line that starts with an empty field keeps that field.
QString TrimLine(const QString& pLine, QChar pSeparator)
{
    qsizetype start = 0;
    qsizetype end = pLine.size();
    while (start < end && pLine.at(start) <= u' ' && pLine.at(start) != pSeparator)
        ++start;
    while (end > start && pLine.at(end - 1) <= u' ' && pLine.at(end - 1) != pSeparator)
        --end;
    return pLine.mid(start, end - start);
}

} // namespace

QString TCSVFileImporter::DecodeText(const QByteArray& pBytes)
{
    int preamble = 0;
    if (const TEncoding* encoding = TEncoding::FromPreamble(pBytes, preamble))
        return encoding->GetString(QByteArrayView(pBytes).sliced(preamble));
    // Files without a mark come from programs that write either UTF-8 or the ANSI code page;
    // text that is valid UTF-8 is practically never meant as Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(pBytes);
    if (!utf8.hasError())
        return text;
    return TWindows1252::Decode(pBytes);
}

namespace
{
// Removes one pair of enclosing quotes and undoubles the quotes inside.
QString Dequote(const QString& pField)
{
    if (pField.size() < 2 || !pField.startsWith(u'"') || !pField.endsWith(u'"'))
        return pField;
    QString inner = pField.mid(1, pField.size() - 2);
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}
} // namespace

QStringList TCSVFileImporter::SplitLine(const QString& pLine, QChar pSeparator)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    bool atFieldStart = true;
    for (qsizetype i = 0; i < pLine.size(); ++i)
    {
        const QChar c = pLine.at(i);
        if (inQuotes)
        {
            if (c != u'"')
                field += c;
            else if (i + 1 < pLine.size() && pLine.at(i + 1) == u'"')
            {
                field += c;
                ++i;
            }
            else
                inQuotes = false;
            continue;
        }
        if (c == pSeparator)
        {
            fields << field;
            field.clear();
            atFieldStart = true;
            continue;
        }
        if (c == u'"' && atFieldStart)
            inQuotes = true;
        else
            field += c;
        atFieldStart = false;
    }
    fields << field;
    for (QString& text : fields)
    {
        if (text == QStringLiteral("\"\""))
            text.clear();
        else if (text.startsWith(u'"'))
            text = Dequote(text);
    }
    return fields;
}

QString TCSVFileImporter::CleanAmount(const QString& pAmount)
{
    const auto settings = FormatSettings();
    QString amount = pAmount;
    if (settings->DecimalSeparator != settings->ThousandSeparator)
    {
        if (!settings->ThousandSeparator.isNull())
            amount.remove(settings->ThousandSeparator);
    }
    else if (settings->DecimalSeparator == u'.')
        amount.remove(u',');
    else if (settings->DecimalSeparator == u',')
        amount.remove(u'.');
    return amount;
}

void TCSVFileImporter::Prepare()
{
    TFileImporter::Prepare();
    const QString path = fImportSettings->GetFilePath();
    RefuseOversizedFile();
    QByteArray bytes;
    try
    {
        TQuorFileStream stream(
            path, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
        bytes.resize(stream.Size());
        bytes.resize(stream.Read(bytes.data(), bytes.size()));
    }
    catch (const EStreamError& e)
    {
        throw EImportException(e.Message());
    }
    const QString text = DecodeText(bytes);

    // Records: a line break inside a quoted field belongs to the field.
    const QChar separator = fImportSettings->GetColumnSeparator();
    fLines.clear();
    QString record;
    int row = 1;
    int recordRow = 1;
    int column = 0;
    bool inQuotes = false;
    bool atFieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        ++column;
        if (c.isNull())
            throw EImportException(QStringLiteral("Die Datei \"%1\" ist keine Textdatei: Zeile %2, "
                                                  "Spalte %3 enthält ein Binärzeichen.")
                                       .arg(path)
                                       .arg(row)
                                       .arg(column));
        if (c == u'\r' || c == u'\n')
        {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            ++row;
            column = 0;
            if (inQuotes)
            {
                record += u'\n';
                continue;
            }
            fLines.append({record, recordRow});
            record.clear();
            recordRow = row;
            atFieldStart = true;
            continue;
        }
        if (c == u'"' && (inQuotes || atFieldStart))
            inQuotes = !inQuotes;
        atFieldStart = c == separator;
        record += c;
    }
    if (!record.isEmpty())
        fLines.append({record, recordRow});

    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    if (skip > 0)
    {
        if (skip >= fLines.size())
        {
            fRowCount = 0;
            throw EImportNotEnoughRowsException(
                fLines.isEmpty()
                    ? QStringLiteral("Die Datei \"%1\" enthält keine Zeilen.").arg(path)
                    : QStringLiteral("Die Datei \"%1\" enthält nur %2 Zeilen; davon sollen %3 "
                                     "übersprungen werden.")
                          .arg(path)
                          .arg(fLines.size())
                          .arg(skip));
        }
        fLines.remove(0, fDataPreview ? skip - 1 : skip);
    }
    fRowCount = fRowCount == 0 ? int(fLines.size()) : std::min(fRowCount, int(fLines.size()));
}

void TCSVFileImporter::DoImport()
{
    const QChar separator = fImportSettings->GetColumnSeparator();
    if (fDataPreview)
    {
        if (fLines.isEmpty() || !OnCellOutput)
            return;
        const QStringList cells = SplitLine(TrimLine(fLines.first().Text, separator), separator);
        for (int i = 0; i < cells.size(); ++i)
            OnCellOutput(cells.at(i), i);
        return;
    }
    const int count = std::min(fRowCount, int(fLines.size()));
    for (int i = 0; i < count; ++i)
    {
        if (NextRow())
            return;
        const QString line = TrimLine(fLines.at(i).Text, separator);
        if (line.isEmpty())
            continue;
        FillValues(SplitLine(line, separator));
        if (fValues.size() > 4 && fValues.at(4).isValid())
            fValues[4] = CleanAmount(fValues.at(4).toString());
        ImportRow(fLines.at(i).Row);
    }
}
