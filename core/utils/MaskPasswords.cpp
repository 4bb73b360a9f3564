/*
 * Finds each password or pwd key followed by "=" and swaps its captured value for "***", copying
 * the text between matches unchanged; when nothing is masked, the input itself is returned.
 */
#include "core/utils/MaskPasswords.h"

#include <QRegularExpression>

QString MaskPasswords(const QString& pText)
{
    // The quick test keeps the expression away from the many log lines without a password.
    if (!pText.contains(QLatin1String("pw"), Qt::CaseInsensitive) &&
        !pText.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return pText;
    static const QRegularExpression key(
        QStringLiteral("(?:\\bpassword|\\bpwd)\\s*=\\s*(\"[^\"]*\"?|'[^']*'?|\\{[^}]*\\}?|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype done = 0;
    for (auto it = key.globalMatch(pText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(1);
        // Quotes are stripped only for the emptiness test; the replaced range is the whole
        // captured value, quotes included, so Password='x' becomes Password=***.
        const QString bare = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                                 ? value.mid(1, value.size() - 2)
                                 : value;
        if (bare.trimmed().isEmpty() || value.startsWith(QLatin1String("***")))
            continue;
        result += QStringView(pText).mid(done, match.capturedStart(1) - done);
        result += QStringLiteral("***");
        done = match.capturedEnd(1);
    }
    if (done == 0)
        return pText;
    result += QStringView(pText).mid(done);
    return result;
}
