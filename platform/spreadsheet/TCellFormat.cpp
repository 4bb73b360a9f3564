#include "platform/spreadsheet/TCellFormat.h"

bool TCellFormat::IsDateTimeFormat(const QString& pNumberFormat)
{
    // Letters inside quotes, after a backslash or in brackets ("[Red]", "[$€-407]") are literal;
    // only the bare d, m, y, h and s codes make a date or a time.
    bool inQuotes = false;
    int bracketDepth = 0;
    for (int i = 0; i < pNumberFormat.size(); ++i)
    {
        const QChar c = pNumberFormat.at(i);
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == u'\\')
            ++i;
        else if (c == u'[')
            ++bracketDepth;
        else if (c == u']')
            bracketDepth = qMax(0, bracketDepth - 1);
        else if (bracketDepth == 0)
        {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                return true;
        }
    }
    return false;
}
