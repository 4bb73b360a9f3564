/*
 * Decides from a source's column titles whether it is a bank statement and where its debit/credit
 * mark column is, and reads a mark cell as a direction. OfTitles scans every title once: the first
 * title matching the mark pattern becomes the mark column, and a statement is a table with a mark
 * column or with both a booking-day and a value-day title.
 */
#include "files/import/TStatementLayout.h"

#include <QRegularExpression>

namespace
{
bool Matches(const QRegularExpression& pExpression, const QString& pTitle)
{
    // Titles are trimmed, so the anchored patterns accept surrounding spaces.
    return pExpression.match(pTitle.trimmed()).hasMatch();
}
} // namespace

TStatementLayout TStatementLayout::OfTitles(const QStringList& pColumnTitles)
{
    // "Soll/Haben", "S/H", "Soll-/Haben-Kennzeichen", "Kennung S/H".
    static const QRegularExpression mark(
        QStringLiteral(
            "^(?:(?:Kennzeichen|Kennung)\\s*)?(?:Soll\\W*Haben|Haben\\W*Soll|S\\s*/\\s*H|"
            "H\\s*/\\s*S)(?:\\W*(?:Kennzeichen|Kennung))?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The day the bank booked a movement and the day it took effect: together only in
    // statements, where a list of payments to make has one date, its due day.
    static const QRegularExpression bookingDay(QStringLiteral("^Buchung(?:stag|sdatum)?\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valueDay(
        QStringLiteral("^(?:Valuta|Wert(?:stellung)?)(?:datum|stag)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    TStatementLayout layout;
    bool booked = false;
    bool valued = false;
    for (qsizetype column = 0; column < pColumnTitles.size(); ++column)
    {
        const QString& title = pColumnTitles.at(column);
        // Only the first matching column is kept.
        if (layout.fMarkColumn < 0 && Matches(mark, title))
            layout.fMarkColumn = int(column);
        booked = booked || Matches(bookingDay, title);
        valued = valued || Matches(valueDay, title);
    }
    // "Buchungstag", "Valuta", "Betrag" is a statement by its two days; "Datum", "Betrag" is none.
    layout.fStatement = layout.fMarkColumn >= 0 || (booked && valued);
    return layout;
}

TStatementLayout::TDirection TStatementLayout::DirectionOfMark(QStringView pMark)
{
    const QStringView mark = pMark.trimmed();
    // Whole-text, case-insensitive compare after trimming: "soll" is out, " h " is in, "X" is
    // unknown.
    for (const char* out : {"S", "Soll", "D", "DBIT", "Debit", "-"})
        if (mark.compare(QLatin1String(out), Qt::CaseInsensitive) == 0)
            return sdOut;
    for (const char* in : {"H", "Haben", "C", "CRDT", "Credit", "+"})
        if (mark.compare(QLatin1String(in), Qt::CaseInsensitive) == 0)
            return sdIn;
    return sdUnknown;
}
