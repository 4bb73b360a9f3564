#include "payments/rules/TBankDataTable.h"

#include "core/errors/Exceptions.h"
#include "payments/rules/TBankInfoOnline.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QXmlStreamReader>

#include <atomic>

namespace
{
// The field of a row that an element below BANK fills; pGroup is "HBCI", "PTAN" or empty.
QString* FieldOf(TBankDataRow& pRow, QStringView pGroup, QStringView pName)
{
    if (pGroup.isEmpty())
    {
        if (pName == u"BLZ")
            return &pRow.BLZ;
        if (pName == u"BIC")
            return &pRow.BIC;
        if (pName == u"NAME")
            return &pRow.NAME;
        if (pName == u"PAN")
            return &pRow.PAN;
    }
    else if (pGroup == u"HBCI")
    {
        if (pName == u"IP")
            return &pRow.IP;
        if (pName == u"VER")
            return &pRow.HBCI_VER;
        if (pName == u"ID")
            return &pRow.HBCI_ID;
    }
    else if (pGroup == u"PTAN")
    {
        if (pName == u"URL")
            return &pRow.URL;
        if (pName == u"VER")
            return &pRow.PTAN_VER;
        if (pName == u"USR")
            return &pRow.USR;
        if (pName == u"ID")
            return &pRow.PTAN_ID;
    }
    return nullptr;
}

// Reads the content of the BANK element whose start tag the reader has just read.
TBankDataRow ReadBank(QXmlStreamReader& pReader)
{
    TBankDataRow row;
    QString group;
    int depth = 1; // 1: inside BANK, 2: inside HBCI or PTAN; leaf elements are read whole
    while (depth > 0 && !pReader.atEnd())
    {
        switch (pReader.readNext())
        {
        case QXmlStreamReader::StartElement: {
            const QStringView name = pReader.name();
            if (depth == 1 && (name == u"HBCI" || name == u"PTAN"))
            {
                group = name.toString();
                ++depth;
                break;
            }
            QString* field = FieldOf(row, depth == 1 ? QStringView() : QStringView(group), name);
            if (field)
                *field = pReader.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                pReader.skipCurrentElement();
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 1)
                group.clear();
            break;
        default:
            break;
        }
    }
    return row;
}

// The first row wins, as a search from the top of the list finds it. Empty keys stay out.
void AddFirst(QHash<QString, int>& pIndex, const QString& pKey, int pRow)
{
    if (!pKey.isEmpty() && !pIndex.contains(pKey))
        pIndex.insert(pKey, pRow);
}

// A value as it comes back from the component's XML, which leaves out control characters.
QString AsInXML(const QString& pText)
{
    for (const QChar c : pText)
        if (c.unicode() < 0x20)
        {
            QString kept;
            for (const QChar k : pText)
                if (k.unicode() >= 0x20)
                    kept += k;
            return kept;
        }
    return pText;
}

// Bank codes and BICs are ASCII, and the folding of ASCII is its lower case. Qt's folding looks
// every character up in the Unicode tables, which made folding the keys of the 3,600 banks half
// the cost of making the list at every start.
QString Folded(const QString& pKey)
{
    const char16_t* text = reinterpret_cast<const char16_t*>(pKey.constData());
    bool upper = false;
    for (qsizetype i = 0; i < pKey.size(); ++i)
    {
        if (text[i] >= 0x80)
            return pKey.toCaseFolded();
        upper = upper || (text[i] >= u'A' && text[i] <= u'Z');
    }
    if (!upper)
        return pKey;
    QString folded(pKey.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < pKey.size(); ++i)
        out[i] = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + (u'a' - u'A')) : text[i];
    return folded;
}
} // namespace

TBankDataTable::TBankDataTable()
{
    static std::atomic<quint64> made = 0;
    fSerial = ++made;
}

std::shared_ptr<const TBankDataTable> TBankDataTable::FromXML(const QString& pXML)
{
    std::shared_ptr<TBankDataTable> table(new TBankDataTable());
    QXmlStreamReader reader(pXML);
    while (!reader.atEnd())
    {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"BANK")
            table->fRows.append(ReadBank(reader));
    }
    if (reader.hasError())
        throw EQuorException(
            QStringLiteral("TBankDataTable.FromXML: bank data is not well-formed XML at line %1, "
                           "column %2: %3")
                .arg(reader.lineNumber())
                .arg(reader.columnNumber())
                .arg(reader.errorString()));
    table->BuildIndexes();
    return table;
}

