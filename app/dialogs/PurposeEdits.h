#pragma once

#include <QString>

class TQUOREdit;

// The characters a purpose line, a customer or invoice number and a booking account may hold.
const QString& PurposeCharacters();
// The characters a name or purpose line of a SEPA account may hold as typed: the SEPA set, and
// the German letters and signs that are spelt out when the payment is written.
const QString& SEPANameCharacters();
// Lets the edit take only the characters of a SEPA account's purposes (pSEPA) or those of the old
// bank format, and turns what is typed into upper case, as the old format's purpose lines need.
void MakePurposeEdit(TQUOREdit& pEdit, bool pSEPA);

// Typing on at the end of a full purpose line of pLineLength characters: what begins the next
// line, which holds pNextSize characters. The word being typed at the end of the line goes along
// (pLine loses it and the blank before it), so that no word is torn across two lines: lines are
// joined with a blank, and a torn word would reach the bank as two. A word as long as the line,
// a blank, or typing inside the line moves only pTyped. Empty when the next line has no room.
QString RunOnIntoNextLine(QString& pLine, int pCaret, QChar pTyped, qsizetype pNextSize,
                          int pLineLength);
