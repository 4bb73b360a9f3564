/*
 * Builds, compares and prints 16-byte MD5 digests; Invalid() is the all-0xFF value that FromBytes
 * falls back to and that IsInvalid and ToString recognise.
 */
#include "core/utils/TMD5Hash.h"

#include <QtEndian>

#include <algorithm>

TMD5Hash TMD5Hash::Invalid()
{
    TMD5Hash result;
    result.HashByteArray.fill(0xFF);
    return result;
}

TMD5Hash TMD5Hash::FromBytes(const QByteArray& pBytes)
{
    TMD5Hash result = Invalid();
    // Any size other than 16, empty included, leaves the invalid digest.
    if (pBytes.size() == 16)
        std::copy(pBytes.begin(), pBytes.end(), result.HashByteArray.begin());
    return result;
}

quint64 TMD5Hash::HashValueHigh() const
{
    return qFromLittleEndian<quint64>(HashByteArray.data());
}

quint64 TMD5Hash::HashValueLow() const
{
    return qFromLittleEndian<quint64>(HashByteArray.data() + 8);
}

int TMD5Hash::Compare(const TMD5Hash& pHash) const
{
    // The halves compare as signed numbers. A digest whose byte 7 is 0x80 and whose bytes 0-6 are
    // zero has the high half 0x8000000000000000, which is negative as qint64, so it sorts before
    // the all-zero digest.
    if (HashValueHighInt64() != pHash.HashValueHighInt64())
        return HashValueHighInt64() < pHash.HashValueHighInt64() ? -1 : 1;
    if (HashValueLowInt64() != pHash.HashValueLowInt64())
        return HashValueLowInt64() < pHash.HashValueLowInt64() ? -1 : 1;
    return 0;
}

bool TMD5Hash::IsInvalid() const
{
    return std::all_of(HashByteArray.begin(), HashByteArray.end(),
                       [](quint8 byte) { return byte == 0xFF; });
}

QString TMD5Hash::ToString() const
{
    if (IsInvalid())
        return {};
    QByteArray bytes;
    AssignTo(bytes);
    return QString::fromLatin1(bytes.toHex());
}

void TMD5Hash::AssignTo(QByteArray& pHash) const
{
    pHash = QByteArray(reinterpret_cast<const char*>(HashByteArray.data()),
                       static_cast<qsizetype>(HashByteArray.size()));
}
