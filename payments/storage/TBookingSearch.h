#pragma once

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TRecordSet;

// Search and replace over the open bookings: the other party's name and the fourteen purpose
// lines. The search text is a regular expression as typed (so "a.c" also finds "abc"); the whole
// word option wraps it in word boundaries. Finding ignores letter case; replacing all respects
// it, so replacing "Miete" leaves "MIETE" alone.
class TBookingSearch
{
public:
    TBookingSearch() = delete;

    struct TMatch
    {
        int Row = -1;
        // Index into SearchFields().
        int Field = -1;
        int Start = -1;
        int Length = 0;
        bool Found() const { return Row >= 0; }
    };

    // "EmpfaengerName", "Vwz1" .. "Vwz14", in the order the editor shows them.
    static const QStringList& SearchFields();
    static QRegularExpression Pattern(const QString& pText, bool pWholeWord, bool pCaseSensitive);

    // The first field after pAfterField of pRow that matches; not found when none does.
    static TMatch FindInRow(const TRecordSet& pRows, int pRow, int pAfterField,
                            const QRegularExpression& pPattern);
    // From pStartRow (its fields after pAfterField first) onwards, from the last row back to the
    // first, and no further than the row before pStartRow.
    static TMatch FindNext(const TRecordSet& pRows, int pStartRow, int pAfterField,
                           const QRegularExpression& pPattern);

    // The text with every non-empty match of pPattern replaced literally by pReplacement.
    static QString ReplaceIn(const QString& pText, const QRegularExpression& pPattern,
                             const QString& pReplacement);
    // Replaces in every row of pRows and stores the changed rows in one transaction; the number
    // of bookings changed. The rows themselves are left as they were: the caller reads them
    // again.
    static int ReplaceAll(const QSqlDatabase& pConnection, const TRecordSet& pRows,
                          const QRegularExpression& pPattern, const QString& pReplacement);
};
