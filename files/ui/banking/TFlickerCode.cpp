#include "files/ui/banking/TFlickerCode.h"

#include <cctype>

namespace
{
enum class THhdVersion
{
    Hhd13,
    Hhd14,
};

// The challenge counts lengths in characters; bit 6 of a length marks a text element, and in
// version 1.4 bit 7 of the start code's length announces control bytes.
constexpr int LengthMask = 0x3F;
constexpr int AsciiFlag = 0x40;
constexpr int ControlByteFlag = 0x80;
// In the flicker stream version 1.3 marks a text element in the high half-byte and has only
// the low one for the length.
constexpr int Hhd13AsciiFlag = 0x10;
constexpr int Hhd13MaxAsciiLength = 0x0F;
constexpr int MaxControlBytes = 9;
constexpr int MaxDataElements = 3;

struct TElement
{
    QByteArray Data;
    bool Ascii = false;
};

struct TChallenge
{
    QList<int> ControlBytes;
    TElement StartCode;
    QList<TElement> DataElements;
};

bool IsDigits(const QByteArray& pText)
{
    for (const char c : pText)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool ReadNumber(const QByteArray& pText, qsizetype& pPos, int pWidth, int pBase, int& pValue)
{
    if (pPos + pWidth > pText.size())
        return false;
    const QByteArray digits = pText.mid(pPos, pWidth);
    // toInt accepts signs and blanks, which a length field never holds.
    for (const char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            (pBase == 10 && !std::isdigit(static_cast<unsigned char>(c))))
            return false;
    bool ok = false;
    pValue = digits.toInt(&ok, pBase);
    pPos += pWidth;
    return ok;
}

bool ReadElement(const QByteArray& pText, qsizetype& pPos, int pLength, TElement& pElement)
{
    const int length = pLength & LengthMask;
    if (pPos + length > pText.size())
        return false;
    pElement.Data = pText.mid(pPos, length);
    pPos += length;
    // A text element may also be announced by the length alone; anything but digits cannot be
    // packed as BCD in any case.
    pElement.Ascii = (pLength & AsciiFlag) != 0 || !IsDigits(pElement.Data);
    return true;
}

// Control bytes in hex up to the first without the flag that announces another; none may reach
// pEnd.
bool ReadControlBytes(const QByteArray& pText, qsizetype& pPos, qsizetype pEnd,
                      QList<int>& pControlBytes)
{
    int controlByte = 0;
    do
    {
        if (pControlBytes.size() == MaxControlBytes || pPos + 2 > pEnd ||
            !ReadNumber(pText, pPos, 2, 16, controlByte))
            return false;
        pControlBytes.append(controlByte);
    } while ((controlByte & ControlByteFlag) != 0);
    return true;
}

// Reads the challenge as the given version; none unless its length field matches the rest
// exactly and every element fits, so that a 1.3 code is never half read as 1.4.
std::optional<TChallenge> Parse(const QByteArray& pText, THhdVersion pVersion)
{
    qsizetype pos = 0;
    int lc = 0;
    if (!ReadNumber(pText, pos, pVersion == THhdVersion::Hhd14 ? 3 : 2, 10, lc))
        return std::nullopt;
    if (pText.size() - pos != lc)
        return std::nullopt;
    int ls = 0;
    if (!ReadNumber(pText, pos, 2, 16, ls))
        return std::nullopt;
    TChallenge challenge;
    if (pVersion == THhdVersion::Hhd14 && (ls & ControlByteFlag) != 0 &&
        !ReadControlBytes(pText, pos, pText.size(), challenge.ControlBytes))
        return std::nullopt;
    if (!ReadElement(pText, pos, ls, challenge.StartCode) || challenge.StartCode.Data.isEmpty())
        return std::nullopt;
    while (pos < pText.size())
    {
        int lde = 0;
        TElement element;
        if (challenge.DataElements.size() == MaxDataElements ||
            !ReadNumber(pText, pos, 2, 10, lde) || !ReadElement(pText, pos, lde, element))
            return std::nullopt;
        challenge.DataElements.append(element);
    }
    return challenge;
}

QByteArray Hex(int pValue, int pDigits)
{
    return QByteArray::number(pValue, 16).toUpper().rightJustified(pDigits, '0');
}

// Text goes byte by byte, digits two to a byte with F filling an odd count.
QByteArray EncodedData(const TElement& pElement)
{
    if (pElement.Ascii)
        return pElement.Data.toHex().toUpper();
    return pElement.Data.size() % 2 == 0 ? pElement.Data : pElement.Data + 'F';
}

std::optional<int> LengthByte(const TElement& pElement, qsizetype pBytes, THhdVersion pVersion)
{
    if (pBytes > LengthMask)
        return std::nullopt;
    if (!pElement.Ascii)
        return int(pBytes);
    if (pVersion == THhdVersion::Hhd14)
        return AsciiFlag | int(pBytes);
    if (pBytes > Hhd13MaxAsciiLength)
        return std::nullopt;
    return Hhd13AsciiFlag | int(pBytes);
}

int HalfByte(char pHex)
{
    return QByteArray(1, pHex).toInt(nullptr, 16);
}

// Per byte: the high half-byte counts once, the low one doubled with its digits summed.
int LuhnDigit(const QByteArray& pHex)
{
    int sum = 0;
    for (qsizetype i = 0; i + 1 < pHex.size(); i += 2)
    {
        const int doubled = 2 * HalfByte(pHex.at(i + 1));
        sum += HalfByte(pHex.at(i)) + doubled / 10 + doubled % 10;
    }
    return (10 - sum % 10) % 10;
}

int XorDigit(const QByteArray& pHex)
{
    int result = 0;
    for (const char c : pHex)
        result ^= HalfByte(c);
    return result;
}

std::optional<QByteArray> Render(const TChallenge& pChallenge, THhdVersion pVersion)
{
    QByteArray body;
    QByteArray checked;
    QByteArray controlBytes;
    for (const int controlByte : pChallenge.ControlBytes)
        controlBytes += Hex(controlByte, 2);
    const QByteArray startCode = EncodedData(pChallenge.StartCode);
    std::optional<int> ls = LengthByte(pChallenge.StartCode, startCode.size() / 2, pVersion);
    if (!ls)
        return std::nullopt;
    if (!pChallenge.ControlBytes.isEmpty())
        *ls |= ControlByteFlag;
    body = Hex(*ls, 2) + controlBytes + startCode;
    checked = controlBytes + startCode;
    for (const TElement& element : pChallenge.DataElements)
    {
        const QByteArray data = EncodedData(element);
        const std::optional<int> lde = LengthByte(element, data.size() / 2, pVersion);
        if (!lde)
            return std::nullopt;
        body += Hex(*lde, 2) + data;
        checked += data;
    }
    // The length counts the bytes after itself, the byte of the two check digits included.
    const qsizetype lc = body.size() / 2 + 1;
    if (lc > 0xFF)
        return std::nullopt;
    const QByteArray payload = Hex(int(lc), 2) + body;
    return payload + Hex(LuhnDigit(checked), 1) + Hex(XorDigit(payload), 1);
}

// An element of the generator's stream back as the challenge held it: text from its bytes,
// digits from their BCD packing without the filling F.
bool DecodeElement(const QByteArray& pHex, qsizetype& pPos, qsizetype pEnd, int pLength,
                   THhdVersion pVersion, TElement& pElement)
{
    const int asciiFlag = pVersion == THhdVersion::Hhd14 ? AsciiFlag : Hhd13AsciiFlag;
    pElement.Ascii = (pLength & asciiFlag) != 0;
    const int bytes = pElement.Ascii && pVersion == THhdVersion::Hhd13
                          ? pLength & Hhd13MaxAsciiLength
                          : pLength & LengthMask;
    if (pPos + 2 * bytes > pEnd)
        return false;
    QByteArray data = pHex.mid(pPos, 2 * bytes);
    pPos += 2 * bytes;
    if (pElement.Ascii)
    {
        pElement.Data = QByteArray::fromHex(data);
        return true;
    }
    if (data.endsWith('F'))
        data.chop(1);
    pElement.Data = data;
    return IsDigits(data);
}

// The generator's stream as hex text, read back into its challenge. Whether the stream is
// right is only known once it is rendered again: length byte and check digits included.
std::optional<TChallenge> Decode(const QByteArray& pHex, THhdVersion pVersion)
{
    if (pHex.size() % 2 != 0)
        return std::nullopt;
    qsizetype pos = 0;
    int lc = 0;
    if (!ReadNumber(pHex, pos, 2, 16, lc) || pHex.size() != 2 + 2 * qsizetype(lc))
        return std::nullopt;
    // The last byte holds the two check digits.
    const qsizetype end = pHex.size() - 2;
    int ls = 0;
    if (!ReadNumber(pHex, pos, 2, 16, ls))
        return std::nullopt;
    TChallenge challenge;
    if (pVersion == THhdVersion::Hhd14 && (ls & ControlByteFlag) != 0 &&
        !ReadControlBytes(pHex, pos, end, challenge.ControlBytes))
        return std::nullopt;
    if (!DecodeElement(pHex, pos, end, ls, pVersion, challenge.StartCode) ||
        challenge.StartCode.Data.isEmpty())
        return std::nullopt;
    while (pos < end)
    {
        int lde = 0;
        TElement element;
        if (challenge.DataElements.size() == MaxDataElements || !ReadNumber(pHex, pos, 2, 16, lde) ||
            !DecodeElement(pHex, pos, end, lde, pVersion, element))
            return std::nullopt;
        challenge.DataElements.append(element);
    }
    return challenge;
}

// The challenge proper: inside a free text it follows "CHLGUC" and four digits of its length.
QByteArray ChallengePart(const QByteArray& pText)
{
    const qsizetype start = pText.indexOf("CHLGUC");
    if (start < 0)
        return pText.trimmed();
    QByteArray rest = pText.mid(start + 6).trimmed();
    const qsizetype end = rest.indexOf("CHLGTEXT");
    if (end >= 0)
        rest.truncate(end);
    int length = 0;
    qsizetype pos = 0;
    if (!ReadNumber(rest, pos, 4, 10, length) || length > rest.size() - pos)
        return QByteArray();
    return rest.mid(pos, length);
}
} // namespace

std::optional<TFlickerCode> TFlickerCode::FromChallenge(const QByteArray& pChallenge)
{
    const QByteArray text = ChallengePart(pChallenge);
    for (const THhdVersion version : {THhdVersion::Hhd14, THhdVersion::Hhd13})
    {
        const std::optional<TChallenge> challenge = Parse(text, version);
        if (!challenge)
            continue;
        std::optional<QByteArray> code = Render(*challenge, version);
        if (!code)
            return std::nullopt;
        return TFlickerCode(std::move(*code));
    }
    // Some banking libraries hand on the stream they made of the challenge instead of the
    // challenge; it is taken only when rendering what it holds gives back every byte of it,
    // so a code with a wrong length or check digit never reaches the generator.
    const QByteArray upper = text.toUpper();
    for (const THhdVersion version : {THhdVersion::Hhd14, THhdVersion::Hhd13})
    {
        const std::optional<TChallenge> challenge = Decode(upper, version);
        if (challenge && Render(*challenge, version) == upper)
            return TFlickerCode(upper);
    }
    return std::nullopt;
}

QList<quint8> TFlickerCode::Frames() const
{
    // The sync pattern "0FFF" goes first; within each byte the low half-byte is shown first.
    const QByteArray stream = QByteArrayLiteral("0FFF") + fCode;
    QList<quint8> frames;
    frames.reserve(stream.size() * 2);
    for (qsizetype i = 0; i + 1 < stream.size(); i += 2)
    {
        for (const char half : {stream.at(i + 1), stream.at(i)})
        {
            const auto bits = quint8(HalfByte(half) << 1);
            frames.append(bits | 1);
            frames.append(bits);
        }
    }
    return frames;
}
