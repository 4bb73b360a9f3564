#pragma once

#include "files/dta/IDTANotePrinter.h"

class QPainter;

// Prints the accompanying note of a DTAUS file on the selected printer: the layout is given in
// tenths of a millimetre from the top left corner of the page, so the note looks the same on
// every printer resolution.
class TDTANotePrinter : public IDTANotePrinter
{
public:
    void Print(const TDTAAccompanyingNote& pNote, quint32 pCopies) override;

    // Draws one note on a running job's painter.
    static void Paint(QPainter& pPainter, const TDTAAccompanyingNote& pNote);
};
