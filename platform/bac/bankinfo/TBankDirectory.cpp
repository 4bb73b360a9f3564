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

namespace
{
QString Field(const QList<QByteArrayView>& pFields, int pColumn)
{
    return QString::fromUtf8(pFields.at(pColumn));
}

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
    std::shared_ptr<TBankDirectory> directory = Read(pPath, false);
    directory->BuildIndexes();
    return directory;
}

QList<TBankDataSource> TBankDirectory::ReadSources(const QString& pPath)
{
    return Read(pPath, true)->fSources;
}

std::shared_ptr<TBankDirectory> TBankDirectory::Read(const QString& pPath, bool pHeadOnly)
{
    QFile file(pPath);
    if (!file.exists())
        throw EFileNotFoundException(
            QStringLiteral("TBankDirectory.LoadFromFile: bank data file %1 not found").arg(pPath));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("TBankDirectory.LoadFromFile: cannot read %1: %2")
                            .arg(pPath, file.errorString()));
    const QByteArray content = file.readAll();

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
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0)
            end = content.size();
        QByteArrayView line(content.constData() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArrayView> fields = Split(line);

        if (lineNo == 1)
        {
            if (fields.size() != 2 || fields[0] != TBankDataFormat::Magic)
                throw fail(lineNo, QStringLiteral("not a bank data file"));
            if (fields[1].toInt() != TBankDataFormat::Version)
                throw fail(lineNo,
                           QStringLiteral("unsupported format version %1").arg(Field(fields, 1)));
            continue;
        }
        if (fields[0] == TBankDataFormat::SourcePrefix)
        {
            if (fields.size() != 5)
                throw fail(lineNo, QStringLiteral("source line needs four values"));
            directory->fSources.append({Field(fields, 1), Field(fields, 2),
                                        QDate::fromString(Field(fields, 3), Qt::ISODate),
                                        Field(fields, 4)});
            continue;
        }
        if (fields[0] == TBankDataFormat::ColumnsPrefix)
        {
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
        if (!columnsSeen)
            throw fail(lineNo, QStringLiteral("bank before the column line"));
        if (fields.size() != TBankDataFormat::colCount)
            throw fail(lineNo, QStringLiteral("%1 fields instead of %2")
                                   .arg(fields.size())
                                   .arg(TBankDataFormat::colCount));
        TBankRecord& bank = directory->fBanks.emplace_back();
        bank.BLZ = Field(fields, TBankDataFormat::colBLZ);
        bank.BIC = Field(fields, TBankDataFormat::colBIC);
        bank.Name = Field(fields, TBankDataFormat::colName);
        bank.City = Field(fields, TBankDataFormat::colCity);
        bank.PAN = Field(fields, TBankDataFormat::colPAN);
        bank.CheckMethod = Field(fields, TBankDataFormat::colCheckMethod);
        bank.Successor = Field(fields, TBankDataFormat::colSuccessor);
        bank.HBCI_IP = Field(fields, TBankDataFormat::colHBCI_IP);
        bank.HBCI_Ver = Field(fields, TBankDataFormat::colHBCI_Ver);
        bank.PTAN_URL = Field(fields, TBankDataFormat::colPTAN_URL);
        bank.PTAN_Ver = Field(fields, TBankDataFormat::colPTAN_Ver);
        if (bank.BLZ.isEmpty())
            throw fail(lineNo, QStringLiteral("empty bank code"));
    }
    if (lineNo == 0)
        throw fail(0, QStringLiteral("file is empty"));
    if (!columnsSeen)
        throw fail(lineNo, QStringLiteral("no column line"));
    return directory;
}

void TBankDirectory::BuildIndexes()
{
    fByBLZ.reserve(fBanks.size());
    fByBIC.reserve(fBanks.size());
    fByPAN.reserve(fBanks.size());
    for (int i = 0; i < fBanks.size(); ++i)
    {
        const TBankRecord& bank = fBanks.at(i);
        // The first record of a bank code wins, as a search from the top of the list would find.
        if (!fByBLZ.contains(bank.BLZ))
            fByBLZ.insert(bank.BLZ, i);
        if (!bank.BIC.isEmpty())
        {
            fByBIC[bank.BIC].append(i);
            if (bank.BIC.size() >= 8)
                fByBIC8[bank.BIC.left(8)].append(i);
        }
        if (!bank.PAN.isEmpty())
            fByPAN[bank.PAN].append(i);
    }
}

const TBankRecord* TBankDirectory::FindByBLZ(const QString& pBLZ) const
{
    const auto found = fByBLZ.constFind(pBLZ);
    return found == fByBLZ.constEnd() ? nullptr : &fBanks.at(found.value());
}

QString TBankDirectory::FindDataFile()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QString installed;
    for (const QString& candidate :
         {programDir + QLatin1Char('/') + QLatin1String(TBankDataFormat::FileName),
          programDir + QStringLiteral("/../share/remitra/") +
              QLatin1String(TBankDataFormat::FileName)})
    {
        if (QFileInfo::exists(candidate))
        {
            installed = QDir::cleanPath(candidate);
            break;
        }
    }
    const QString updated = UpdatedDataFile();
    if (updated.isEmpty() || !QFileInfo::exists(updated))
        return installed;
    // A later installation of the program may bring newer data than the user's last update; an
    // unreadable update is left aside rather than breaking every lookup.
    try
    {
        const TVersion updatedVersion = DataVersion(ReadSources(updated));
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
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    return QDir(folder).filePath(QLatin1String(TBankDataFormat::FileName));
}

TVersion TBankDirectory::DataVersion(const QList<TBankDataSource>& pSources)
{
    QDate newest;
    for (const TBankDataSource& source : pSources)
        if (source.Date.isValid() && (!newest.isValid() || source.Date > newest))
            newest = source.Date;
    if (!newest.isValid())
        return TVersion::Invalid();
    return TVersion(newest.year(), newest.month(), newest.day(), 0);
}
