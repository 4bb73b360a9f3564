/*
 * Splits the text a stripe reader typed into three tracks and reads bank code, account number,
 * country and card number from fixed positions in them. The constructor first cuts each track out
 * between its own start character and the next end character. Only when all three come out empty
 * does it cut a digit-only text at the "672" and "0159"/"0059" markers, setting fOnlyNumeric,
 * which selects the earlier track 3 positions in the getters. Fields are taken by 1-based
 * position, and the card-number getters answer only for data that IsECCard accepts.
 */
#include "app/cards/TECCardInfo.h"

namespace
{
// Indexed by track: entry 0 starts track 1, entry 1 track 2, entry 2 track 3; all three share the
// one end character.
constexpr QChar cTrackStart[] = {u'%', u'\u00f6', u'`'};
constexpr QChar cTrackEnd = u'_';

// Keeps only 0 to 9 and drops separators, so "67-2x" becomes "672".
QString DigitsOnly(const QString& pText)
{
    QString result;
    for (QChar c : pText)
        if (c >= u'0' && c <= u'9')
            result += c;
    return result;
}

// The first position (from 0) from pFrom on where one of the patterns begins, looking at every
// position but the last; -1 when none does.
qsizetype FindBefore(const QString& pText, qsizetype pFrom, const QStringList& pPatterns)
{
    for (qsizetype at = pFrom; at < pText.size() - 1; ++at)
        for (const QString& pattern : pPatterns)
            if (QStringView(pText).mid(at).startsWith(pattern))
                return at;
    return -1;
}
} // namespace

TECCardInfo::TECCardInfo(const QString& pCardData) : fCardData(pCardData)
{
    SplitByTrackCharacters();
    if (fTrack1.isEmpty() && fTrack2.isEmpty() && fTrack3.isEmpty())
        SplitByPosition();
}

void TECCardInfo::SplitByTrackCharacters()
{
    QString* tracks[] = {&fTrack1, &fTrack2, &fTrack3};
    for (int n = 0; n < 3; ++n)
    {
        // Each track is searched from the start of the text on its own; a track whose start or end
        // character is missing stays empty.
        const qsizetype start = fCardData.indexOf(cTrackStart[n]);
        if (start < 0)
            continue;
        const qsizetype end = fCardData.indexOf(cTrackEnd, start + 1);
        if (end < 0)
            continue;
        *tracks[n] = fCardData.mid(start + 1, end - start - 1);
    }
}

void TECCardInfo::SplitByPosition()
{
    // With no "672", start is -1, so the track 3 search begins at position 0 and tracks 1 and 2
    // stay empty.
    const qsizetype start = FindBefore(fCardData, 0, {QStringLiteral("672")});
    qsizetype track3 =
        FindBefore(fCardData, start + 1, {QStringLiteral("0159"), QStringLiteral("0059")});
    // Without a track 3 marker, track 3 begins at the end of the text and comes out empty.
    if (track3 < 0)
        track3 = fCardData.size();
    if (start >= 0)
    {
        fTrack1 = fCardData.left(start);
        if (track3 > start + 1)
            fTrack2 = DigitsOnly(fCardData.mid(start, track3 - start));
    }
    // The text's last character is left out of track 3.
    fTrack3 = DigitsOnly(fCardData.mid(track3, fCardData.size() - track3 - 1));
    fOnlyNumeric = true;
}

QString TECCardInfo::Field(const QString& pTrack, int pFrom, int pCount)
{
    return pTrack.mid(pFrom - 1, pCount);
}

QString TECCardInfo::BankNo() const
{
    return Field(fTrack3, 5, 8);
}

QString TECCardInfo::AccountNo() const
{
    return Field(fTrack3, fOnlyNumeric ? 13 : 14, 10);
}

QString TECCardInfo::NumericCountryCode() const
{
    return Field(fTrack3, fOnlyNumeric ? 24 : 26, 3);
}

QString TECCardInfo::CountryCode() const
{
    // Only the numeric code "280" gives a letter code; any other, or none, gives an empty text.
    return NumericCountryCode() == QStringLiteral("280") ? QStringLiteral("DE") : QString();
}

bool TECCardInfo::IsECCard() const
{
    return (fTrack3.startsWith(QStringLiteral("0159")) ||
            fTrack3.startsWith(QStringLiteral("0059"))) &&
           (fTrack2.startsWith(QStringLiteral("672")) || fTrack2.isEmpty());
}

QString TECCardInfo::Pan() const
{
    return IsECCard() ? Field(fTrack2, 1, 19) : QString();
}

QString TECCardInfo::PanInstitute() const
{
    return IsECCard() ? Field(fTrack2, 4, 5) : QString();
}

QString TECCardInfo::PanAccountNo() const
{
    return IsECCard() ? Field(fTrack2, 9, 10) : QString();
}

bool TECCardInfo::ValidateBankAndAccountNo() const
{
    if (!IsECCard())
        return false;
    const QString digit = Field(fTrack3, fOnlyNumeric ? 23 : 24, 1);
    // A stored digit that is missing or no digit becomes -1, which no check digit (0 to 9) equals,
    // so the check fails.
    const int stored = digit.size() == 1 && digit[0].isDigit() ? digit[0].digitValue() : -1;
    return stored ==
           CalcCheckDigit(QStringLiteral("59") + BankNo() + QStringLiteral("0") + AccountNo());
}

QString TECCardInfo::ToString() const
{
    const QString lineEnd = QStringLiteral("\r\n");
    return QStringLiteral("EC-Card: ") +
           (IsECCard() ? QStringLiteral("True") : QStringLiteral("False")) + lineEnd +
           QStringLiteral("AccountNo: ") + AccountNo() + lineEnd + QStringLiteral("BankNo: ") +
           BankNo() + lineEnd + QStringLiteral("Pan: ") + Pan() + lineEnd +
           QStringLiteral("PanInstitut: ") + PanInstitute() + lineEnd +
           QStringLiteral("PanAccountNo: ") + PanAccountNo() + lineEnd +
           QStringLiteral("Track 1: ") + fTrack1 + lineEnd + QStringLiteral("Track 2: ") + fTrack2 +
           lineEnd + QStringLiteral("Track 3: ") + fTrack3 + lineEnd;
}

int TECCardInfo::CalcCheckDigit(const QString& pCardData)
{
    int sum = 0;
    // Doubling starts at the rightmost digit because the check digit is not yet appended; a
    // character that is no digit counts as 0.
    bool doubled = true;
    for (qsizetype i = pCardData.size() - 1; i >= 0; --i, doubled = !doubled)
    {
        int value = pCardData[i].digitValue();
        if (value < 0)
            value = 0;
        if (doubled)
        {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
    }
    // For "12": 2 doubled is 4, plus 1 gives 5, so the digit is 5; a sum of 10 gives (10 - 0) % 10
    // = 0.
    return (10 - sum % 10) % 10;
}
