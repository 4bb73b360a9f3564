/*
 * Checks TBankDataUpdater against a copy of the installed bank directory. Each test writes
 * candidate bank data with a chosen version date and one extra bank code, packed as zip archives
 * or as central-bank text files. An update must be installed only when it is newer and complete,
 * and its result must be visible to TBankData at once; a refused update must leave the data in use
 * untouched. Before and after each test the fixture removes any updated data file and reloads the
 * bank data. Dialogs go to a scripted service, and its last text tells which message the updater
 * showed.
 */
#include "payments/rules/TBankDataUpdater.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "core/utils/TVersion.h"
#include "core/utils/ZipUtils.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDataFile.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A bank code the installed data lacks; every candidate adds it, so knowing it shows that a
// candidate is in use.
const QString cNewCode = QStringLiteral("99999999");

// Updates against the bank-data file the build generates, installed into the test's own HOME.
class BankDataUpdater : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing a leftover updated file first makes FindDataFile return the build's installed
        // file.
        Forget();
        fInstalled = TBankDirectory::FindDataFile();
        ASSERT_FALSE(fInstalled.isEmpty()) << "the build's bank-data file is missing";
        // The installed file must not be the updated path, since Forget deletes that path.
        ASSERT_NE(fInstalled, TBankDirectory::UpdatedDataFile());
        fDirectory = TBankDirectory::LoadFromFile(fInstalled);
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        Forget();
    }
    static void Forget()
    {
        QFile::remove(TBankDirectory::UpdatedDataFile());
        // Reload and Shutdown make the next lookup read the file then in use rather than data held
        // from before.
        CoBlzInfo::Reload();
        TBankData::Shutdown();
    }

    // The data in use as of pDate, with one bank more; pCut bytes cut off the end.
    QString Candidate(const QDate& pDate, int pCut = 0)
    {
        QList<TBankDataSource> sources = fDirectory->Sources();
        // No source ends up dated after pDate and the first is dated exactly pDate; for the Older
        // case every source moves 30 days back.
        for (TBankDataSource& source : sources)
            source.Date = std::min(source.Date, pDate);
        sources.first().Date = pDate;
        QList<TBankRecord> banks = fDirectory->Banks();
        TBankRecord added;
        added.BLZ = cNewCode;
        added.Name = QStringLiteral("Testbank Neu");
        added.BIC = QStringLiteral("TESTDEFFXXX");
        banks.append(added);
        // fCount gives each written file a new name inside the test's temporary directory.
        const QString path = fDir.filePath(QStringLiteral("made-%1.tsv").arg(++fCount));
        TBankDataFile::Write(path, sources, banks);
        if (pCut > 0)
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadWrite));
            // Cutting bytes off the end leaves an incomplete file; NewerButCutShort cuts 9 bytes.
            file.resize(file.size() - pCut);
        }
        return path;
    }

    // An update archive with pFile as its bank-data file.
    QString Archive(const QString& pFile)
    {
        // The archive's entry is named bankdata.tsv; an archive without it is the error case
        // below.
        const QString entry = fDir.filePath(QStringLiteral("bankdata.tsv"));
        QFile::remove(entry);
        EXPECT_TRUE(QFile::copy(pFile, entry));
        const QString zip = fDir.filePath(QStringLiteral("update-%1.zip").arg(++fCount));
        EXPECT_TRUE(ZipFile(entry, zip, QString()));
        // Removing the copy leaves only the zip, so the next Archive call starts without a stale
        // entry.
        QFile::remove(entry);
        return zip;
    }

    QDate InstalledDate() const
    {
        const TVersion version = TBankDirectory::DataVersion(fDirectory->Sources());
        // The data version's major, minor and revision are read as year, month and day.
        return QDate(version.Major(), version.Minor(), version.Revision());
    }

    QString NameOf(const QString& pBLZ)
    {
        return TBankData::GetInstance()->GetInfomationForBLZ(pBLZ)->Name();
    }

    QString LastText() const
    {
        // Returns empty text when no dialog was shown.
        return fDialogs->CallCount() ? fDialogs->Calls().last().Text : QString();
    }

    QTemporaryDir fDir;
    int fCount = 0;
    QString fInstalled;
    std::shared_ptr<const TBankDirectory> fDirectory;
    std::shared_ptr<TScriptedDialogService> fDialogs;
};

