#pragma once

#include <QString>

// Brings a text into the Latin letters the bank formats allow before anything outside their
// character sets is dropped, so that "Şahin" reaches the bank as "Sahin" and not as "ahin".
class TLatinText
{
public:
    // German letters spelt out ("ä" as "ae", "ß" as "ss"), "&" as "+", "*", "$" and "%" as ".".
    // A spelt-out capital is written in capitals inside an upper-case word ("MÜLLER" gives
    // "MUELLER", "Müller" "Mueller"). Every other letter with a Latin base letter becomes that
    // letter ("é" "e", "ł" "l", "ø" "o"; "æ" and "œ" are spelt out as "ae" and "oe"). Letters
    // without a Latin base stay for the caller to drop.
    static QString Transliterate(const QString& pText);
    // Transliterate for free text (names, purposes): the signs outside the SEPA set are also
    // written as the SEPA writer spells them ("§" as "Par.", "#" as "Nr.", "<" as "("). Never for
    // an identifier: a changed mandate reference names another mandate.
    static QString TransliterateText(const QString& pText);
    // For the DTA set, which holds Ä, Ö, Ü and ß: only the other letters are brought to their
    // Latin base, in the text's own case.
    static QString ForDTA(const QString& pText);
    // How TransliterateText writes the character at pIndex of pText, the word around it deciding
    // between capitals and mixed case; a null string when Transliterate keeps it as it is. Lets an
    // edit bring only the characters it refuses into the same spelling as an import.
    static QString Spelling(const QString& pText, qsizetype pIndex);
};
