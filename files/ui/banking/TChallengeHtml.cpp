/*
 * Sanitises a bank's challenge text by finding tag-shaped runs with a regular expression and
 * escaping the plain text between them. Of the tags, it rebuilds only the listed ones, from their
 * slash and name; it drops attributes and all other tags. Line breaks become <br> only when no tag
 * was kept.
 */
#include "files/ui/banking/TChallengeHtml.h"

#include <QRegularExpression>

namespace
{
bool IsKeptTag(const QString& pName)
{
    static const QStringList kept = {
        QStringLiteral("b"),  QStringLiteral("strong"), QStringLiteral("i"), QStringLiteral("em"),
        QStringLiteral("u"),  QStringLiteral("br"),     QStringLiteral("p"), QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("li")};
    return kept.contains(pName);
}

// Plain text with its markup characters escaped; a character reference stays, since it only
// names a character.
QString EscapedText(const QString& pText)
{
    static const QRegularExpression reference(
        QStringLiteral("^&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
    QString result;
    result.reserve(pText.size());
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        const QChar c = pText.at(i);
        if (c == u'&')
        {
            // The anchored pattern only matches at position i; 42 characters exceed the longest
            // reference it allows.
            const QRegularExpressionMatch match = reference.match(pText.mid(i, 42));
            if (match.hasMatch())
            {
                result += match.captured();
                // Adding the length minus one lets the loop's ++i step past the last character;
                // for "&amp;", i advances by 5 in all.
                i += match.capturedLength() - 1;
            }
            else
                result += QStringLiteral("&amp;");
        }
        else if (c == u'<')
            result += QStringLiteral("&lt;");
        else if (c == u'>')
            result += QStringLiteral("&gt;");
        else if (c == u'"')
            result += QStringLiteral("&quot;");
        else
            result += c;
    }
    return result;
}
} // namespace

QString TChallengeHtml::Sanitised(const QString& pText)
{
    // A tag runs from "<" to the next ">" and starts with its name, a "/" or a "!"; a "<" before
    // anything else is a plain character, as in "Betrag < 100".
    static const QRegularExpression tag(QStringLiteral("<([/!A-Za-z][^<>]*)>"));
    static const QRegularExpression name(QStringLiteral("^\\s*(/?)\\s*([A-Za-z][A-Za-z0-9]*)"));
    QString result;
    bool anyTagKept = false;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(pText); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        result += EscapedText(pText.mid(done, match.capturedStart() - done));
        done = match.capturedEnd();
        const QRegularExpressionMatch tagName = name.match(match.captured(1));
        // A "<!...>" comment or a tag without a valid name vanishes together with everything
        // between its brackets.
        if (!tagName.hasMatch())
            continue;
        const QString lower = tagName.captured(2).toLower();
        if (!IsKeptTag(lower))
            continue;
        anyTagKept = true;
        // Only the slash and the lower-cased name survive, so "<B class=x>" becomes "<b>".
        result += u'<' + tagName.captured(1) + lower + u'>';
    }
    result += EscapedText(pText.mid(done));
    // The replacement runs after escaping, so the inserted <br> is never escaped. Marked-up text
    // keeps its own breaks.
    if (!anyTagKept)
        result.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
            .replace(u'\n', QStringLiteral("<br>"));
    return result;
}
