#pragma once

#include <QString>

// The account data of a bank card's magnetic stripe, read from the text a stripe reader typed:
// the three tracks, split by their track characters or, in a text of digits only, by position.
// Positions of the fields in track 3 differ by one when the track still holds its separators.
class TECCardInfo
{
public:
    explicit TECCardInfo(const QString& pCardData);

    QString RawCardData() const { return fCardData; }
    QString Track1() const { return fTrack1; }
    QString Track2() const { return fTrack2; }
    QString Track3() const { return fTrack3; }
    bool OnlyNumeric() const { return fOnlyNumeric; }

    QString BankNo() const;
    QString AccountNo() const;
    QString NumericCountryCode() const;
    QString CountryCode() const;
    bool IsECCard() const;
    QString Pan() const;
    QString PanInstitute() const;
    QString PanAccountNo() const;
    // The check digit at the end of track 3's account data against the Luhn digit of
    // "59" + bank code + "0" + account number.
    bool ValidateBankAndAccountNo() const;
    QString ToString() const;

    // The Luhn check digit (ISO/IEC 7812) of a text of decimal digits.
    static int CalcCheckDigit(const QString& pCardData);

private:
    void SplitByTrackCharacters();
    void SplitByPosition();
    // pFrom counts from 1, as the card's field positions do.
    static QString Field(const QString& pTrack, int pFrom, int pCount);

    QString fCardData;
    QString fTrack1;
    QString fTrack2;
    QString fTrack3;
    bool fOnlyNumeric = false;
};
