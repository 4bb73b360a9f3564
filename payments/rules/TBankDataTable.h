#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class IBankInfoOnline;
class TBankDirectory;

// One bank of the in-memory bank list, with the field names of the list the bank directory reads.
struct TBankDataRow
{
    QString BLZ;
    QString BIC;
    QString NAME;
    QString IP;
    QString HBCI_VER;
    QString HBCI_ID;
    QString URL;
    QString PTAN_VER;
    QString USR;
    QString PTAN_ID;
    QString PAN;
};

// The bank directory's in-memory bank list, made from the banking component's bank XML: one row
// per BANK element in document order, with hash indexes so that every lookup is a hash lookup.
// Immutable once made, so the thread that makes it can hand it to any other.
class TBankDataTable
{
public:
    // Maps every BANK element (children BLZ, BIC, NAME, PAN, HBCI/IP, HBCI/VER, HBCI/ID, PTAN/URL,
    // PTAN/VER, PTAN/USR, PTAN/ID) to one row. Raises EQuorException when the text is not
    // well-formed XML; the message names the line and column.
    static std::shared_ptr<const TBankDataTable> FromXML(const QString& pXML);
    // The same list made from the directory's records, as the banking component's XML of them
    // would give it, without writing and parsing that XML.
    static std::shared_ptr<const TBankDataTable> FromDirectory(const TBankDirectory& pDirectory);

    const QList<TBankDataRow>& Rows() const { return fRows; }

    // The first row with the value, or null. Bank code and BIC ignore letter case, the card number
    // is compared exactly. An empty value never matches: a row without a BIC or card number is
    // not the bank of an empty one.
    const TBankDataRow* LocateBLZ(const QString& pBLZ) const;
    const TBankDataRow* LocateBIC(const QString& pBIC) const;
    const TBankDataRow* LocatePAN(const QString& pPAN) const;

    // The directory entry of one of this list's rows, made at a thread's first lookup of it and
    // handed out again to that thread after: an export looks up a bank several times per booking,
    // and the entry's values are fixed. Each thread keeps entries of its own, so that the workers
    // that make bookings beside each other do not count references to the same entry.
    std::shared_ptr<IBankInfoOnline> EntryOf(const TBankDataRow& pRow) const;

private:
    TBankDataTable();
    void BuildIndexes();
    const TBankDataRow* RowAt(const QHash<QString, int>& pIndex, const QString& pKey) const;
    // A case-ignoring index asked first with the key as given: the row the folded key finds,
    // for every spelling the list holds. Keys come mostly spelled as the list spells them, and
    // folding a key costs more than the lookup.
    const TBankDataRow* RowAtFolded(const QHash<QString, int>& pSpelled,
                                    const QHash<QString, int>& pFolded, const QString& pKey) const;

    QList<TBankDataRow> fRows;
    QHash<QString, int> fByBLZ; // case-folded key -> first row
    QHash<QString, int> fByBIC; // case-folded key -> first row
    QHash<QString, int> fByPAN; // exact key -> first row
    QHash<QString, int> fByBLZSpelled; // key as a row spells it -> the row of its folded key
    QHash<QString, int> fByBICSpelled; // key as a row spells it -> the row of its folded key
    // Tells the lists apart for the threads' entries: a list made later may have the address of
    // one freed before.
    quint64 fSerial;
};
