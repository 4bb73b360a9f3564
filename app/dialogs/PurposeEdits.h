#pragma once

class QString;
class TQUOREdit;

// The characters a purpose line, a customer or invoice number and a booking account may hold.
const QString& PurposeCharacters();
// Lets the edit take only those characters and turns what is typed into upper case, as the
// purpose lines of the old bank format need.
void MakePurposeEdit(TQUOREdit& pEdit);
