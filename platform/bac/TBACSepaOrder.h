#pragma once

#include "platform/bac/IBACSepaOrder.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

struct TSepaDocument;
struct TSepaTransaction;
struct TSepaVersionInfo;

// An order of a TBACSepaMessage: a view of one transaction of the message's document, which it
// keeps alive.
class TBACSepaOrder : public IBACSepaOrder
{
public:
    TBACSepaOrder(std::shared_ptr<TSepaDocument> pDocument, std::size_t pBlock, std::size_t pIndex);

    std::shared_ptr<IBACAccount1> OtherAccount() const override;
    void SetOtherAccount(const std::shared_ptr<IBACAccount1>& pAccount) override;
    Currency Amount() const override;
    void SetAmount(Currency pAmount) override;
    QString CurrencyCode() const override;
    void SetCurrencyCode(const QString& pCode) override;
    QString Purpose() const override;
    void SetPurpose(const QString& pPurpose) override;
    QString GetValue(const QString& pPath) const override;
    void SetValue(const QString& pPath, const QString& pValue) override;
    void SetEndToEndId(const QString& pId) override;
    void SetMandate(const QString& pReference, const QDate& pSignatureDate) override;
    // The order's element alone; raises when it could not stand in a valid document (no amount
    // in the SEPA range, no name, IBAN or mandate reference left by the character rules).
    QString XML() const override;
    QByteArray XMLUtf8() const override;

    // Raises, naming the order by its Label of pIndex, when pTransaction lacks what every version
    // requires of a payment; the completion adds what depends on the block and the version.
    static void CheckWritable(const TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                              std::size_t pIndex);
    // "order 3 (end-to-end id "E-3")" for the order of index pIndex (from 0) in its message.
    static QString Label(std::size_t pIndex, const TSepaTransaction& pTransaction);

private:
    TSepaTransaction& Transaction() const;

    std::shared_ptr<TSepaDocument> fDocument;
    std::size_t fBlock;
    std::size_t fIndex;
    // Where XMLUtf8 writes: a streamed file asks for one per booking, each written into the same
    // storage.
    mutable QByteArray fXml;
};
