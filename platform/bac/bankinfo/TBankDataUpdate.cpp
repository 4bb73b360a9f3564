/*
 * Checks, installs and converts bank-data files for the user's update. Check loads the candidate
 * completely and sorts a failure into damaged or incompatible by looking at its first line only
 * after the load failed; then it compares the candidate's bank count and data version with the
 * file in use. Install reads the candidate once more, writes it to the user's update path and then
 * asks CoBlzInfo to reload, so callers run Check before Install. ConvertCentralBankFile turns a
 * central-bank file into our format, merged with the directory in use when there is one.
 */
#include "platform/bac/bankinfo/TBankDataUpdate.h"

#include "core/errors/Exceptions.h"
#include "core/paths/TPath.h"
#include "core/utils/TVersion.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDataFile.h"
#include "platform/bac/bankinfo/TBankDataFormat.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// A file whose first line names our format with a later version: readable by a later program.
bool IsLaterFormat(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 255 bytes of the first line are read and the line end is trimmed off; a first line
    // of the magic word, a tab and "2" splits into two fields and counts as a later format,
    // because 2 > Version 1.
    const QList<QByteArray> fields = file.readLine(256).trimmed().split('\t');
    return fields.size() == 2 && fields[0] == TBankDataFormat::Magic &&
           fields[1].toInt() > TBankDataFormat::Version;
}

std::shared_ptr<const TBankDirectory> LoadInstalled(const QString& pInstalled)
{
    // An empty path or a missing file means there is no file in use: the null result makes Check
    // answer bdcNewer and makes ConvertCentralBankFile write the central banks alone. A file that
    // exists but fails to load still raises.
    if (pInstalled.isEmpty() || !QFileInfo::exists(pInstalled))
        return nullptr;
    return TBankDirectory::LoadFromFile(pInstalled);
}
} // namespace

TBankDataCheck TBankDataUpdate::Check(const QString& pCandidate, const QString& pInstalled,
                                      QString& pDetail)
{
    pDetail.clear();
    std::shared_ptr<const TBankDirectory> candidate;
    try
    {
        candidate = TBankDirectory::LoadFromFile(pCandidate);
    }
    catch (const Exception& e)
    {
        pDetail = e.Message();
        // A candidate that does not load is incompatible only when its first line carries our
        // magic word with a higher version; every other failure, including an unreadable file, is
        // reported as damaged.
        return IsLaterFormat(pCandidate) ? bdcIncompatible : bdcDamaged;
    }

    std::shared_ptr<const TBankDirectory> installed;
    try
    {
        installed = LoadInstalled(pInstalled);
    }
    catch (const Exception& e)
    {
        // Whatever is readable replaces a broken file in use.
        pDetail = e.Message();
        return bdcNewer;
    }
    if (!installed)
        return bdcNewer;

    // A file cut short at a line end still reads; no quarterly update loses half the banks.
    if (candidate->Banks().size() * 2 < installed->Banks().size())
    {
        // For example, 1,700 banks against 3,600 in use gives 3,400 < 3,600, so the candidate is
        // damaged; 1,800 banks gives 3,600, which is not less, and passes.
        pDetail = QStringLiteral("TBankDataUpdate.Check: %1 holds %2 banks, the file in use %3")
                      .arg(pCandidate)
                      .arg(candidate->Banks().size())
                      .arg(installed->Banks().size());
        return bdcDamaged;
    }
    // Each version is the newest source date, so a candidate whose newest date equals the
    // installed one is reported as not newer.
    const TVersion newVersion = TBankDirectory::DataVersion(candidate->Sources());
    const TVersion oldVersion = TBankDirectory::DataVersion(installed->Sources());
    if (!newVersion.Greater(oldVersion))
    {
        pDetail = QStringLiteral("TBankDataUpdate.Check: data of %1 is not newer than %2")
                      .arg(newVersion.ToString(), oldVersion.ToString());
        return bdcNotNewer;
    }
    return bdcNewer;
}

void TBankDataUpdate::Install(const QString& pCandidate)
{
    // Empty when the application-data folder is unknown or relative; nothing has been touched at
    // that point.
    const QString target = TBankDirectory::UpdatedDataFile();
    if (target.isEmpty())
        throw Exception(QStringLiteral("TBankDataUpdate.Install: no application-data folder"));
    // The folder of the options, created owner-only as they are.
    TPath::GetAppDataPath(QString(), false, true);
    // The result of the folder call above is not used, so the folder is checked here before
    // anything is written.
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        throw Exception(
            QStringLiteral("TBankDataUpdate.Install: cannot create the folder of %1").arg(target));
    // Read it once more, so that what is renamed into place is exactly what was checked.
    const std::shared_ptr<const TBankDirectory> checked = TBankDirectory::LoadFromFile(pCandidate);
    // Reload is reached only after Write returns; when Write raises, the component keeps the data
    // it has.
    TBankDataFile::Write(target, checked->Sources(), checked->Banks());
    CoBlzInfo::Reload();
}

void TBankDataUpdate::ConvertCentralBankFile(const QString& pCentralFile, const QString& pInstalled,
                                             const QString& pTarget)
{
    const QMap<QString, TBankRecord> centralBanks =
        TBankDataFile::ReadCentralBankFile(pCentralFile);
    // An empty map is refused before pTarget is written, so no file without banks is produced.
    if (centralBanks.isEmpty())
        throw Exception(QStringLiteral("TBankDataUpdate.ConvertCentralBankFile: %1 holds no bank")
                            .arg(pCentralFile));
    // The source gets no package version; its date comes from the file name or, failing that, from
    // the file's modification date.
    const TBankDataSource source{QLatin1String(TBankDataFile::CentralBankKind),
                                 QFileInfo(pCentralFile).fileName(),
                                 TBankDataFile::DateFromFileName(pCentralFile), QString()};
    QList<TBankDataSource> sources;
    QList<TBankRecord> banks;
    const std::shared_ptr<const TBankDirectory> installed = LoadInstalled(pInstalled);
    if (installed)
    {
        TBankDataFile::MergeCentralBankFile(*installed, centralBanks, source, sources, banks);
    }
    else
    {
        sources = {source};
        // QMap values come in key order, so the banks are already sorted by bank code as the
        // format requires.
        banks = centralBanks.values();
    }
    TBankDataFile::Write(pTarget, sources, banks);
}
