#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>

// A window's placement as it is kept between runs: the state (1 normal, 3 maximised) and the
// normal position, which a maximised window returns to. In its binary form it is the 44-byte
// little-endian placement record with an exclusive right and bottom edge.
struct TWindowPlacement
{
    static constexpr quint32 cLength = 44;
    static constexpr quint32 cShowNormal = 1;
    static constexpr quint32 cShowMinimized = 2;
    static constexpr quint32 cShowMaximized = 3;

    quint32 length = cLength;
    quint32 flags = 0;
    quint32 showCmd = cShowNormal;
    QPoint ptMinPosition{-1, -1};
    QPoint ptMaxPosition{-1, -1};
    QRect rcNormalPosition;

    QByteArray ToBytes() const;
    // False when fewer than 44 bytes are given.
    static bool FromBytes(const QByteArray& pBytes, TWindowPlacement& pPlacement);

    bool operator==(const TWindowPlacement&) const = default;
};
