#pragma once

#include <QString>
#include <QtGlobal>

// The warning an export, send or print road gives before it takes open bookings that use more
// purpose lines than reach its output: the window's export dialog and the command line's writes
// say the same, under the same do-not-ask-again key.
namespace TPurposeLinesWarning
{
enum TRoad : quint8
{
    // Paper transfer forms: two lines.
    prPaperForm,
    // SEPA files and orders: five lines.
    prSEPA,
    // DTAUS files and orders: the lines the option AnzVwz sets.
    prDTA
};

// The purpose lines that reach the road's output: its own limit, never more than the option
// AnzVwz; 14 means every line.
int Lines(TRoad pRoad);
// The road's text; when the option sets fewer lines than the road takes, the one that points to
// the option instead.
QString Message(TRoad pRoad);
// Shows the warning as a do-not-ask-again warning (key "PrintLimitedPurposesOnly" and the road's
// limit); a silent run writes it to standard error.
void Show(TRoad pRoad);
} // namespace TPurposeLinesWarning
