#pragma once

#include <QString>

// The character rules of SEPA files. Every text the writer puts into a document passes through
// here, so that nothing outside the SEPA character set and nothing longer than the schema allows
// ever reaches a file: umlauts and sharp s are spelt out, "&" becomes "+", letters with other
// accents lose them, any white space becomes a blank and every other character is dropped.
class TSepaText
{
public:
    enum TKind : quint8
    {
        tkText,       // names and remittance text: the SEPA character set
        tkIdentifier, // references and ids: the same set
        tkNoBlank,    // mandate and creditor ids of versions that refuse blanks in them
        tkCode        // IBAN, BIC: blanks removed, upper case, letters and digits only
    };

    // The text cleaned for kind pKind and cut to pMaxLength characters (0: no limit). Cleaning
    // an already clean text returns it unchanged, so a document read back writes the same.
    static QString Clean(const QString& pText, TKind pKind, int pMaxLength = 0);
    // True when every character of pText belongs to the SEPA character set.
    static bool IsSepaText(QStringView pText);
};
