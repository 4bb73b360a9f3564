/*
 * Shared setup and queries for import tests: SetUp gives the own account database ID 2, sets
 * SetAnzVwz to 3 and clears the exit code. Helpers build column-mapped table settings and read
 * Buchungen in ID order.
 */
#include "tests/files/import/ImportTestSupport.h"

#include "core/cmdline/TExitCode.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"

void TImportTest::SetUp()
{
    TRulesTest::SetUp();
    fOwnAccount->SetDBID(2);
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    TExitCode::Set(0);
}

void TImportTest::TearDown()
{
    // Cleared again, so a test that set an exit code leaves none behind for the next.
    TExitCode::Set(0);
    TRulesTest::TearDown();
}

std::shared_ptr<TImportSettings> TImportTest::TableSettings(const QString& pFilePath)
{
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(pFilePath);
    // Maps slots 0, 2, 4, 5 and 10 to source columns 2 to 6.
    QList<int>& indices = settings->GetColumnIndices();
    indices[0] = 2;
    indices[2] = 3;
    indices[4] = 4;
    indices[5] = 5;
    indices[10] = 6;
    return settings;
}

QString TImportTest::DataFile(const QString& pName)
{
    return QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/import/") + pName;
}

QList<QSqlRecord> TImportTest::Bookings()
{
    TQuorSqlQuery query(TDatamod::GetInstance().Connection(),
                        QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
    query.Exec();
    QList<QSqlRecord> rows;
    while (query.Next())
        rows << query.Record();
    return rows;
}

int TImportTest::BookingCount()
{
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(),
                                      QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
        .toInt();
}
