#pragma once

#include "files/import/TSequenceTypes.h"
#include "files/import/TTransactionFileImporter.h"

#include <QDate>
#include <QList>

class IBACSepaMessage1;
class IBACSepaOrder;

// Reads SEPA credit-transfer (pain.001) and direct-debit (pain.008) files through the banking
// layer's SEPA message. Prepare reads the whole file and its header; Import makes every order a
// booking. The online-banking road uses Prepare alone to parse a file before sending it.
class TSEPAXMLImporter : public TTransactionFileImporter
{
public:
    explicit TSEPAXMLImporter(std::shared_ptr<IImportSettings> pImportSettings);

    void Prepare() override;
    void SetExecutionDate(const QDate& pDate) override;

    // 0 to 3 the credit transfers pain.001.00x.02, pain.001.00x.03, pain.001.003.03,
    // pain.001.001.03; 4 to 7 the direct debits pain.008.00x.01, pain.008.00x.02, pain.008.003.02,
    // pain.008.001.02 (the debit's SEPA version is the value - 4); -1 before Prepare.
    int PAINVersion() const { return fPAINVersion; }
    std::shared_ptr<IBACSepaMessage1> SEPAMessage() const { return fSEPAMessage; }
    QString CreditorID() const { return fCreditorID; }

    // The execution date of each order, in the order of the message's orders: its block's, a
    // block "at once" or without a date today. Valid after Prepare.
    QList<QDate> OrderDates() const;

    // The version number of a pain descriptor by the table above; -1 for any other text.
    static int PAINVersionOfDescriptor(const QString& pDescriptor);

protected:
    void DetermineInitiatorAccount() override;
    void DoImport() override;

private:
    // What an order takes from its payment block and from the parts of its transaction that few
    // payments carry.
    struct TOrderFacts;
    // What the file holds that no booking can carry, counted for the one message of the file.
    class TDroppedFacts;

    bool IsDebit() const { return fPAINVersion >= 4; }
    void ReadHeader();
    // The facts of every order, in the order of the message's orders; empty without a document.
    QList<TOrderFacts> OrderFacts() const;
    void ImportOrder(const IBACSepaOrder& pOrder, int pNumber, const TOrderFacts& pFacts,
                     TDroppedFacts& pDropped);
    // Counts what the order and its block hold that its booking cannot carry.
    void NoteDroppedFacts(const TOrderFacts& pFacts, TDroppedFacts& pDropped) const;
    [[noreturn]] void RaiseForFile(const QString& pMessage) const;
    // Raises when the file holds a stretch without markup longer than any value of a payment
    // order can be: such a value would be read whole before anything could cut it.
    void RefuseOverlongValues() const;

    int fPAINVersion = -1;
    std::shared_ptr<IBACSepaMessage1> fSEPAMessage;
    QString fCreditorID;
};
