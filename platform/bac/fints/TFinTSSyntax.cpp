/*
 * Parses a FinTS message into segments and writes segments back as text. Parse runs one cursor
 * over the bytes. Segments loops over segments, Segment reads data elements up to the apostrophe,
 * Group joins colon-separated parts, and Element reads either one escaped value or a
 * length-prefixed binary run. Any input that cannot be read raises the banking layer's error with
 * a one-based character position. Serialize writes the header, drops empty trailing parts and
 * elements, escapes text and puts a length before binary data.
 */
#include "platform/bac/fints/TFinTSSyntax.h"

#include "platform/bac/BACError.h"

#include <QString>

namespace
{
// Marked noreturn, so each caller stops at the call. The position is the zero-based index plus
// one, so index 0 is shown as character 1.
[[noreturn]] void Malformed(const char* pWhat, qsizetype pPosition)
{
    RaiseBACError(QStringLiteral("Die FinTS-Nachricht ist fehlerhaft: %1 (Zeichen %2).")
                      .arg(QString::fromLatin1(pWhat))
                      .arg(pPosition + 1));
}

// These are the characters that end a plain value: segment end, element separator and group
// separator. '?' and '@' are not among them, so Escape tests for those two on its own.
bool IsDelimiter(char pChar)
{
    return pChar == '\'' || pChar == '+' || pChar == ':';
}

// Holds a reference to the caller's text and one cursor, fPos, which every method moves forward.
// It must not outlive the text it was built from.
class TParser
{
public:
    explicit TParser(const QByteArray& pText) : fText(pText) {}

    // Each Segment call consumes its closing apostrophe, so the loop goes on at the next segment
    // or at a line break.
    QList<TFinTSSegment> Segments()
    {
        QList<TFinTSSegment> segments;
        while (fPos < fText.size())
        {
            // Line breaks between segments are tolerated, as some servers send them.
            if (fText.at(fPos) == '\r' || fText.at(fPos) == '\n')
            {
                ++fPos;
                continue;
            }
            segments << Segment();
        }
        return segments;
    }

private:
    // Collects '+'-separated groups up to an apostrophe, then reads the first group as
    // name:number:version[:reference]. Text that stops before an apostrophe is refused: in
    // "HNHBK:1:3+x" the text runs out after x.
    TFinTSSegment Segment()
    {
        const qsizetype start = fPos;
        QList<TFinTSGroup> elements;
        for (;;)
        {
            elements << Group();
            if (fPos >= fText.size())
                Malformed("Segmentende fehlt", start);
            // Group consumes colons itself and stops only at '+' or the apostrophe, so any other
            // delimiter here starts the next element.
            const char delimiter = fText.at(fPos++);
            if (delimiter == '\'')
                break;
        }
        // The list is never empty here, because the loop adds a group before it can leave.
        const TFinTSGroup& header = elements.first();
        bool numberOk = false;
        bool versionOk = false;
        TFinTSSegment segment;
        segment.fName = header.value(0).fValue;
        segment.fNumber = header.value(1).fValue.toInt(&numberOk);
        segment.fVersion = header.value(2).fValue.toInt(&versionOk);
        // A missing or unreadable reference becomes 0 through toInt rather than being refused;
        // only name, number and version must be numbers.
        segment.fReference = header.value(3).fValue.toInt();
        if (segment.fName.isEmpty() || !numberOk || !versionOk)
            Malformed("Segmentkopf ungültig", start);
        elements.removeFirst();
        segment.fElements = elements;
        return segment;
    }

    // Always yields at least one element, possibly empty, so "++" gives an empty element between
    // the two separators.
    TFinTSGroup Group()
    {
        TFinTSGroup group;
        for (;;)
        {
            group << Element();
            if (fPos < fText.size() && fText.at(fPos) == ':')
            {
                ++fPos;
                continue;
            }
            return group;
        }
    }

    TFinTSElement Element()
    {
        TFinTSElement element;
        // For binary data such as "@5@hello", the digits between the two '@' give the length, and
        // that many bytes are taken raw, delimiters included. The next character must then be a
        // delimiter or the end, so a wrong length is caught whether it is too short or too long.
        if (fPos < fText.size() && fText.at(fPos) == '@')
        {
            const qsizetype start = fPos;
            const qsizetype end = fText.indexOf('@', fPos + 1);
            bool ok = false;
            const qsizetype length =
                end < 0 ? -1 : fText.mid(fPos + 1, end - fPos - 1).toLongLong(&ok);
            // A missing second '@' leaves ok false, so it gets the same error as a negative or
            // non-numeric length.
            if (!ok || length < 0)
                Malformed("Längenangabe binärer Daten ungültig", start);
            // This refuses a length that runs past the text, for example "@10@abc" with only three
            // bytes left.
            if (end + 1 + length > fText.size())
                Malformed("binäre Daten kürzer als angegeben", start);
            element.fValue = fText.mid(end + 1, length);
            element.fBinary = true;
            fPos = end + 1 + length;
            if (fPos < fText.size() && !IsDelimiter(fText.at(fPos)))
                Malformed("binäre Daten länger als angegeben", start);
            return element;
        }
        // In a plain value, '?' releases the next character, so "a?+b" reads as "a+b". A '?' as
        // the last byte has nothing to release and is refused.
        while (fPos < fText.size() && !IsDelimiter(fText.at(fPos)))
        {
            char c = fText.at(fPos++);
            if (c == '?')
            {
                if (fPos >= fText.size())
                    Malformed("Freigabezeichen am Ende", fPos - 1);
                c = fText.at(fPos++);
            }
            element.fValue += c;
        }
        return element;
    }

