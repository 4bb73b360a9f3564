/*
 * Computes a document's totals over all its blocks and fills in its identification. AddPaymentInfo
 * depends on FillIdentification: it builds each block id from the message id, so it fills in the
 * header first while the message id is still empty.
 */
#include "platform/bac/sepa/TSepaDocument.h"

#include <QDateTime>

#include <atomic>

qint64 TSepaDocument::TransactionCount() const
{
    qint64 count = 0;
    for (const TSepaPaymentInfo& block : fPaymentInfos)
        count += qint64(block.fTransactions.size());
    return count;
}

Currency TSepaDocument::ComputedControlSum() const
{
    Currency sum;
    for (const TSepaPaymentInfo& block : fPaymentInfos)
        sum += block.ComputedControlSum();
    return sum;
}

TSepaPaymentInfo& TSepaDocument::AddPaymentInfo()
{
    TSepaPaymentInfo& block = fPaymentInfos.emplace_back();
    block.fServiceLevel = QStringLiteral("SEPA");
    block.fChargeBearer = QStringLiteral("SLEV");
    block.fRequestedDate = QDate(1999, 1, 1);
    if (Info().fDebit)
    {
        block.fLocalInstrument = QStringLiteral("CORE");
        block.fSequenceType = QStringLiteral("OOFF");
    }
    if (fGroupHeader.fMsgId.isEmpty())
        FillIdentification();
    // The block id is the first 31 characters of the message id, a hyphen, and the block count
    // after adding, so the first block ends in "-1".
    block.fPmtInfId = fGroupHeader.fMsgId.left(31) + u'-' + QString::number(fPaymentInfos.size());
    return block;
}

void TSepaDocument::FillIdentification()
{
    // Unique within the process even for messages made in the same millisecond.
    static std::atomic<quint32> counter{0};
    const QDateTime now = QDateTime::currentDateTime();
    // Each field is filled only when empty, so an id read from a file or set earlier is kept.
    if (fGroupHeader.fMsgId.isEmpty())
        fGroupHeader.fMsgId = QStringLiteral("MSG") +
                              now.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + u'-' +
                              QString::number(++counter);
    if (fGroupHeader.fCreationDateTime.isEmpty())
        fGroupHeader.fCreationDateTime = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
