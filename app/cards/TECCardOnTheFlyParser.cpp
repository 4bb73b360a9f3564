/*
 * Buffers typed characters and, once the buffer ends with a carriage return, tests it against two
 * patterns of card track data. A character only starts a buffer when it can begin card data; once
 * the buffer holds anything, every character is kept. After a match the buffer stays filled until
 * ResetBuffer, so GetEcCardInfo can be asked again.
 */
#include "app/cards/TECCardOnTheFlyParser.h"

#include "app/cards/TECCardInfo.h"

#include <QRegularExpression>

namespace
{
// The fewest characters a buffer needs before it is evaluated.
constexpr qsizetype cMinimumCardData = 20;
constexpr QChar cCarriageReturn = u'\r';

bool CanBeginCardData(QChar pCharacter)
{
    // "672" begins track 2's account data, "0159"/"0059" track 3's; "ö" and "`" are the track
    // characters of tracks 2 and 3.
    return pCharacter == u'6' || pCharacter == u'\u00f6' || pCharacter == u'0' ||
           pCharacter == u'`';
}
} // namespace

bool TECCardOnTheFlyParser::AppendBuffer(QChar pCharacter)
{
    if (!IsReading() && !CanBeginCardData(pCharacter))
        return false;
    fTempData += pCharacter;
    return true;
}

bool TECCardOnTheFlyParser::AppendBuffer(const QString& pCharacters)
{
    for (QChar c : pCharacters)
    {
        // A refused character is skipped and reading goes on with the next one.
        AppendBuffer(c);
        if (IsEcData())
            return true;
    }
    return false;
}

bool TECCardOnTheFlyParser::IsEcData()
{
    if (fTempData.size() < cMinimumCardData || !fTempData.endsWith(cCarriageReturn))
        return false;
    static const QRegularExpression track2And3(
        QStringLiteral("(.)?(\\d){19}(.)?(\\d){17}(..)?(0[01]59)(\\d){8}(.)(\\d){11}(.)(\\d){49}"
                       "(..)(\\d)(.)(\\d){10,25}(.)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression track3(
        QStringLiteral("(0[01]59)(\\d){8}(.)?(\\d){11}(.)?(\\d){49}(..)(\\d)(.)(\\d){10,25}(.)?"),
        QRegularExpression::CaseInsensitiveOption);
    // The patterns are not anchored, so card data anywhere in the buffer matches; each separator
    // is any one character.
    if (track2And3.match(fTempData).hasMatch() || track3.match(fTempData).hasMatch())
        return true;
    fTempData.clear();
    return false;
}

std::unique_ptr<TECCardInfo> TECCardOnTheFlyParser::GetEcCardInfo()
{
    if (!IsEcData())
        return nullptr;
    return std::make_unique<TECCardInfo>(fTempData);
}
