/*
 * Parses our bank-data file into an immutable TBankDirectory and answers lookups on it. Read walks
 * the whole content line by line: the magic line, source lines, the column line and then one line
 * per bank, each checked against TBankDataFormat; in head-only mode it stops at the column line.
 * The hash indexes are built on the first lookup under a once-flag and then shared by all threads.
 * FindDataFile chooses between the installation's file and the user's update by comparing the
 * DataVersion of their source lines.
 */
#include "platform/bac/bankinfo/TBankDirectory.h"

#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TVersion.h"
#include "platform/bac/bankinfo/TBankDataFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace
{
// The column must exist; each caller checks the field count before decoding.
QString Field(const QList<QByteArrayView>& pFields, int pColumn)
{
    return QString::fromUtf8(pFields.at(pColumn));
}

// memchr finds the first tab, so "#source\tx\ty" yields "#source"; a line without a tab is
// returned whole.
QByteArrayView FirstField(QByteArrayView pLine)
{
    const void* tab = std::memchr(pLine.data(), '\t', size_t(pLine.size()));
    return tab ? pLine.first(static_cast<const char*>(tab) - pLine.data()) : pLine;
}

// n tabs give n + 1 fields, with empty fields kept: "a\t\tb" gives "a", "" and "b", and a trailing
// tab gives a trailing empty field.
QList<QByteArrayView> Split(QByteArrayView pLine)
{
    QList<QByteArrayView> fields;
    fields.reserve(TBankDataFormat::colCount);
    qsizetype start = 0;
    for (qsizetype i = 0; i < pLine.size(); ++i)
    {
        if (pLine[i] == '\t')
        {
            fields.append(pLine.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(pLine.sliced(start));
    return fields;
}
} // namespace

std::shared_ptr<const TBankDirectory> TBankDirectory::LoadFromFile(const QString& pPath)
{
    return Read(pPath, false);
}

QList<TBankDataSource> TBankDirectory::ReadSources(const QString& pPath)
{
    // With pHeadOnly the read stops at the column line, so only source lines above it are returned
    // and no bank line is checked.
    return Read(pPath, true)->fSources;
}

std::shared_ptr<TBankDirectory> TBankDirectory::Read(const QString& pPath, bool pHeadOnly)
{
    QFile file(pPath);
    // Testing for existence first lets a missing file raise EFileNotFoundException rather than the
    // general Exception from a failed open.
    if (!file.exists())
        throw EFileNotFoundException(
            QStringLiteral("TBankDirectory.LoadFromFile: bank data file %1 not found").arg(pPath));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("TBankDirectory.LoadFromFile: cannot read %1: %2")
                            .arg(pPath, file.errorString()));
    // Every line below is a view into this buffer, which therefore lives until the read ends.
    const QByteArray content = file.readAll();

    // Builds the exception and leaves throwing it to the caller; the line number counts blank
    // lines too.
    const auto fail = [&](int pLineNo, const QString& pWhat) {
        return Exception(QStringLiteral("TBankDirectory.LoadFromFile: %1 line %2: %3")
                             .arg(pPath)
                             .arg(pLineNo)
                             .arg(pWhat));
    };

    std::shared_ptr<TBankDirectory> directory(new TBankDirectory);
    directory->fBanks.reserve(4096);
    bool columnsSeen = false;
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < content.size())
    {
        // A last line without a line end runs to the end of the content; pos then passes
        // content.size() and the loop ends.
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0)
            end = content.size();
        QByteArrayView line(content.constData() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // CRLF line ends are accepted by dropping the carriage return.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QByteArrayView head = FirstField(line);
        // The first line must be exactly the magic word and the current version; any other
        // version, later or earlier, is refused here.
        if (lineNo == 1)
        {
            const QList<QByteArrayView> fields = Split(line);
            if (fields.size() != 2 || fields[0] != TBankDataFormat::Magic)
                throw fail(lineNo, QStringLiteral("not a bank data file"));
            if (fields[1].toInt() != TBankDataFormat::Version)
                throw fail(lineNo,
                           QStringLiteral("unsupported format version %1").arg(Field(fields, 1)));
            continue;
        }
        if (head == TBankDataFormat::SourcePrefix)
        {
            const QList<QByteArrayView> fields = Split(line);
            // Five fields are the prefix and four values. A date that is not ISO gives an invalid
            // QDate, which DataVersion skips.
            if (fields.size() != 5)
                throw fail(lineNo, QStringLiteral("source line needs four values"));
            directory->fSources.append({Field(fields, 1), Field(fields, 2),
                                        QDate::fromString(Field(fields, 3), Qt::ISODate),
                                        Field(fields, 4)});
            continue;
        }
        if (head == TBankDataFormat::ColumnsPrefix)
        {
            const QList<QByteArrayView> fields = Split(line);
            // The column line must name exactly the columns of TBankDataFormat in their order, so
            // a file with moved or extra columns is refused rather than misread.
            bool same = fields.size() == TBankDataFormat::colCount + 1;
            for (int i = 0; same && i < TBankDataFormat::colCount; ++i)
                same = fields[i + 1] == TBankDataFormat::ColumnNames[i];
            if (!same)
                throw fail(lineNo, QStringLiteral("unexpected columns"));
            columnsSeen = true;
            if (pHeadOnly)
                break;
            continue;
        }
        // Source lines may still follow the column line, but a bank line must come after it.
        if (!columnsSeen)
            throw fail(lineNo, QStringLiteral("bank before the column line"));
        // A bank's line is decoded once and its values are copied out of the decoded text: a tab
        // is never part of a character, so the values are those decoded one by one, at a fraction
        // of the cost for the 3,600 banks that every start of the program reads.
        const QString text = QString::fromUtf8(line);
        QStringView values[TBankDataFormat::colCount];
        qsizetype count = 0;
        qsizetype start = 0;
        // The loop runs to i == size so that the last field is closed too. Fields beyond colCount
        // are still counted, so a line with one tab too many is reported as 12 fields instead of
        // 11.
        for (qsizetype i = 0; i <= text.size(); ++i)
        {
            if (i < text.size() && text.at(i) != u'\t')
                continue;
            if (count < TBankDataFormat::colCount)
                values[count] = QStringView(text).sliced(start, i - start);
            ++count;
            start = i + 1;
        }
        if (count != TBankDataFormat::colCount)
            throw fail(lineNo, QStringLiteral("%1 fields instead of %2")
                                   .arg(count)
                                   .arg(TBankDataFormat::colCount));
        // The record is appended before its bank code is checked; a failure throws, and the whole
        // directory is discarded with it.
        TBankRecord& bank = directory->fBanks.emplace_back();
        bank.BLZ = values[TBankDataFormat::colBLZ].toString();
        bank.BIC = values[TBankDataFormat::colBIC].toString();
        bank.Name = values[TBankDataFormat::colName].toString();
        bank.City = values[TBankDataFormat::colCity].toString();
        bank.PAN = values[TBankDataFormat::colPAN].toString();
        bank.CheckMethod = values[TBankDataFormat::colCheckMethod].toString();
        bank.Successor = values[TBankDataFormat::colSuccessor].toString();
        bank.HBCI_IP = values[TBankDataFormat::colHBCI_IP].toString();
        bank.HBCI_Ver = values[TBankDataFormat::colHBCI_Ver].toString();
        bank.PTAN_URL = values[TBankDataFormat::colPTAN_URL].toString();
        bank.PTAN_Ver = values[TBankDataFormat::colPTAN_Ver].toString();
        if (bank.BLZ.isEmpty())
            throw fail(lineNo, QStringLiteral("empty bank code"));
    }
    // Only an empty content leaves lineNo at zero; a file of blank lines fails below for lack of a
    // column line.
    if (lineNo == 0)
        throw fail(0, QStringLiteral("file is empty"));
    // A file with only the magic line and source lines ends here.
    if (!columnsSeen)
        throw fail(lineNo, QStringLiteral("no column line"));
    return directory;
}

const TBankDirectory::TIndexes& TBankDirectory::Indexes() const
{
    // call_once makes concurrent first lookups wait for one builder; the mutable members allow
    // this from const lookups.
    std::call_once(fIndexesMade, [this] {
        fIndexes.byBLZ.reserve(fBanks.size());
        fIndexes.byBIC.reserve(fBanks.size());
        fIndexes.byPAN.reserve(fBanks.size());
        for (int i = 0; i < fBanks.size(); ++i)
        {
            const TBankRecord& bank = fBanks.at(i);
            // The first record of a bank code wins, as a search from the top of the list would
            // find.
            if (!fIndexes.byBLZ.contains(bank.BLZ))
                fIndexes.byBLZ.insert(bank.BLZ, i);
            // Records without a BIC or card number get no entry. The lists take indexes in
            // ascending order, so the results keep the order of Banks().
            if (!bank.BIC.isEmpty())
            {
                fIndexes.byBIC[bank.BIC].append(i);
                // An 11-character BIC is filed under its first eight characters as well; an
                // 8-character BIC is filed under itself in both tables.
                if (bank.BIC.size() >= 8)
                    fIndexes.byBIC8[bank.BIC.left(8)].append(i);
            }
            if (!bank.PAN.isEmpty())
                fIndexes.byPAN[bank.PAN].append(i);
        }
    });
    return fIndexes;
}

const TBankRecord* TBankDirectory::FindByBLZ(const QString& pBLZ) const
{
    const QHash<QString, int>& byBLZ = Indexes().byBLZ;
    const auto found = byBLZ.constFind(pBLZ);
    // The pointer points into fBanks and stays valid as long as this directory lives.
    return found == byBLZ.constEnd() ? nullptr : &fBanks.at(found.value());
}

QString TBankDirectory::FindDataFile()
{
    // The folder beside the executable is tried before ../share/remitra; the first that exists is
    // used.
    const QString programDir = QCoreApplication::applicationDirPath();
    QString installed;
    for (const QString& candidate :
         {programDir + QLatin1Char('/') + QLatin1String(TBankDataFormat::FileName),
          programDir + QStringLiteral("/../share/remitra/") +
              QLatin1String(TBankDataFormat::FileName)})
    {
        if (QFileInfo::exists(candidate))
        {
            // cleanPath removes the ".." of the second candidate.
            installed = QDir::cleanPath(candidate);
            break;
        }
    }
    const QString updated = UpdatedDataFile();
    // Without an update the installation's file is returned, which may be empty.
    if (updated.isEmpty() || !QFileInfo::exists(updated))
        return installed;
    // A later installation of the program may bring newer data than the user's last update; an
    // unreadable update is left aside rather than breaking every lookup.
    try
    {
        const TVersion updatedVersion = DataVersion(ReadSources(updated));
        // On equal versions the installation's file wins. An exception from reading either head is
        // caught below, and the installation's file is used.
        if (installed.isEmpty() || updatedVersion > DataVersion(ReadSources(installed)))
            return updated;
    }
    catch (const Exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankDirectory.FindDataFile: ignoring %1").arg(updated), e);
    }
    return installed;
}

QString TBankDirectory::UpdatedDataFile()
{
    const QString folder = TPath::GetAppDataPath(QString(), false, false);
    // A relative folder would depend on the working directory, so no update path is given then.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    return QDir(folder).filePath(QLatin1String(TBankDataFormat::FileName));
}

TVersion TBankDirectory::DataVersion(const QList<TBankDataSource>& pSources)
{
    // Invalid dates are skipped. A newest source dated day d of month m of year y gives version
    // y.m.d.0, so later dates compare greater.
    QDate newest;
    for (const TBankDataSource& source : pSources)
        if (source.Date.isValid() && (!newest.isValid() || source.Date > newest))
            newest = source.Date;
    if (!newest.isValid())
        return TVersion::Invalid();
    return TVersion(newest.year(), newest.month(), newest.day(), 0);
}