std::shared_ptr<const TBankDataTable>
TBankDataTable::FromDirectory(const TBankDirectory& pDirectory)
{
    std::shared_ptr<TBankDataTable> table(new TBankDataTable());
    table->fRows.reserve(pDirectory.Banks().size());
    for (const TBankRecord& bank : pDirectory.Banks())
    {
        TBankDataRow row;
        row.BLZ = AsInXML(bank.BLZ);
        row.BIC = AsInXML(bank.BIC);
        row.NAME = AsInXML(bank.Name);
        row.PAN = AsInXML(bank.PAN);
        row.IP = AsInXML(bank.HBCI_IP);
        row.HBCI_VER = AsInXML(bank.HBCI_Ver);
        row.URL = AsInXML(bank.PTAN_URL);
        row.PTAN_VER = AsInXML(bank.PTAN_Ver);
        table->fRows.append(std::move(row));
    }
    table->BuildIndexes();
    return table;
}

void TBankDataTable::BuildIndexes()
{
    fByBLZ.reserve(fRows.size());
    fByBIC.reserve(fRows.size());
    fByPAN.reserve(fRows.size());
    // Each key is folded once, for both indexes it goes into.
    QList<QString> foldedBLZ;
    QList<QString> foldedBIC;
    foldedBLZ.reserve(fRows.size());
    foldedBIC.reserve(fRows.size());
    for (int i = 0; i < fRows.size(); ++i)
    {
        const TBankDataRow& row = fRows.at(i);
        foldedBLZ.append(Folded(row.BLZ));
        foldedBIC.append(Folded(row.BIC));
        AddFirst(fByBLZ, foldedBLZ.constLast(), i);
        AddFirst(fByBIC, foldedBIC.constLast(), i);
        AddFirst(fByPAN, row.PAN, i);
    }
    fByBLZSpelled.reserve(fRows.size());
    fByBICSpelled.reserve(fRows.size());
    for (int i = 0; i < fRows.size(); ++i)
    {
        const TBankDataRow& row = fRows.at(i);
        if (!row.BLZ.isEmpty())
            fByBLZSpelled.insert(row.BLZ, fByBLZ.value(foldedBLZ.at(i)));
        if (!row.BIC.isEmpty())
            fByBICSpelled.insert(row.BIC, fByBIC.value(foldedBIC.at(i)));
    }
}

const TBankDataRow* TBankDataTable::RowAt(const QHash<QString, int>& pIndex,
                                          const QString& pKey) const
{
    if (pKey.isEmpty())
        return nullptr;
    const auto it = pIndex.constFind(pKey);
    return it == pIndex.cend() ? nullptr : &fRows.at(it.value());
}

const TBankDataRow* TBankDataTable::RowAtFolded(const QHash<QString, int>& pSpelled,
                                                const QHash<QString, int>& pFolded,
                                                const QString& pKey) const
{
    if (pKey.isEmpty())
        return nullptr;
    const auto spelled = pSpelled.constFind(pKey);
    if (spelled != pSpelled.cend())
        return &fRows.at(spelled.value());
    return RowAt(pFolded, Folded(pKey));
}

const TBankDataRow* TBankDataTable::LocateBLZ(const QString& pBLZ) const
{
    return RowAtFolded(fByBLZSpelled, fByBLZ, pBLZ);
}

const TBankDataRow* TBankDataTable::LocateBIC(const QString& pBIC) const
{
    return RowAtFolded(fByBICSpelled, fByBIC, pBIC);
}

const TBankDataRow* TBankDataTable::LocatePAN(const QString& pPAN) const
{
    return RowAt(fByPAN, pPAN);
}

std::shared_ptr<IBankInfoOnline> TBankDataTable::EntryOf(const TBankDataRow& pRow) const
{
    thread_local struct
    {
        quint64 Serial = 0;
        std::vector<std::shared_ptr<IBankInfoOnline>> Entries;
    } tEntries;
    if (tEntries.Serial != fSerial)
    {
        tEntries.Entries.assign(std::size_t(fRows.size()), nullptr);
        tEntries.Serial = fSerial;
    }
    std::shared_ptr<IBankInfoOnline>& entry =
        tEntries.Entries[std::size_t(&pRow - fRows.constData())];
    if (!entry)
    {
        // The entry's texts are copied, not shared with the row: a booking that keeps one of them
        // then counts references on this thread's copy alone.
        const auto own = [](const QString& pText) {
            return pText.isNull() ? QString() : QString(pText.constData(), pText.size());
        };
        entry = std::make_shared<TBankInfoOnline>(
            own(pRow.BLZ), own(pRow.BIC), own(pRow.NAME), own(pRow.IP), own(pRow.HBCI_VER),
            own(pRow.HBCI_ID), own(pRow.URL), own(pRow.PTAN_VER), own(pRow.USR),
            own(pRow.PTAN_ID));
    }
    return entry;
}
