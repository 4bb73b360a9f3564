/*
 * Cuts purpose texts into fixed-length lines at blanks and joins them back. Split drops the blank
 * each line ends at, so Append puts one blank back between lines unless ContinuesInNextLine shows
 * the earlier line to be a word cut in two.
 */
#include "payments/records/TPurposeLines.h"

QStringList TPurposeLines::Split(QStringView pText, int pLineLength)
{
    Q_ASSERT(pLineLength > 0);
    QStringList lines;
    QStringView rest = pText;
    while (rest.size() > pLineLength)
    {
        // A blank right after a full line still ends it there; one at the very start does not
        // (the line would be empty).
        const qsizetype blank = rest.first(pLineLength + 1).lastIndexOf(u' ');
        // With a length of 5, "ab cdefgh" gives "ab" (its blank at index 2 is dropped), then
        // "cdefg" cut where no blank exists, then the rest "h".
        if (blank >= 1)
        {
            lines << rest.first(blank).toString();
            rest = rest.sliced(blank + 1);
        }
        else
        {
            lines << rest.first(pLineLength).toString();
            rest = rest.sliced(pLineLength);
        }
    }
    lines << rest.toString();
    return lines;
}

bool TPurposeLines::ContinuesInNextLine(QStringView pLine, int pLineLength)
{
    return pLine.size() == pLineLength && !pLine.contains(u' ');
}

int TPurposeLines::CountUsed(const QStringList& pLines)
{
    qsizetype count = pLines.size();
    while (count > 0 && pLines.at(count - 1).trimmed().isEmpty())
        --count;
    return int(count);
}

void TPurposeLines::Append(QString& pText, QStringView pPrevious, QStringView pLine)
{
    if (pLine.isEmpty())
        return;
    if (!pText.isEmpty() && !ContinuesInNextLine(pPrevious))
        pText += u' ';
    pText += pLine;
}
