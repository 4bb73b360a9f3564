#pragma once

#include <QStringList>
#include <QStringView>

// A bank's export of account movements read as payments. Its rows of money going out may become
// payments; a row of money coming in never does, as the payment would go back to whoever paid.
// Which way a row goes is told by a debit/credit mark ("S"/"H", "Soll"/"Haben") where the export
// has such a column, else by the sign of the amount, as statements show money going out as a
// negative amount. A table without a booking day and a value date, and without a mark column, is
// no statement: its amounts are what is to be paid.
class TStatementLayout
{
public:
    enum TDirection : quint8
    {
        sdUnknown,
        sdOut,
        sdIn
    };

    // The layout of a source by its column titles.
    static TStatementLayout OfTitles(const QStringList& pColumnTitles);
    // The direction a mark cell states; sdUnknown for an empty or other text.
    static TDirection DirectionOfMark(QStringView pMark);

    bool IsStatement() const { return fStatement; }
    // The 0-based source column of the debit/credit mark; -1 when there is none.
    int MarkColumn() const { return fMarkColumn; }

private:
    bool fStatement = false;
    int fMarkColumn = -1;
};