struct TArchiveCase
{
    const char* Name;
    int DaysAfterInstalled;
    int CutBytes;
    bool Installed;
    const char* Message;
};

class BankDataArchive : public BankDataUpdater, public ::testing::WithParamInterface<TArchiveCase>
{
};

TEST_P(BankDataArchive, OnlyCompleteNewerDataIsTakenAndUsedAtOnce)
{
    const QString extractFolder = fDir.filePath(QStringLiteral("extract"));
    QDir().mkpath(extractFolder);
    const QString zip = Archive(
        Candidate(InstalledDate().addDays(GetParam().DaysAfterInstalled), GetParam().CutBytes));
    EXPECT_EQ(NameOf(cNewCode), QString()); // the directory in use does not know it

    EXPECT_EQ(TBankDataUpdater::UpdateFromArchive(zip, extractFolder), GetParam().Installed);
    EXPECT_TRUE(LastText().startsWith(QString::fromUtf8(GetParam().Message)))
        << LastText().toStdString();
    // The extract folder must be empty afterwards, whatever the outcome.
    EXPECT_TRUE(QDir(extractFolder).isEmpty())
        << QDir(extractFolder).entryList().join(u',').toStdString();
    if (GetParam().Installed)
    {
        // An installed update becomes the file FindDataFile returns, and the new bank is known
        // without any reload.
        EXPECT_EQ(TBankDirectory::FindDataFile(), TBankDirectory::UpdatedDataFile());
        EXPECT_EQ(NameOf(cNewCode), "Testbank Neu");
    }
    else
    {
        EXPECT_FALSE(QFile::exists(TBankDirectory::UpdatedDataFile()));
        EXPECT_EQ(NameOf(cNewCode), QString());
    }
    // Banks of the data in use are answered either way.
    EXPECT_EQ(NameOf(fDirectory->Banks().first().BLZ), fDirectory->Banks().first().Name);
}

