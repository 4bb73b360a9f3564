#include "app/editor/TClipboardParser.h"

#include "payments/records/TBaseData.h"

#include <QRegularExpression>

namespace
{
constexpr int cNameLength = 27;
constexpr int cPurposeLineLength = 27;
constexpr int cFirstNumberedPurpose = 2;
constexpr int cLastNumberedPurpose = 14;

// The first match with case, else without; an invalid match when neither finds one.
QRegularExpressionMatch FirstMatch(const QString& pPattern, const QString& pText)
{
    QRegularExpression expression(pPattern);
    QRegularExpressionMatch match = expression.match(pText);
    if (match.hasMatch())
        return match;
    expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    return expression.match(pText);
}

bool Contains(const QString& pPattern, const QString& pText)
{
    return QRegularExpression(pPattern, QRegularExpression::CaseInsensitiveOption)
        .match(pText)
        .hasMatch();
}

// A part in single quotes of at least three characters, else one in double quotes, else all.
QString QuotedPart(const QString& pText)
{
    for (const QChar quote : {u'\'', u'"'})
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("%1([^%1]{3,})%1").arg(quote)).match(pText);
        if (match.hasMatch())
            return match.captured(1);
    }
    return pText;
}

// An amount with thousands separators ("1.250,00", "1,250.00"), else digits with at most one
// separator; the patterns keep their group numbers.
QString Number()
{
    return QStringLiteral("(?:\\d{1,3}(?:[\\.,]\\d{3})+[\\.,]\\d{1,2}|\\d+(?:[\\.,]\\d{1,3})?)");
}

// The last separator is the decimal one; any before it group thousands.
QString AmountText(QString pText, QChar pDecimalSeparator)
{
    pText.remove(u' ');
    const qsizetype last = std::max(pText.lastIndexOf(u'.'), pText.lastIndexOf(u','));
    if (last < 0)
        return pText;
    QString whole = pText.left(last);
    whole.remove(u'.').remove(u',');
    return whole + pDecimalSeparator + pText.mid(last + 1);
}

// The IBAN as printed in groups of four, where the pattern above finds none.
QString GroupedIBAN()
{
    return QStringLiteral("IBAN.*?[\\s]*([a-zA-Z]{2}[0-9]{2}(?: [a-zA-Z0-9]{4}){2,7}(?: "
                          "[a-zA-Z0-9]{1,3})?)");
}

QString PurposePattern(int pLine)
{
    return QStringLiteral("V(wz\\.?|erwendungszweck) ?%1[\\t ]*:?s*(.[^\\r|^\\n]*)").arg(pLine);
}
} // namespace

