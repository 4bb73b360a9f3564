#pragma once

#include "payments/records/TSingleton.h"

#include <QString>

#include <cstddef>

// The key comparer of the dictionaries of the mandate store and the storage layer: names that
// differ only in the case of the letters A to Z are one key. Other letters, umlauts included, are
// compared by their code, so "müller" and "MÜLLER" stay two keys, as the database has them.
class TCustomCaseInsensitiveStringComparer : public TSingleton<TCustomCaseInsensitiveStringComparer>
{
public:
    explicit TCustomCaseInsensitiveStringComparer(TInternalCreate pKey) : TSingleton(pKey) {}

    // Below, equal to or above zero as pLeft sorts before, with or after pRight.
    int Compare(const QString& pLeft, const QString& pRight) const;
    bool Equals(const QString& pLeft, const QString& pRight) const;
    // Texts equal by Equals have equal hash codes.
    int GetHashCode(const QString& pValue) const;

    // Bob Jenkins' lookup3 hashlittle over pLength bytes.
    static quint32 HashLittle(const void* pKey, std::size_t pLength, quint32 pInitValue);

    // Adaptors for standard containers keyed by such names.
    struct THash
    {
        std::size_t operator()(const QString& pValue) const
        {
            return static_cast<quint32>(GetInstance()->GetHashCode(pValue));
        }
    };
    struct TEqual
    {
        bool operator()(const QString& pLeft, const QString& pRight) const
        {
            return GetInstance()->Equals(pLeft, pRight);
        }
    };
};
