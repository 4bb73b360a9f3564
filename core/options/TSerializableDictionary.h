#pragma once

#include "core/options/IOptionsReaderWriter.h"
#include "core/utils/IQUORSerializable.h"

#include <QMap>

// A dictionary that writes and reads itself through an options reader/writer: the section gets
// the class name as "Type" and one "Item" child per pair, in key order. Subclasses say how one
// pair is stored.
template <typename K, typename V> class TSerializableDictionary : public IQUORSerializable
{
public:
    virtual ~TSerializableDictionary() = default;

    int Count() const { return static_cast<int>(fItems.size()); }
    bool ContainsKey(const K& pKey) const { return fItems.contains(pKey); }
    bool TryGetValue(const K& pKey, V& pValue) const
    {
        const auto it = fItems.constFind(pKey);
        if (it == fItems.constEnd())
            return false;
        pValue = *it;
        return true;
    }
    void AddOrSetValue(const K& pKey, const V& pValue) { fItems.insert(pKey, pValue); }
    void Remove(const K& pKey) { fItems.remove(pKey); }
    void Clear() { fItems.clear(); }
    const QMap<K, V>& Items() const { return fItems; }

    // Replaces the content by pValue's pairs.
    void Assign(const TSerializableDictionary& pValue) { fItems = pValue.fItems; }
    // Adds or replaces every pair of pValue; other entries stay.
    void AddRange(const TSerializableDictionary& pValue)
    {
        for (auto it = pValue.fItems.constBegin(); it != pValue.fItems.constEnd(); ++it)
            fItems.insert(it.key(), it.value());
    }

    void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                         const QString& pPrefix) override
    {
        const bool entered =
            !pPrefix.isEmpty() && pWriter->MoveToChildSection(pPrefix, coIfNotExists);
        // Without its own section the erase below would wipe the section we stand in.
        if (!pPrefix.isEmpty() && !entered)
            return;
        TParentSectionGuard back(*pWriter, entered);
        pWriter->EraseCurrentSection();
        pWriter->WriteObjectType(ClassName());
        for (auto it = fItems.constBegin(); it != fItems.constEnd(); ++it)
        {
            pWriter->MoveToChildSection(QStringLiteral("Item"), coAlways);
            TParentSectionGuard itemBack(*pWriter);
            WriteItem(*pWriter, it.key(), it.value());
        }
    }

    bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QString& pPrefix) override
    {
        if (!pPrefix.isEmpty() && !pReader->MoveToChildSection(pPrefix, coNever))
            return false;
        TParentSectionGuard back(*pReader, !pPrefix.isEmpty());
        Clear();
        bool result = false;
        if (pReader->MoveToFirstChild())
        {
            TParentSectionGuard childBack(*pReader);
            do
                result = ReadItem(*pReader) || result;
            while (pReader->MoveToNextSibling());
        }
        return result;
    }

protected:
    virtual QString ClassName() const = 0;
    // Reads the pair of the current section; false (and nothing added) when key or value is
    // missing.
    virtual bool ReadItem(IOptionsReaderWriter& pReader) = 0;
    virtual void WriteItem(IOptionsReaderWriter& pWriter, const K& pKey, const V& pValue) = 0;

    QMap<K, V> fItems;
};

// Question identifiers and the answers remembered for them ("Key" and "Value" per item).
class TSerializableStringIntDictionary : public TSerializableDictionary<QString, int>
{
protected:
    QString ClassName() const override
    {
        return QStringLiteral("TSerializableStringIntDictionary");
    }

    bool ReadItem(IOptionsReaderWriter& pReader) override
    {
        QString key;
        int value = 0;
        if (!pReader.ReadString(QStringLiteral("Key"), key) ||
            !pReader.ReadInteger(QStringLiteral("Value"), value))
            return false;
        // A key stored twice (a hand-edited file) keeps its last answer instead of failing the
        // whole read.
        AddOrSetValue(key, value);
        return true;
    }

    void WriteItem(IOptionsReaderWriter& pWriter, const QString& pKey, const int& pValue) override
    {
        pWriter.WriteString(QStringLiteral("Key"), pKey);
        pWriter.WriteInteger(QStringLiteral("Value"), pValue);
    }
};
