/*
 * Searches and replaces text in the other party's name and the fourteen purpose lines of booking
 * rows. Pattern builds the expression once, FindNext walks the rows through FindInRow, and
 * ReplaceAll applies ReplaceIn to every search field and writes the rows that differ. SearchFields
 * fixes the field order, and a match's Field is an index into it.
 */
#include "payments/storage/TBookingSearch.h"

#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTransactionGuard.h"

namespace
{
// Gives an empty text both for a column the rows lack and for a NULL value, so the search treats
// them alike.
QString FieldText(const TRecordSet& pRows, int pRow, const QString& pField)
{
    const int index = pRows.FieldIndex(pField);
    if (index < 0)
        return {};
    const QVariant value = pRows.RowValue(pRow, index);
    return value.isNull() ? QString() : value.toString();
}
} // namespace

const QStringList& TBookingSearch::SearchFields()
{
    // Built on first use and shared by every later call, so the field indexes stay the same for
    // each caller.
    static const QStringList fields = [] {
        QStringList names{QStringLiteral("EmpfaengerName")};
        for (int line = 1; line <= 14; ++line)
            names << QStringLiteral("Vwz%1").arg(line);
        return names;
    }();
    return fields;
}

QRegularExpression TBookingSearch::Pattern(const QString& pText, bool pWholeWord,
                                           bool pCaseSensitive)
{
    // The Unicode option makes the word boundary and the folding of letter case apply to letters
    // such as umlauts as well as ASCII.
    QRegularExpression pattern(pWholeWord ? QStringLiteral("\\b%1\\b").arg(pText) : pText,
                               QRegularExpression::UseUnicodePropertiesOption);
    if (!pCaseSensitive)
        pattern.setPatternOptions(pattern.patternOptions() |
                                  QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

TBookingSearch::TMatch TBookingSearch::FindInRow(const TRecordSet& pRows, int pRow,
                                                 int pAfterField,
                                                 const QRegularExpression& pPattern)
{
    TMatch match;
    // An unfinished expression ("(" alone) finds nothing rather than everything.
    if (!pPattern.isValid() || pPattern.pattern().isEmpty())
        return match;
    const QStringList& fields = SearchFields();
    // With pAfterField -1 the search starts at the name; passing the field of the last match
    // continues in the following field.
    for (int field = pAfterField + 1; field < fields.size(); ++field)
    {
        const QRegularExpressionMatch found = pPattern.match(FieldText(pRows, pRow, fields[field]));
        if (found.hasMatch() && found.capturedLength() > 0)
        {
            match.Row = pRow;
            match.Field = field;
            match.Start = int(found.capturedStart());
            match.Length = int(found.capturedLength());
            return match;
        }
    }
    return match;
}

TBookingSearch::TMatch TBookingSearch::FindNext(const TRecordSet& pRows, int pStartRow,
                                                int pAfterField,
                                                const QRegularExpression& pPattern)
{
    const int count = pRows.RecordCount();
    if (count == 0)
        return {};
    // The start is clamped into the rows, so a start row of 7 among 5 rows begins at row 4.
    const int start = qBound(0, pStartRow, count - 1);
    for (int step = 0; step < count; ++step)
    {
        // With 5 rows and a start at 3 the rows are 3, 4, 0, 1, 2, and only row 3 skips the fields
        // up to pAfterField.
        const int row = (start + step) % count;
        const TMatch match = FindInRow(pRows, row, step == 0 ? pAfterField : -1, pPattern);
        if (match.Found())
            return match;
    }
    return {};
}

QString TBookingSearch::ReplaceIn(const QString& pText, const QRegularExpression& pPattern,
                                  const QString& pReplacement)
{
    if (!pPattern.isValid() || pPattern.pattern().isEmpty())
        return pText;
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator matches = pPattern.globalMatch(pText);
    while (matches.hasNext())
    {
        const QRegularExpressionMatch match = matches.next();
        // Empty matches, which a pattern like "x*" gives between characters, are skipped so that
        // they insert nothing.
        if (match.capturedLength() == 0)
            continue;
        // With "Miete" as text, "Mi" as pattern and "X" as replacement, the match at 0 of length 2
        // adds nothing before it and "X", then the tail "ete" is added, giving "Xete".
        result += QStringView(pText).mid(last, match.capturedStart() - last);
        result += pReplacement;
        last = match.capturedEnd();
    }
    result += QStringView(pText).mid(last);
    return result;
}

int TBookingSearch::ReplaceAll(const QSqlDatabase& pConnection, const TRecordSet& pRows,
                               const QRegularExpression& pPattern, const QString& pReplacement)
{
    const QStringList& fields = SearchFields();
    QStringList assignments;
    for (const QString& field : fields)
        assignments << field + QStringLiteral(" = :") + field;
    TTransactionGuard transaction(pConnection, QStringLiteral("TBookingSearch.ReplaceAll"));
    // The statement sets all fifteen search columns, so each of them is bound for every row.
    TQuorSqlQuery update(pConnection, QStringLiteral("UPDATE Buchungen SET ") +
                                          assignments.join(QStringLiteral(", ")) +
                                          QStringLiteral(" WHERE ID = :id"));
    const int idField = pRows.FieldIndex(QStringLiteral("ID"));
    int changed = 0;
    for (int row = 0; row < pRows.RecordCount(); ++row)
    {
        bool differs = false;
        for (const QString& field : fields)
        {
            const QString text = FieldText(pRows, row, field);
            const QString replaced = ReplaceIn(text, pPattern, pReplacement);
            differs = differs || replaced != text;
            const int index = pRows.FieldIndex(field);
            const QVariant stored = index < 0 ? QVariant() : pRows.RowValue(row, index);
            // An unchanged field gets its stored value back, so a NULL stays NULL instead of
            // becoming the empty text FieldText made of it.
            update.Bind(field, replaced == text ? stored : QVariant(replaced));
        }
        // Rows without any replacement are not written and not counted.
        if (!differs)
            continue;
        update.Bind(QStringLiteral("id"), pRows.RowValue(row, idField));
        update.Exec();
        ++changed;
    }
    transaction.Commit();
    return changed;
}
