#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// An MD5 digest as a value: 16 bytes, also seen as two little-endian 64-bit halves (bytes 0-7 the
// high half, 8-15 the low half) for fast comparison. All bytes 0xFF is the invalid digest.
struct TMD5Hash
{
    std::array<quint8, 16> HashByteArray{};

    static TMD5Hash Invalid();
    static TMD5Hash FromBytes(const QByteArray& pBytes);

    quint64 HashValueHigh() const;
    quint64 HashValueLow() const;
    qint64 HashValueHighInt64() const { return static_cast<qint64>(HashValueHigh()); }
    qint64 HashValueLowInt64() const { return static_cast<qint64>(HashValueLow()); }

    bool Equals(const TMD5Hash& pHash) const { return HashByteArray == pHash.HashByteArray; }
    // Signed comparison of the high half, then of the low half: -1, 0 or 1.
    int Compare(const TMD5Hash& pHash) const;
    bool IsInvalid() const;
    // 32 lower-case hexadecimal digits; empty when invalid.
    QString ToString() const;
    // The 16 bytes, for callers that keep digests as byte arrays.
    void AssignTo(QByteArray& pHash) const;
};