    const QByteArray& fText;
    qsizetype fPos = 0;
};
} // namespace

// QList::value gives a default element for a part beyond the group, so an absent part and an empty
// one look alike.
QByteArray TFinTSSegment::Value(int pElement, int pPart) const
{
    if (pElement < 0 || pElement >= fElements.size())
        return {};
    return fElements.at(pElement).value(pPart).fValue;
}

// Each builder returns the segment itself, so calls chain. A plain value becomes a group of one
// part.
TFinTSSegment& TFinTSSegment::Add(const QByteArray& pValue)
{
    fElements << TFinTSGroup{TFinTSElement{pValue, false}};
    return *this;
}

TFinTSSegment& TFinTSSegment::AddGroup(const QList<QByteArray>& pParts)
{
    TFinTSGroup group;
    for (const QByteArray& part : pParts)
        group << TFinTSElement{part, false};
    fElements << group;
    return *this;
}

// The binary flag makes Serialize write a length prefix instead of escaping. It also keeps an
// empty binary value from being dropped as a trailing empty element.
TFinTSSegment& TFinTSSegment::AddBinary(const QByteArray& pValue)
{
    fElements << TFinTSGroup{TFinTSElement{pValue, true}};
    return *this;
}

QList<TFinTSSegment> FinTS::Parse(const QByteArray& pMessage)
{
    return TParser(pMessage).Segments();
}

// Puts '?' before each delimiter, '?' and '@': "a+b@c" becomes "a?+b?@c". Escaping '@' keeps a
// text value that starts with '@' from being read back as binary.
QByteArray FinTS::Escape(const QByteArray& pText)
{
    QByteArray result;
    result.reserve(pText.size());
    for (const char c : pText)
    {
        if (IsDelimiter(c) || c == '?' || c == '@')
            result += '?';
        result += c;
    }
    return result;
}

// The reference is written only when positive: number 3, version 6 and reference 0 give
// "HKTAN:3:6". After Add("4").Add("") the result is "HKTAN:3:6+4'", because the empty last element
// is dropped.
QByteArray FinTS::Serialize(const TFinTSSegment& pSegment)
{
    QByteArray text = pSegment.fName + ':' + QByteArray::number(pSegment.fNumber) + ':' +
                      QByteArray::number(pSegment.fVersion);
    if (pSegment.fReference > 0)
        text += ':' + QByteArray::number(pSegment.fReference);
    // Empty trailing elements and parts are left out, as the syntax allows.
    const auto isEmpty = [](const TFinTSElement& pElement) {
        return !pElement.fBinary && pElement.fValue.isEmpty();
    };
    QList<TFinTSGroup> elements = pSegment.fElements;
    for (TFinTSGroup& group : elements)
        while (!group.isEmpty() && isEmpty(group.last()))
            group.removeLast();
    // Groups that lost all their parts are dropped only at the end. An empty group in the middle
    // still writes a bare '+' so the element positions keep their place.
    while (!elements.isEmpty() && elements.last().isEmpty())
        elements.removeLast();
    for (const TFinTSGroup& group : elements)
    {
        text += '+';
        for (qsizetype i = 0; i < group.size(); ++i)
        {
            if (i > 0)
                text += ':';
            const TFinTSElement& element = group.at(i);
            // The length counts the bytes of fValue, and Element reads exactly that many bytes
            // back.
            text += element.fBinary
                        ? '@' + QByteArray::number(element.fValue.size()) + '@' + element.fValue
                        : Escape(element.fValue);
        }
    }
    return text + '\'';
}

QByteArray FinTS::Serialize(const QList<TFinTSSegment>& pSegments)
{
    QByteArray text;
    // No separator is needed between segments, because each one already ends with its apostrophe.
    for (const TFinTSSegment& segment : pSegments)
        text += Serialize(segment);
    return text;
}

// The pointer points into pSegments, so it is valid only while that list lives unchanged.
const TFinTSSegment* FinTS::Find(const QList<TFinTSSegment>& pSegments, const QByteArray& pName)
{
    for (const TFinTSSegment& segment : pSegments)
        if (segment.fName == pName)
            return &segment;
    return nullptr;
}
