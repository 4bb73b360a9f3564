#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The bank list of the bank-code search: every bank of the bank directory, completed by the bank
// codes the user added by hand (table BLZ, Manual set). A hand-added code that the directory has
// come to know is removed from the table when the list is made, since the directory's entry is
// the better one.
class TBankCodeList
{
public:
    struct TRow
    {
        QString BLZ;
        QString BIC;
        QString Name;
    };

    // Reads the directory's bank list and the manual codes of pDatabase (when it is open); the
    // deletions run in one transaction.
    void Load(const QSqlDatabase& pDatabase);
    // Rows without the manual codes: for a list made from the directory alone.
    void LoadFromXML(const QString& pXML);
    const QList<TRow>& Rows() const { return fRows; }

    // The rows the search text finds: a whole number of exactly eight digits only that bank code,
    // a shorter or longer number every bank code that contains it, any other text the banks whose
    // name or BIC contain it in any letter case. An empty text finds nothing (the dialog asks for
    // one); the list itself is unfiltered without a text.
    static bool Matches(const TRow& pRow, const QString& pSearchText);

private:
    QList<TRow> fRows;
};