// SameVersion (0 days) and Older (-30 days) are refused as up to date, Newer (+30 days) is
// installed, and the same newer date with 9 bytes cut is refused as damaged.
INSTANTIATE_TEST_SUITE_P(
    Archives, BankDataArchive,
    ::testing::Values(
        TArchiveCase{"SameVersion", 0, 0, false,
                     "Die Bank-Informationen sind bereits auf dem neusten Stand."},
        TArchiveCase{"Older", -30, 0, false,
                     "Die Bank-Informationen sind bereits auf dem neusten Stand."},
        TArchiveCase{"Newer", 30, 0, true, "Es wurden neue Bankinformationen übernommen."},
        TArchiveCase{"NewerButCutShort", 30, 9, false,
                     "Die Bank-Informationsdatei ist beschädigt oder unvollständig."}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(BankDataUpdater, DamagedUpdateNeverReplacesAnUpdateInUse)
{
    // A first update, 10 days newer, is installed and becomes the data in use.
    ASSERT_TRUE(TBankDataUpdater::UpdateFromArchive(Archive(Candidate(InstalledDate().addDays(10))),
                                                    fDir.path()));
    QFile inUse(TBankDirectory::UpdatedDataFile());
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    const QByteArray before = inUse.readAll();
    inUse.close();

    // A candidate 20 days newer with 500 bytes cut is refused; the file in use keeps its bytes and
    // the first update's bank stays known.
    EXPECT_FALSE(TBankDataUpdater::UpdateFromArchive(
        Archive(Candidate(InstalledDate().addDays(20), 500)), fDir.path()));
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    EXPECT_EQ(inUse.readAll(), before);
    EXPECT_EQ(NameOf(cNewCode), "Testbank Neu");
}

TEST_F(BankDataUpdater, ArchiveWithoutBankDataIsAnUpdateError)
{
    // The archive holds only readme.txt and no bankdata.tsv.
    const QString other = fDir.filePath(QStringLiteral("readme.txt"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nothing here");
    file.close();
    const QString zip = fDir.filePath(QStringLiteral("other.zip"));
    ASSERT_TRUE(ZipFile(other, zip, QString()));
    EXPECT_FALSE(TBankDataUpdater::UpdateFromArchive(zip, fDir.path()));
    EXPECT_TRUE(LastText().startsWith("Es ist ein Fehler beim Update der Bank-Informationen"));
}

// The central bank's fixed-width record of a bank: 168 characters, ISO 8859-1.
QByteArray CentralBankRecord(const TBankRecord& pBank)
{
    // Each text field is cut to its width and then padded with spaces, so every record keeps a
    // fixed layout.
    const auto field = [](const QString& pValue, int pWidth) {
        return pValue.left(pWidth).leftJustified(pWidth, u' ');
    };
    // The widths add up to 168: the 8-digit code, '1', name 58, "10115" 5, city 35, name 27, PAN
    // 5, BIC 11, check method 2, "000001" 6, 'U', '0', and the successor 8, which is zeros when
    // empty.
    const QString line = pBank.BLZ + u'1' + field(pBank.Name, 58) + QStringLiteral("10115") +
                         field(pBank.City, 35) + field(pBank.Name, 27) + field(pBank.PAN, 5) +
                         field(pBank.BIC, 11) + field(pBank.CheckMethod, 2) +
                         QStringLiteral("000001") + u'U' + u'0' +
                         (pBank.Successor.isEmpty() ? QStringLiteral("00000000") : pBank.Successor);
    // Each record is Latin-1 bytes ending in CRLF.
    return line.toLatin1() + "\r\n";
}

TEST_F(BankDataUpdater, CentralBankFileGivesCurrentData)
{
    QByteArray content;
    for (TBankRecord bank : fDirectory->Banks())
    {
        // Only the first bank is renamed, so its new name shows that the file was taken.
        if (bank.BLZ == fDirectory->Banks().first().BLZ)
            bank.Name = QStringLiteral("Umbenannte Bank");
        content += CentralBankRecord(bank);
    }
    // The file name carries the date as yyyyMMdd, 90 days after the installed date.
    const QString name = QStringLiteral("blz_%1.txt")
                             .arg(InstalledDate().addDays(90).toString(QStringLiteral("yyyyMMdd")));
    QFile file(fDir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    EXPECT_TRUE(TBankDataUpdater::UpdateFromCentralBankFile(file.fileName()));
    EXPECT_EQ(NameOf(fDirectory->Banks().first().BLZ), "Umbenannte Bank");

    // The same file again is nothing new; a cut one is refused and changes nothing.
    EXPECT_FALSE(TBankDataUpdater::UpdateFromCentralBankFile(file.fileName()));
    EXPECT_EQ(LastText(), "Die Bank-Informationen sind bereits auf dem neusten Stand.");
    // Dated 29991231, the cut file is newer than any data, so only its cut content can refuse it.
    const QString cut = fDir.filePath(QStringLiteral("blz_29991231.txt"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // Only half the content plus 50 bytes is written.
    cutFile.write(content.left(content.size() / 2 + 50));
    cutFile.close();
    EXPECT_FALSE(TBankDataUpdater::UpdateFromCentralBankFile(cut));
    EXPECT_TRUE(LastText().startsWith("Die Datei ")) << LastText().toStdString();
    EXPECT_EQ(NameOf(fDirectory->Banks().first().BLZ), "Umbenannte Bank");
}
} // namespace
