/*
 * Decides where the application database lives and prepares that folder. Paths are compared in a
 * normalized form, and the two standard locations map to a "QUOR Software" folder under the user's
 * application data or the common documents. ChosenDatabaseFolder and LocationOf rest on the same
 * IsBelow test: when LocationOf reports a standard place for a path, ChosenDatabaseFolder for that
 * place returns the same path. CopyDatabaseTo has the database write its copy beside the target
 * and then renames it into place. ApplyAccount runs the mandate conversion and the account update
 * on the data module's connection under one transaction guard.
 */
#include "payments/storage/TSettingsStore.h"

#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace
{
QString Normalized(const QString& pFolder)
{
    // cleanPath folds "." and ".." and doubled separators before the trailing ones are cut.
    QString folder = QDir::cleanPath(pFolder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // Upper-cased so case does not matter: "c:/data/" and "C:/Data" both give "C:/DATA".
    return folder.toUpper();
}

QString CompanyFolder(TSettingsStore::TDataLocation pLocation)
{
    const QString base = GetSpecialFolderPath(
        pLocation == TSettingsStore::dlUserAppData ? SF_APPDATA : SF_COMMON_DOCUMENTS);
    // An unknown special folder gives an empty string, which IsBelow never matches.
    return base.isEmpty() ? QString() : base + QStringLiteral("/QUOR Software");
}

bool IsBelow(const QString& pPath, const QString& pFolder)
{
    if (pFolder.isEmpty())
        return false;
    const QString path = Normalized(pPath);
    const QString folder = Normalized(pFolder);
    // The added "/" keeps "C:/QUOR SOFTWARE2" from counting as below "C:/QUOR SOFTWARE".
    return path == folder || path.startsWith(folder + u'/');
}
} // namespace

QString TSettingsStore::ChosenDatabaseFolder(TDataLocation pLocation, const QString& pCustomFolder,
                                             const QString& pDBPath)
{
    if (pLocation == dlCustom)
        return pCustomFolder;
    const QString company = CompanyFolder(pLocation);
    // A database already somewhere in the place's folder keeps its own path, so choosing the place
    // it is in moves nothing.
    if (IsBelow(pDBPath, company))
        return pDBPath;
    return company + u'/' + QCoreApplication::applicationName();
}

TSettingsStore::TDataLocation TSettingsStore::LocationOf(const QString& pDBPath)
{
    // The user's folder is tested first, and a path below neither place counts as custom.
    if (IsBelow(pDBPath, CompanyFolder(dlUserAppData)))
        return dlUserAppData;
    if (IsBelow(pDBPath, CompanyFolder(dlCommonAppData)))
        return dlCommonAppData;
    return dlCustom;
}

bool TSettingsStore::SameFolder(const QString& pLeft, const QString& pRight)
{
    return Normalized(pLeft) == Normalized(pRight);
}

bool TSettingsStore::DatabaseExistsIn(const QString& pFolder)
{
    // An empty folder gives false without touching the disk.
    return !pFolder.isEmpty() && FileExists(QDir(pFolder).filePath(TDatamod::DatabaseFileName()));
}

bool TSettingsStore::CreateEmptyDatabase(const QString& pFolder)
{
    if (pFolder.trimmed().isEmpty())
        return false;
    return TUpdateDB().CopyDatabaseTemplateTo(pFolder);
}

bool TSettingsStore::CopyDatabaseTo(const QSqlDatabase& pConnection, const QString& pFolder)
{
    // ForceDirectories creates the whole folder chain, and a failure there gives false before
    // anything is written.
    if (pFolder.trimmed().isEmpty() || !ForceDirectories(pFolder))
        return false;
    const QString target = QDir(pFolder).filePath(TDatamod::DatabaseFileName());
    const QString partial = target + QStringLiteral(".part");
    // A leftover copy from a failed attempt is cleared, since VACUUM INTO needs a target that is
    // absent or empty.
    QFile::remove(partial);
    try
    {
        // A copy by the database itself is consistent even while the program has it open.
        TQuorSqlQuery::Execute(pConnection, QStringLiteral("VACUUM INTO :target"),
                               {{QStringLiteral("target"), partial}});
    }
    catch (const std::exception&)
    {
        // The error is not passed on: the partial file is removed and the caller sees only false.
        QFile::remove(partial);
        return false;
    }
    // The copy is readable and writable by its owner alone.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename(2) replaces the old file in one step, so the folder never holds half a database.
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(target).constData()) != 0)
    {
        // When the rename fails, the old target stays as it was and only the partial copy is
        // removed.
        QFile::remove(partial);
        return false;
    }
    return true;
}

void TSettingsStore::ApplyAccount(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                  bool pConvertFirstMandates)
{
    // The storage layer works on the data module's connection, so the transaction is held there.
    const QSqlDatabase connection = TDatamod::GetInstance().Connection();
    TTransactionGuard transaction(connection, QStringLiteral("TSettingsStore.ApplyAccount"));
    // The conversion runs before the account update; an exception from either leaves before Commit
    // is reached.
    if (pConvertFirstMandates)
        TUpdateDB::ConvertFirstMandates(connection, pAccount->GetCreditorID());
    TStorageDB::GetInstance()->UpdateAccount(pAccount);
    transaction.Commit();
}
