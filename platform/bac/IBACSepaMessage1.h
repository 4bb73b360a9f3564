#pragma once

#include <QDate>
#include <QString>

#include <memory>

class IBACAccount1;
class IBACSegment3;
class IBACSepaOrders;

// A SEPA payment-initiation message of the banking component (a pain.001 credit transfer or a
// pain.008 direct debit): built order by order, patched by element path, completed, written;
// or loaded from a file and read. Every failure raises EOleException with a clear message.
class IBACSepaMessage1
{
public:
    virtual ~IBACSepaMessage1() = default;

    // The pain version ("pain.001.003.03"). Setting an empty text keeps the current one.
    virtual QString Descriptor() const = 0;
    virtual void SetDescriptor(const QString& pDescriptor) = 0;
    virtual std::shared_ptr<IBACSegment3> Segment() const = 0;
    virtual void SetSegment(const std::shared_ptr<IBACSegment3>& pSegment) = 0;
    // The ordering party's account: debtor of a transfer, creditor of a debit.
    virtual std::shared_ptr<IBACAccount1> InitiatorAccount() const = 0;
    virtual void SetInitiatorAccount(const std::shared_ptr<IBACAccount1>& pAccount) = 0;
    // Execution (transfer) or collection (debit) date; 1999-01-01 until one is set.
    virtual QDate ExecutionDate() const = 0;
    virtual void SetExecutionDate(const QDate& pDate) = 0;
    // Values by element path below "Document"; "/*/" stands for the root element.
    virtual QString GetValue(const QString& pPath) const = 0;
    virtual void SetValue(const QString& pPath, const QString& pValue) = 0;
    virtual std::shared_ptr<IBACSepaOrders> Orders() = 0;
    virtual QString XML() const = 0;
    // Computes counts and control sums and checks that the message can be written; raises
    // when it cannot. The returned text is a short summary.
    virtual QString Complete() = 0;
    virtual void SaveToFile(const QString& pPath) const = 0;
    virtual void LoadFromFile(const QString& pPath) = 0;
    virtual void LoadFromXML(const QString& pXML) = 0;
};
