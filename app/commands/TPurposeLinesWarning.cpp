/*
 * Decides how many purpose lines reach each output road and which warning text fits. Lines and
 * Message both compare the road's fixed limit with the option AnzVwz. Show builds its
 * do-not-ask-again key from that limit.
 */
#include "app/commands/TPurposeLinesWarning.h"

#include "core/utils/TDialog.h"
#include "payments/records/TGlobalOptions.h"

#include <algorithm>

namespace
{
constexpr int cAllLines = 14;

// Paper forms take 2 lines and SEPA takes 5; DTA falls through to the option, so for DTA the limit
// always equals AnzVwz.
int Limit(TPurposeLinesWarning::TRoad pRoad)
{
    switch (pRoad)
    {
    case TPurposeLinesWarning::prPaperForm:
        return 2;
    case TPurposeLinesWarning::prSEPA:
        return 5;
    case TPurposeLinesWarning::prDTA:
        break;
    }
    return TGlobalOptions::GetInstance()->AnzVwz();
}

QString OptionText()
{
    return QStringLiteral(
        "Einige Buchungen verwenden mehr Verwendungszweckzeilen als eingestellt. Diese "
        "überschüssigen Zeilen werden ignoriert. Die Anzahl der Verwendungszweckzeilen können Sie "
        "in den Einstellungen unter \"Allgemein\" erhöhen.");
}
} // namespace

namespace TPurposeLinesWarning
{
int Lines(TRoad pRoad)
{
    // Example: SEPA with AnzVwz 3 gives min(5, 3) = 3; with AnzVwz 8 it gives 5. The result is
    // then held within 0 to 14.
    return std::clamp(std::min(Limit(pRoad), TGlobalOptions::GetInstance()->AnzVwz()), 0,
                      cAllLines);
}

QString Message(TRoad pRoad)
{
    // This never holds for DTA, since its limit is the option itself, so DTA reaches the switch
    // and gets OptionText there.
    if (TGlobalOptions::GetInstance()->AnzVwz() < Limit(pRoad))
        return OptionText();
    const QString ignored =
        QStringLiteral(" Einige offene Buchungen benutzen jedoch mehr Zeilen. "
                       "Die restlichen Verwendungszweckzeilen werden ignoriert.");
    switch (pRoad)
    {
    case prPaperForm:
        return QStringLiteral("Papiergebundene Überweisungsträger besitzen nur zwei "
                              "Verwendungszweckzeilen.") +
               ignored;
    case prSEPA:
        return QStringLiteral("Für SEPA-Buchungen können maximal fünf Verwendungszweckzeilen "
                              "verwendet werden.") +
               ignored;
    case prDTA:
        break;
    }
    return OptionText();
}

void Show(TRoad pRoad)
{
    // The key ends in the limit, so paper ("…2") and SEPA ("…5") are dismissed separately, while
    // the DTA key changes with the option.
    TDialog::ShowDoNotAskAgainDialog(
        Message(pRoad), QStringLiteral("PrintLimitedPurposesOnly%1").arg(Limit(pRoad)), diWarning);
}
} // namespace TPurposeLinesWarning