TClipboardParser::TResult TClipboardParser::Parse(const QString& pText, QChar pDecimalSeparator,
                                                  bool pWithoutFirstDebits)
{
    TResult result;
    // Lines end in CR LF as on the clipboard of the program's first home; text copied on Linux
    // ends its lines in LF alone.
    QString text = pText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
    // A bank's name must not be taken for the payee's.
    text.replace(QRegularExpression(QStringLiteral("Name der Bank"),
                                    QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("Institut"));

    const QString name =
        QStringLiteral("(Name(,? ?Vorname)?|.*nhaber|Empfänger|Begünstigte.?).?[\\s]*(.*)");
    const QString account =
        QStringLiteral("K(onto|to\\.?(\\-Nr.?)?|ontonummer|\\-Nr.)\\D*[\\s]*(\\d "
                       "?\\d ?\\d ?\\d? ?\\d? ?\\d? ?\\d? ?\\d? ?\\d? ?\\d? ?)[^,.]");
    const QString bank =
        QStringLiteral("B(ankleitzahl|LZ\\.?).*[\\s]*(\\d{8}|\\d{3} \\d{3} \\d{2})");
    // The first IBAN after the word: a greedy gap would take the tail of an IBAN whose bank
    // part holds letters (GB29NWBK...) for one of its own.
    const QString iban = QStringLiteral(
        "IBAN.*?[\\s]*([a-zA-Z]{2}[0-9]{2}[a-zA-Z0-9]{4}[0-9]{7}([a-zA-Z0-9]?){0,16})");
    const QString bic =
        QStringLiteral("BIC.?[\\s]*([a-zA-Z]{4}[a-zA-Z]{2}[a-zA-Z0-9]{2}([a-zA-Z0-9]{3})?)");
    const bool hasIBAN = Contains(iban, text) || Contains(GroupedIBAN(), text);
    if (!hasIBAN && !(Contains(account, text) && (Contains(bank, text) || Contains(bic, text))))
        return result;
    const QStringList lines = text.split(u'\r');

    QRegularExpressionMatch match = FirstMatch(name, text);
    if (match.hasMatch())
        result.Name = QuotedPart(match.captured(3).trimmed()).left(cNameLength);
    if ((match = FirstMatch(account, text)).hasMatch())
        result.Account = match.captured(3).remove(u' ');
    if ((match = FirstMatch(bank, text)).hasMatch())
        result.Bank = match.captured(2).remove(u' ');
    if ((match = FirstMatch(iban, text)).hasMatch() ||
        (match = FirstMatch(GroupedIBAN(), text)).hasMatch())
        result.Account = match.captured(1).remove(u' ');
    if ((match = FirstMatch(bic, text)).hasMatch())
        result.Bank = match.captured(1).remove(u' ');

    if ((match =
             FirstMatch(QStringLiteral("(?:^|\\s)(%1)(?:[\\t ]*)?(?:EUR|€)").arg(Number()), text))
            .hasMatch())
        result.Amount = AmountText(match.captured(1), pDecimalSeparator);
    if (result.Amount.isEmpty() &&
        (match = FirstMatch(QStringLiteral("(EUR|€)([\\t ]*)?(%1)").arg(Number()), text))
            .hasMatch())
    {
        QString value = match.captured(2);
        value = value.remove(u' ').trimmed();
        if (value.isEmpty())
            value = match.captured(3);
        result.Amount = AmountText(value, pDecimalSeparator);
    }
    if (result.Amount.isEmpty() &&
        (match = FirstMatch(QStringLiteral("(Betrag(:)?)([\\s]*)?(%1)").arg(Number()), text))
            .hasMatch())
        result.Amount = AmountText(match.captured(4), pDecimalSeparator);

    if ((match = FirstMatch(
             QStringLiteral("((EndToEndId)|(Transaktion)(\\ |-|s)?(\\ |-)?(ID|Id|id)(entifikation("
                            "snummer)?)?)(\\s*:?\\s*)(?<EndToEndId>([A-Za-z0-9\\+\\?/"
                            "\\-:\\(\\)\\.,' ]){1,35})"),
             text))
            .hasMatch())
        result.EndToEndId = match.captured(QStringLiteral("EndToEndId"));
    if ((match = FirstMatch(QStringLiteral("(SEPA)?(\\ |-)?(Mandatsreferenz|Mandatreferenz|Mandat|"
                                           "Referenz)(\\s*:?\\s*)(?<MandateRef>([A-Za-z0-9\\+\\?/"
                                           "\\-:\\(\\)\\.,']){1,35})"),
                            text))
            .hasMatch())
        result.MandateReference = match.captured(QStringLiteral("MandateRef"));

    if ((match =
             FirstMatch(QStringLiteral("(Buchung)?s?(\\s|\\-)?([tT]yp)(\\s*:?\\s*)(?<BookingType>"
                                       "Lastschrift|LS|Überweisung|ÜW|Lohn\\w*|Gehalt\\w*|"
                                       "Vermögensw\\w*|VW?L)"),
                        text))
            .hasMatch())
    {
        const QString type = match.captured(QStringLiteral("BookingType"));
        const auto is = [&type](const char* pWord) {
            return type.compare(QString::fromUtf8(pWord), Qt::CaseInsensitive) == 0;
        };
        const auto begins = [&type](const char* pWord) {
            return type.startsWith(QString::fromUtf8(pWord), Qt::CaseInsensitive);
        };
        if (is("Lastschrift") || is("LS"))
            result.BookingType = 1;
        else if (is("Überweisung") || is("ÜW"))
            result.BookingType = 0;
        else if (begins("Lohn") || begins("Gehalt"))
            result.BookingType = 2;
        else if (is("VL") || is("VWL") || begins("Vermögensw"))
            result.BookingType = 3;
    }
    if ((match =
             FirstMatch(QStringLiteral("(Lastschrift)?s?(\\s|\\-)?([aA]rt)(\\s*:?\\s*)(?<DebitType>"
                                       "Einzel|OOFF|Erst|FRST|Folge|RCUR|Letzt|FNAL)"),
                        text))
            .hasMatch())
    {
        const QString type = match.captured(QStringLiteral("DebitType")).toUpper();
        if (type == QLatin1String("EINZEL") || type == QLatin1String("OOFF"))
            result.DebitType = QStringLiteral("Einzel");
        else if (type == QLatin1String("ERST") || type == QLatin1String("FRST"))
            result.DebitType =
                pWithoutFirstDebits ? QStringLiteral("Folge") : QStringLiteral("Erst");
        else
            result.DebitType = QStringLiteral("Folge");
    }

    // Purpose lines: only text under a purpose's own label (the first purpose line, numbered
    // ones, a subject or order number). Lines without one are greetings, addresses and the like
    // as often as they are a purpose, and never become one.
    const QString first = QStringLiteral("V(wz\\.?|erwendungszweck) ?1?[\\t ]*:?s*(.[^\\r|^\\n]*)");
    if ((match = FirstMatch(first, text)).hasMatch())
    {
        const QString purpose = match.captured(2).trimmed();
        if (!purpose.isEmpty() && purpose != QLatin1String(":"))
            result.Purposes << purpose;
        else
        {
            // The label alone on its line: the purpose is the line below it.
            const QRegularExpression caseless(first, QRegularExpression::CaseInsensitiveOption);
            for (int line = 0; line + 1 < lines.size(); ++line)
                if (caseless.match(lines[line]).hasMatch())
                {
                    const QString below = lines[line + 1].trimmed();
                    if (!below.isEmpty())
                        result.Purposes << below;
                    break;
                }
        }
    }
    for (int number = cFirstNumberedPurpose; number <= cLastNumberedPurpose; ++number)
    {
        match = FirstMatch(PurposePattern(number), text);
        if (match.hasMatch())
        {
            const QString purpose = match.captured(2).trimmed();
            if (!purpose.isEmpty())
                result.Purposes << purpose;
            continue;
        }
        if (number == cFirstNumberedPurpose)
        {
            static const char* const subjects[] = {
                "Betreff.*",       "Artikelnummer.*", "Artikelnr.*",       "Art\\.\\-Nr\\..*",
                "Bestellnummer.*", "Bestellnr.*",     "Best\\.\\-Nr\\..*", "Kundennummer.*",
                "Kundennr.*",      "Kd\\.\\-Nr\\..*"};
            for (const char* subject : subjects)
            {
                auto found = QRegularExpression(QString::fromLatin1(subject)).globalMatch(text);
                while (found.hasNext())
                {
                    QString candidate = found.next().captured(0);
                    if (candidate.trimmed().isEmpty())
                        continue;
                    if (QLatin1String(subject).startsWith(QLatin1String("Betreff")))
                        candidate = QuotedPart(candidate);
                    result.Purposes << candidate;
                }
            }
        }
    }
    // Only a complete payment becomes a booking: a payee, an IBAN that is one and an amount.
    result.Recognised = !result.Name.trimmed().isEmpty() &&
                        TBaseData::IsValidIBAN(result.Account.toUpper()) &&
                        result.Amount.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return result;
}

QString TClipboardParser::CleanPurpose(const QString& pCandidate)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,' ]"));
    return TBaseData::Transliterate(pCandidate).remove(outside);
}
