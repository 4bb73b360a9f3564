#pragma once

#include <QByteArray>
#include <QList>

// FinTS 3.0 message syntax: segments end with "'", data elements are separated by "+", the parts
// of a data element group by ":", "?" releases the next character, and "@len@" introduces binary
// data of exactly len bytes that is taken as it stands. Texts travel in ISO 8859-1.
struct TFinTSElement
{
    QByteArray fValue;
    bool fBinary = false;
};

// One data element of a segment: a single value, or the parts of a group.
using TFinTSGroup = QList<TFinTSElement>;

struct TFinTSSegment
{
    QByteArray fName;
    int fNumber = 0;
    int fVersion = 0;
    // The number of the segment this one answers; 0 when it answers none.
    int fReference = 0;
    // The data elements after the segment header.
    QList<TFinTSGroup> fElements;

    // The part (from 0) of the element (from 0 after the header); empty when absent.
    QByteArray Value(int pElement, int pPart = 0) const;
    TFinTSSegment& Add(const QByteArray& pValue);
    TFinTSSegment& AddGroup(const QList<QByteArray>& pParts);
    TFinTSSegment& AddBinary(const QByteArray& pValue);
};

namespace FinTS
{
// Raises the banking layer's error for text that is not a FinTS message, with the position.
QList<TFinTSSegment> Parse(const QByteArray& pMessage);
QByteArray Serialize(const TFinTSSegment& pSegment);
QByteArray Serialize(const QList<TFinTSSegment>& pSegments);
QByteArray Escape(const QByteArray& pText);
// The first segment of that name, or nullptr.
const TFinTSSegment* Find(const QList<TFinTSSegment>& pSegments, const QByteArray& pName);
} // namespace FinTS
