#pragma once

#include <QString>

// The character rules of SEPA files. Every text the writer puts into a document passes through
// here, so that nothing outside the SEPA character set and nothing longer than the schema allows
// ever reaches a file. Free text (names, remittance) is cleaned: umlauts and sharp s are spelt
// out, "&" becomes "+", signs are written with signs of the set ("§" as "Par."), letters with a usual Latin spelling get it (Æ AE, ø o, Ł L), letters with
// other accents lose them, any white space becomes a blank and every other character is dropped
// without leaving a double blank. Identifiers are never cleaned, only checked: a changed mandate
// reference or end-to-end id names another payment.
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
    // True when pText may stand as an identifier of kind pKind (tkIdentifier or tkNoBlank) as it
    // is: at most pMaxLength characters, all of them allowed. An empty text fits.
    static bool FitsIdentifier(const QString& pText, TKind pKind, int pMaxLength);
    // Why pText does not fit, naming it as pWhat ("mandate id").
    static QString IdentifierError(const QString& pWhat, const QString& pText, TKind pKind,
                                   int pMaxLength);
    // How a sign outside the SEPA character set is written with signs of the set so that the
    // text keeps its sense ("§" as "Par.", "€" as "EUR", "[" as "("); null when it has none.
    static const char* SignSpelling(QChar pChar);
    // Every sign SignSpelling spells, for edits that offer the same spellings as typed.
    static QString SpeltSigns();
    // True when SignSpelling has a spelling for pChar.
    static bool IsSignSpelt(char16_t pChar);
    // True when every character of pText belongs to the SEPA character set.
    static bool IsSepaText(QStringView pText);
    // True when cleaning pText for pKind leaves more than blanks: a name of Cyrillic or Chinese
    // letters alone would be written as an empty element, which every bank refuses.
    static bool HasContent(const QString& pText, TKind pKind = tkText);
};
