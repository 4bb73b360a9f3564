/*
 * Replaces the first or every occurrence of a text, with or without regard to case, using
 * QString's search and replace on a copy of the input.
 */
#include "core/rtl/StringReplace.h"

QString StringReplace(const QString& pText, const QString& pOld, const QString& pNew,
                      TReplaceFlags pFlags)
{
    if (pOld.isEmpty())
        return pText;
    const Qt::CaseSensitivity cs =
        pFlags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (pFlags.Contains(rfReplaceAll))
        return QString(pText).replace(pOld, pNew, cs);
    const qsizetype at = pText.indexOf(pOld, 0, cs);
    if (at < 0)
        return pText;
    return QString(pText).replace(at, pOld.size(), pNew);
}
