/*
 * Builds the bank-code search list from the bank directory's XML, then adds the hand-entered codes
 * of table BLZ that the directory does not list. Hand-entered codes the directory does list are
 * deleted from the table in one transaction. Each Load starts over from the directory's rows, and
 * Matches judges one row against a search text.
 */
#include "payments/storage/TBankCodeList.h"

#include "core/utils/StringUtils.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TBankDataTable.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"

#include <QSet>

void TBankCodeList::LoadFromXML(const QString& pXML)
{
    fRows.clear();
    // A blank XML leaves the list empty instead of being parsed.
    if (pXML.trimmed().isEmpty())
        return;
    const std::shared_ptr<const TBankDataTable> table = TBankDataTable::FromXML(pXML);
    fRows.reserve(table->Rows().size());
    for (const TBankDataRow& bank : table->Rows())
        fRows.append({bank.BLZ, bank.BIC, bank.NAME});
}

void TBankCodeList::Load(const QSqlDatabase& pDatabase)
{
    LoadFromXML(TBankData::GetInstance()->GetXMLBankInformation());
    if (!pDatabase.isOpen())
        return;

    // The directory's codes as a set, so each manual code read below is checked without walking
    // the list.
    QSet<QString> known;
    known.reserve(fRows.size());
    for (const TRow& row : fRows)
        known.insert(row.BLZ);

    TQuorSqlQuery select(pDatabase);
    select.Exec(QStringLiteral("SELECT BLZ, BTX FROM BLZ WHERE Manual = :manual ORDER BY BLZ"),
                {{QStringLiteral("manual"), 1}});
    QStringList obsolete;
    while (select.Next())
    {
        const QString code = select.Value(0).toString();
        if (known.contains(code))
            obsolete.append(code);
        else
            fRows.append({code, QString(), select.Value(1).toString()});
    }
    // The read is ended before any deletion runs on the same connection.
    select.Finish();
    if (obsolete.isEmpty())
        return;

    TTransactionGuard transaction(pDatabase, QStringLiteral("TBankCodeList.Load"));
    TQuorSqlQuery remove(pDatabase,
                         QStringLiteral("DELETE FROM BLZ WHERE BLZ = :blz AND Manual = :manual"));
    remove.Bind(QStringLiteral("manual"), 1);
    for (const QString& code : obsolete)
    {
        remove.Bind(QStringLiteral("blz"), code);
        remove.Exec();
    }
    transaction.Commit();
}

bool TBankCodeList::Matches(const TRow& pRow, const QString& pSearchText)
{
    const QString text = pSearchText.trimmed();
    if (text.isEmpty())
        return false;
    if (IsInteger(text))
        return text.size() == 8 ? pRow.BLZ == text : pRow.BLZ.contains(text);
    return pRow.Name.contains(text, Qt::CaseInsensitive) ||
           pRow.BIC.contains(text, Qt::CaseInsensitive);
}
