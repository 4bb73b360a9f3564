/*
 * Converts a window placement to and from its 44-byte record: eleven little-endian 32-bit fields
 * in the order length, flags, show command, minimised point, maximised point and the normal
 * rectangle's left, top, right and bottom. ToBytes and FromBytes mirror each other field by field,
 * so a record written by one reads back equal through the other.
 */
#include "ui/forms/TWindowPlacement.h"

#include <QtEndian>

namespace
{
void Put(QByteArray& pBytes, qint32 pValue)
{
    char buffer[4];
    qToLittleEndian(pValue, buffer);
    pBytes.append(buffer, 4);
}

qint32 Get(const QByteArray& pBytes, int pOffset)
{
    return qFromLittleEndian<qint32>(pBytes.constData() + pOffset);
}
} // namespace

QByteArray TWindowPlacement::ToBytes() const
{
    QByteArray bytes;
    bytes.reserve(cLength);
    Put(bytes, static_cast<qint32>(length));
    Put(bytes, static_cast<qint32>(flags));
    Put(bytes, static_cast<qint32>(showCmd));
    Put(bytes, ptMinPosition.x());
    Put(bytes, ptMinPosition.y());
    Put(bytes, ptMaxPosition.x());
    Put(bytes, ptMaxPosition.y());
    Put(bytes, rcNormalPosition.left());
    Put(bytes, rcNormalPosition.top());
    // The record keeps the exclusive right edge: left 10 and width 300 store 310, which FromBytes
    // turns back into width 300.
    Put(bytes, rcNormalPosition.left() + rcNormalPosition.width());
    Put(bytes, rcNormalPosition.top() + rcNormalPosition.height());
    return bytes;
}

bool TWindowPlacement::FromBytes(const QByteArray& pBytes, TWindowPlacement& pPlacement)
{
    if (pBytes.size() < static_cast<qsizetype>(cLength))
        return false;
    pPlacement.length = static_cast<quint32>(Get(pBytes, 0));
    pPlacement.flags = static_cast<quint32>(Get(pBytes, 4));
    pPlacement.showCmd = static_cast<quint32>(Get(pBytes, 8));
    pPlacement.ptMinPosition = QPoint(Get(pBytes, 12), Get(pBytes, 16));
    pPlacement.ptMaxPosition = QPoint(Get(pBytes, 20), Get(pBytes, 24));
    const int left = Get(pBytes, 28);
    const int top = Get(pBytes, 32);
    pPlacement.rcNormalPosition = QRect(left, top, Get(pBytes, 36) - left, Get(pBytes, 40) - top);
    return true;
}
