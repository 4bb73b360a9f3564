// Runs the schema update on the database its argument names and stops for good in the middle of
// the step to version 9, after that step has written into its open transaction; it prints
// "ready" then. The database tests kill it there with SIGKILL and look at what is left.
#include "payments/storage/IUpdateDBServices.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TUpdateDB.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
class THangingServices : public IUpdateDBServices
{
public:
    QString NormaliseAccountHolderName(const QString& pName, bool) override { return pName; }
    bool DeriveIBANAndBIC(const QString&, const QString&, QString&, QString&) override
    {
        return false;
    }
    void InsertSampleAccount(const QSqlDatabase&) override {}
    bool ConvertImportLayout(const QSqlDatabase& pDatabase, const QSqlRecord&,
                             const TUpdateDBOptions&) override
    {
        TQuorSqlQuery::Execute(pDatabase,
                               QStringLiteral("INSERT INTO Imports (Settings) VALUES ('halb')"));
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    void ShowError(const QString&, const QString&) override {}
    void BeginProgress(const QString&, int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    try
    {
        TDatabaseConnection connection(QString::fromLocal8Bit(argv[1]));
        TUpdateDB updater;
        updater.SetServices(std::make_shared<THangingServices>());
        updater.Execute(connection.Database());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
