/*
 * Turns bank lists into the installation's bank-data file. ReadCentralBankFile parses the central
 * bank's fixed-width, Latin-1 bank-code file into records keyed by bank code. MergeCentralBankFile
 * lays the installed directory over those records, keeping its FinTS addresses, and its names,
 * cities and BICs where they are newer. Write then stores the sources and banks as UTF-8,
 * tab-separated lines after a magic-and-version header. Clean keeps every value within one field
 * of one line, and Merge decides which of two values survives.
 */
#include "platform/bac/bankinfo/TBankDataFile.h"

#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/TBankDataFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace
{
bool IsBankCode(const QString& pValue)
{
    static const QRegularExpression blzPattern(QStringLiteral("^[0-9]{8}$"));
    return blzPattern.match(pValue).hasMatch();
}

// Maps a TBankDataFormat column index to the record's field; colCount and any index outside the
// enum give an empty string, so that column is written empty.
QString Value(const TBankRecord& pBank, int pColumn)
{
    switch (static_cast<TBankDataFormat::TColumn>(pColumn))
    {
    case TBankDataFormat::colBLZ:
        return pBank.BLZ;
    case TBankDataFormat::colBIC:
        return pBank.BIC;
    case TBankDataFormat::colName:
        return pBank.Name;
    case TBankDataFormat::colCity:
        return pBank.City;
    case TBankDataFormat::colPAN:
        return pBank.PAN;
    case TBankDataFormat::colCheckMethod:
        return pBank.CheckMethod;
    case TBankDataFormat::colSuccessor:
        return pBank.Successor;
    case TBankDataFormat::colHBCI_IP:
        return pBank.HBCI_IP;
    case TBankDataFormat::colHBCI_Ver:
        return pBank.HBCI_Ver;
    case TBankDataFormat::colPTAN_URL:
        return pBank.PTAN_URL;
    case TBankDataFormat::colPTAN_Ver:
        return pBank.PTAN_Ver;
    case TBankDataFormat::colCount:
        break;
    }
    return {};
}
} // namespace

QMap<QString, TBankRecord> TBankDataFile::ReadCentralBankFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("TBankDataFile.ReadCentralBankFile: cannot open %1: %2")
                            .arg(pPath, file.errorString()));
    // Builds the exception without throwing it, so each check reads "throw fail(...)"; the message
    // carries the path and the line number.
    const auto fail = [&](int pLineNo, const QString& pWhat) {
        return Exception(QStringLiteral("TBankDataFile.ReadCentralBankFile: %1:%2: %3")
                             .arg(pPath)
                             .arg(pLineNo)
                             .arg(pWhat));
    };
    QMap<QString, TBankRecord> banks;
    QStringDecoder latin1(QStringDecoder::Latin1);
    int lineNo = 0;
    while (!file.atEnd())
    {
        // Counted before empty lines are skipped, so the number in a message is the physical line
        // in the file.
        ++lineNo;
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = latin1.decode(raw);
        // 168 is where the last field read ends: the successor takes positions 160 to 167, and a
        // shorter record would cut it off.
        if (line.size() < 168)
            throw fail(lineNo, QStringLiteral("record shorter than 168 characters"));
        if (!IsBankCode(line.left(8)))
            throw fail(lineNo, QStringLiteral("bad bank code"));
        // Records with any character other than '1' at position 8 are skipped without error.
        if (line.at(8) != u'1')
            continue;
        TBankRecord bank;
        bank.BLZ = line.left(8);
        bank.Name = Clean(line.mid(9, 58));
        bank.City = Clean(line.mid(72, 35));
        bank.PAN = Clean(line.mid(134, 5));
        bank.BIC = Clean(line.mid(139, 11));
        bank.CheckMethod = Clean(line.mid(150, 2));
        const QString successor = line.mid(160, 8);
        // An all-zero successor means none and leaves the field empty.
        if (successor != QLatin1String("00000000"))
            bank.Successor = Clean(successor);
        // A bank code seen again replaces the earlier record.
        banks.insert(bank.BLZ, bank);
    }
    return banks;
}

