#pragma once

#include "platform/bac/IBACSepaOrder.h"

#include <cstddef>
#include <memory>

struct TSepaDocument;
struct TSepaTransaction;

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
    QString XML() const override;

private:
    TSepaTransaction& Transaction() const;

    std::shared_ptr<TSepaDocument> fDocument;
    std::size_t fBlock;
    std::size_t fIndex;
};
