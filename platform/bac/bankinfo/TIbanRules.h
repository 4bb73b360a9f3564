#pragma once

#include <QString>
#include <QStringView>

// Our IBAN check and the German IBAN made from bank code and account number. An IBAN is valid
// when its country is in the IBAN registry table, it has that country's length and BBAN
// structure (digits, letters, alphanumerics per position), check digits 02 to 98, its mod-97
// remainder is 1, and, where we check them, its national check digits are right (Spain).
// Only the electronic form counts: no separators, the country code in upper case, and lower-case
// letters only where the registry allows them (alphanumeric BBAN positions).
class TIbanRules
{
public:
    static bool IsValid(QStringView pIBAN);
    // Length of the IBANs of a country (two upper-case letters); 0 for a country without IBAN.
    static int Length(QStringView pCountryCode);
    // The two check digits for a country and its BBAN (digits and Latin letters), without
    // checking the BBAN's structure.
    static QString CheckDigits(QStringView pCountryCode, QStringView pBBAN);
    // DE + check digits + 8-digit bank code + account number padded to 10 digits; empty when the
    // bank code is not 8 digits or the account number not 1 to 10 digits.
    static QString GenerateGermanIBAN(QStringView pBLZ, QStringView pAccountNo);
    // The bank code of a German IBAN or the bank code itself, blanks ignored; empty for any other
    // text.
    static QString BankCodeOfIBANOrBLZ(const QString& pIBAN_BLZ);
    // Number of countries in the registry table.
    static int CountryCount();
};
