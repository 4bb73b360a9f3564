#pragma once

#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/options/TSerializableDictionary.h"

// Named colours that the options store keeps, each pair as "Key" (the name) and "Value" (the
// colour value as a 64-bit integer, in its stored encoding).
class TCustomColorDictionary : public TSerializableDictionary<QString, TColor>
{
protected:
    QString ClassName() const override { return QStringLiteral("TCustomColorDictionary"); }

    bool ReadItem(IOptionsReaderWriter& pReader) override
    {
        QString key;
        qint64 value = 0;
        if (!pReader.ReadString(QStringLiteral("Key"), key) ||
            !pReader.ReadInt64(QStringLiteral("Value"), value))
            return false;
        AddOrSetValue(key, static_cast<TColor>(value));
        return true;
    }

    void WriteItem(IOptionsReaderWriter& pWriter, const QString& pKey,
                   const TColor& pValue) override
    {
        pWriter.WriteString(QStringLiteral("Key"), pKey);
        pWriter.WriteInt64(QStringLiteral("Value"), static_cast<qint64>(pValue));
    }
};