void TBankDataFile::Write(const QString& pPath, const QList<TBankDataSource>& pSources,
                          const QList<TBankRecord>& pBanks)
{
    // QSaveFile writes to a temporary file and replaces pPath only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(pPath);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("TBankDataFile.Write: cannot write %1: %2")
                            .arg(pPath, file.errorString()));
    QByteArray out;
    out += TBankDataFormat::Magic;
    out += '\t' + QByteArray::number(TBankDataFormat::Version) + '\n';
    for (const TBankDataSource& source : pSources)
    {
        out += TBankDataFormat::SourcePrefix;
        // Each source line holds kind, file name, ISO date and version, in this order.
        for (const QString& value :
             {source.Kind, source.FileName, source.Date.toString(Qt::ISODate), source.Version})
            out += '\t' + Clean(value).toUtf8();
        out += '\n';
    }
    out += TBankDataFormat::ColumnsPrefix;
    for (const char* name : TBankDataFormat::ColumnNames)
        out += QByteArray("\t") + name;
    out += '\n';
    for (const TBankRecord& bank : pBanks)
    {
        for (int i = 0; i < TBankDataFormat::colCount; ++i)
        {
            if (i > 0)
                out += '\t';
            // Cleaned so that a tab or line break inside a value cannot shift the columns or split
            // the record.
            out += Clean(Value(bank, i)).toUtf8();
        }
        out += '\n';
    }
    file.write(out);
    if (!file.commit())
        throw Exception(QStringLiteral("TBankDataFile.Write: cannot write %1: %2")
                            .arg(pPath, file.errorString()));
}

QString TBankDataFile::Clean(const QString& pValue)
{
    QString result = pValue;
    result.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return result.trimmed();
}

void TBankDataFile::Merge(QString& pTarget, const QString& pOther, bool pOtherIsNewer)
{
    // An empty value never overwrites. With target "A" and other "B", "A" is kept unless
    // pOtherIsNewer, which gives "B"; an empty target takes "B" either way.
    if (pOther.isEmpty())
        return;
    if (pTarget.isEmpty() || pOtherIsNewer)
        pTarget = pOther;
}

QDate TBankDataFile::DateFromFileName(const QString& pPath)
{
    // The first eight digits in the file name are read as yyyyMMdd. A run such as "12345678" is no
    // valid date and falls back to the file's modification date, as does a name without such a
    // run.
    static const QRegularExpression datePattern(QStringLiteral("(\\d{8})"));
    const QRegularExpressionMatch match = datePattern.match(QFileInfo(pPath).fileName());
    if (match.hasMatch())
    {
        const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            return date;
    }
    return QFileInfo(pPath).lastModified().date();
}

void TBankDataFile::MergeCentralBankFile(const TBankDirectory& pCurrent,
                                         const QMap<QString, TBankRecord>& pCentralBanks,
                                         const TBankDataSource& pCentralSource,
                                         QList<TBankDataSource>& pSources,
                                         QList<TBankRecord>& pBanks)
{
    // The central file becomes the first source. Earlier central sources are dropped, the others
    // are kept in order, and the last AqBanking source gives the date compared below.
    pSources.clear();
    pSources.append(pCentralSource);
    QDate aqDate;
    for (const TBankDataSource& source : pCurrent.Sources())
    {
        if (source.Kind == QLatin1String(CentralBankKind))
            continue;
        pSources.append(source);
        if (source.Kind == QLatin1String(AqBankingKind))
            aqDate = source.Date;
    }
    // The directory's own values stand for the aqbanking list where they disagree with the file.
    const bool currentIsNewer = aqDate.isValid() && aqDate > pCentralSource.Date;

    QMap<QString, TBankRecord> merged = pCentralBanks;
    for (const TBankRecord& old : pCurrent.Banks())
    {
        const bool hasFinTS = !old.HBCI_IP.isEmpty() || !old.PTAN_URL.isEmpty();
        auto found = merged.find(old.BLZ);
        // A bank missing from the central file survives only when it has a FinTS address;
        // otherwise it is dropped.
        if (found == merged.end())
        {
            if (hasFinTS)
                merged.insert(old.BLZ, old);
            continue;
        }
        Merge(found->Name, old.Name, currentIsNewer);
        Merge(found->City, old.City, currentIsNewer);
        Merge(found->BIC, old.BIC, currentIsNewer);
        // Without FinTS data of its own, the old record leaves the central record's FinTS fields
        // untouched. With any, it replaces all four of them, empty ones included.
        if (!hasFinTS)
            continue;
        found->HBCI_IP = old.HBCI_IP;
        found->HBCI_Ver = old.HBCI_Ver;
        found->PTAN_URL = old.PTAN_URL;
        found->PTAN_Ver = old.PTAN_Ver;
    }
    // QMap yields its values sorted by bank code, so the file lists banks in that order.
    pBanks = merged.values();
}
