#pragma once

#include "platform/bac/IBACSepaMessage1.h"
#include "platform/bac/sepa/TSepaVersion.h"

#include <memory>

struct TSepaDocument;

// The banking layer's SEPA message (created through CoBACSepaMessage): a typed document of one
// pain version, written and read by our own streaming writer and reader.
class TBACSepaMessage : public IBACSepaMessage1
{
public:
    TBACSepaMessage();
    ~TBACSepaMessage() override;

    QString Descriptor() const override;
    void SetDescriptor(const QString& pDescriptor) override;
    std::shared_ptr<IBACSegment3> Segment() const override { return fSegment; }
    void SetSegment(const std::shared_ptr<IBACSegment3>& pSegment) override { fSegment = pSegment; }
    std::shared_ptr<IBACAccount1> InitiatorAccount() const override;
    void SetInitiatorAccount(const std::shared_ptr<IBACAccount1>& pAccount) override;
    QDate ExecutionDate() const override;
    void SetExecutionDate(const QDate& pDate) override;
    QString GetValue(const QString& pPath) const override;
    void SetValue(const QString& pPath, const QString& pValue) override;
    std::shared_ptr<IBACSepaOrders> Orders() override;
    QString XML() const override;
    QString Complete() override;
    void SaveToFile(const QString& pPath) const override;
    void LoadFromFile(const QString& pPath) override;
    void LoadFromXML(const QString& pXML) override;

    // The typed document; null while no pain version is set.
    std::shared_ptr<TSepaDocument> Document() const { return fDocument; }

private:
    TSepaDocument& RequireDocument() const;
    void NewDocument(TSepaVersion pVersion);
    void ApplyInitiatorAccount();
    void CheckSegment() const;
    static void CheckRewritable(const TSepaDocument& pDocument);
    void TakeLoaded(std::shared_ptr<TSepaDocument> pDocument, const QString& pDescriptor,
                    const QString& pText);

    std::shared_ptr<TSepaDocument> fDocument;
    std::shared_ptr<IBACSegment3> fSegment;
    // The ordering account as given, also before the version is known.
    std::shared_ptr<IBACAccount1> fInitiatorAccount;
    std::shared_ptr<IBACSepaOrders> fOrders; // of fDocument, with its index
    // A loaded document of the refused pain.008.001.01: recognised, not modelled.
    QString fRefusedDescriptor;
    QString fRefusedXML;
};
