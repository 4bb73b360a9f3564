/*
 * Holds the mail data every transport shares, plus helpers for addresses, HTML and Base64. Address
 * checks split ";" lists outside quotes and match each part against one of two regular
 * expressions, which are built once as function-local statics. TMail copies another mail through
 * its setters and checks only the sender in IsValid, keeping the failure text. Plain text becomes
 * HTML through a fixed series of regular-expression replacements whose order matters. Send always
 * raises, so a transport derives from TMail and overrides it.
 */
#include "system/mail/TMail.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/utils/StringUtils.h"

#include <QRegularExpression>

namespace
{
constexpr int cShortSubjectLength = 50;
// The file-name budget that ShortenSubject divides between the time stamp, the path and the
// subject.
constexpr int cFileNameRoom = 245;

const QRegularExpression& StrictAddressPattern()
{
    // The quoted local part allows every character but CR, LF, the quote and the backslash, and
    // a backslash pair for those.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^((([a-zA-Z0-9!#$%&*\+/=\?^_`{|}~-]+(\.[a-zA-Z0-9!#$%&*\+/=\?^_`{|}~-]+)*)|()"
            R"("([\x01-\x08\x0B\0C\x0E-\x1F\x21\x23-\x5B\x5D-\x7F]|(\\[\x01-\x0B\x0E-\x7F]))+"))"
            R"()@([a-zA-Z0-9-]+\.)+[a-zA-Z0-9]+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& SimpleAddressPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[_a-zA-Z0-9-]+(\.[_a-zA-Z0-9-]+)*@([a-zA-Z0-9-]+\.)+[a-zA-Z0-9]+$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A character that cannot be in the input stands for ">" while the markup rules run: it starts
// with a blank, so a link ends before it.
QString GreaterThanMarker()
{
    return QStringLiteral(" \\t&gtxch;");
}

// Every pattern is case-insensitive and multi-line, so "^" and "$" match at each line; pSingleLine
// also lets "." cross line ends. The pattern is compiled anew on each call.
void ReplacePattern(QString& pText, const QString& pPattern, const QString& pReplacement,
                    bool pSingleLine)
{
    QRegularExpression::PatternOptions options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;
    if (pSingleLine)
        options |= QRegularExpression::DotMatchesEverythingOption;
    pText.replace(QRegularExpression(pPattern, options), pReplacement);
}

constexpr char cBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

QStringList SplitEmailAddresses(const QString& pAddresses)
{
    QStringList result;
    for (const QString& part : SplitOutsideQuotes(pAddresses, u';', true))
        if (!part.trimmed().isEmpty())
            result << part.trimmed();
    return result;
}

bool IsValidEmailAddress(const QString& pAddress, bool pStrict, bool pAllowList)
{
    // A list whose parts are all blank fails. Each part is checked with pAllowList off, so the
    // recursion goes only one level deep. Without a ";", the whole text is matched as one address
    // even when lists are allowed.
    if (pAllowList && pAddress.contains(u';'))
    {
        const QStringList parts = SplitEmailAddresses(pAddress);
        if (parts.isEmpty())
            return false;
        for (const QString& part : parts)
            if (!IsValidEmailAddress(part, pStrict, false))
                return false;
        return true;
    }
    // A compiled pattern may be matched from several threads at once.
    const QRegularExpression& pattern = pStrict ? StrictAddressPattern() : SimpleAddressPattern();
    return pattern.match(pAddress).hasMatch();
}

// The default subject is the application title with its version, followed by " Report".
TMail::TMail()
    : fSubject(QStringLiteral("%1 Report").arg(TApplicationHelper::GetTitleWithVersion(3)))
{}

// Each field goes through the setters, so a derived class's overrides apply; a TMapiMessage, for
// example, drops the sender.
void TMail::AssignFrom(IMail& pMail)
{
    SetMailFrom(pMail.GetMailFrom());
    SetMailTo(pMail.GetMailTo());
    SetBody(pMail.GetBody());
    SetSubject(pMail.GetSubject());
    SetFormat(pMail.GetFormat());
    // Copied first: the other mail may be this one.
    const QStringList attachments = pMail.GetAttachments();
    GetAttachments().clear();
    GetAttachments().append(attachments);
}

void TMail::Send()
{
    throw ENotImplemented();
}

bool TMail::IsValid() const
{
    // Cleared first so that a check that passes leaves no earlier text behind. The field is
    // mutable so this const check can record a failure.
    fErrorMessage.clear();
    if (!IsValidEmailAddress(GetMailFrom(), true, false))
        fErrorMessage = QStringLiteral("Invalid email address entered for \"%1\".")
                            .arg(QStringLiteral("Mail From"));
    return fErrorMessage.isEmpty();
}

// "<" is escaped before any tag is inserted, so the tags added later are not escaped themselves.
// ">" becomes the marker, so the link rule, which stops at ">" and at blanks, ends a URL there.
// The marker becomes "&gt;" only at the very end.
QString TMail::CreateHtmlFromPlain(const QString& pPlain)
{
    QString text = pPlain;
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', GreaterThanMarker());
    ReplacePattern(text, QStringLiteral(R"((\w*://([^>\s]+)))"),
                   QStringLiteral(R"(<a href="\1">\1</a>)"), true);
    // The double CR LF is replaced before the single one, so a blank line becomes one paragraph
    // rather than two line breaks. A bare LF is left as it is.
    ReplacePattern(text, QStringLiteral(R"(\r\n\r\n)"), QStringLiteral("<p>"), true);
    ReplacePattern(text, QStringLiteral(R"(\r\n)"), QStringLiteral("<br />"), true);
    // Blanks are replaced pair by pair: four blanks give two "&nbsp;&nbsp;", and an odd blank
    // stays as it is.
    ReplacePattern(text, QStringLiteral(R"(\s\s)"), QStringLiteral("&nbsp;&nbsp;"), true);
    // Marked words: a word of at least two characters between the marks, or any text between
    // quoted marks.
    struct TMark
    {
        const char* Open;
        const char* Before;
        const char* Tag;
    };
    // Before is what must come just before the opening mark: the start of the text or a non-word
    // character. For italic it also must not be "|", "/" or "<", so a "/" right after "<" (as in
    // the closing tags the bold rule inserts) or after another "/" never opens italic.
    static constexpr TMark marks[] = {{R"(\*)", R"((\A|\W))", "b"},
                                      {"/", R"((\A|[^\w|/|<]))", "i"},
                                      {"_", R"((\A|\W))", "u"},
                                      {"-", R"((\A|\W))", "s"}};
    // For bold the pattern reads (\A|\W)\*(\w.*?\w)\*(\W|\Z). So " *ab* " becomes " <b>ab</b> ",
    // with the neighbouring characters kept through \1 and \3. "*a*" stays as it is, since two
    // word characters are needed.
    for (const TMark& mark : marks)
        ReplacePattern(text,
                       QStringLiteral(R"(%1%2(\w.*?\w)%2(\W|\Z))")
                           .arg(QLatin1String(mark.Before), QLatin1String(mark.Open)),
                       QStringLiteral(R"(\1<%1>\2</%1>\3)").arg(QLatin1String(mark.Tag)), false);
    // Runs after the word rules: *"two words"* becomes <b>two words</b>, and the quotes are
    // dropped.
    for (const TMark& mark : marks)
        ReplacePattern(text,
                       QStringLiteral(R"(%1%2['"](.*?)['"]%2(\W|\Z))")
                           .arg(QLatin1String(mark.Before), QLatin1String(mark.Open)),
                       QStringLiteral(R"(\1<%1>\2</%1>\3)").arg(QLatin1String(mark.Tag)), false);
    text.replace(GreaterThanMarker(), QStringLiteral("&gt;"), Qt::CaseInsensitive);
    return text;
}

// Worked example: with a 19-character time stamp and a 100-character path, room is 245 - 19 - 100
// = 126 characters. A path that uses up the whole budget gives an empty subject through qMax.
QString TMail::ShortenSubject(const QString& pSubject, const QString& pPath)
{
    if (pPath.isEmpty())
        return pSubject.left(cShortSubjectLength);
    const int room = cFileNameRoom - int(DateTimeToStr(Now()).size()) - int(pPath.size());
    return pSubject.left(qMax(0, room));
}

QByteArray TMail::Base64Encode(const QByteArray& pBytes)
{
    return pBytes.toBase64();
}

QByteArray TMail::Base64Decode(const QByteArray& pText)
{
    // Only the length is checked. fromBase64 with its default options skips characters outside the
    // alphabet.
    if (pText.size() % 4 != 0)
        throw Exception(QStringLiteral("Base64: Incorrect string format"));
    return QByteArray::fromBase64(pText);
}

// Example: "A" (0x0041) gives the bytes 41 00, which encode as "QQA" with the "=" left out.
QByteArray TMail::Encode64Unicode(const QString& pText)
{
    // The code units as they lie in memory on the platforms of the stored texts: low byte first.
    QByteArray bytes;
    bytes.reserve(pText.size() * 2);
    for (const QChar character : pText)
    {
        bytes.append(char(character.unicode() & 0xFF));
        bytes.append(char(character.unicode() >> 8));
    }
    return bytes.toBase64(QByteArray::OmitTrailingEquals);
}

QString TMail::Decode64Unicode(const QByteArray& pText)
{
    // Each character carries 6 bits, so the count is rounded to whole code units: "QQA" gives
    // 3*6/8 = 2 bytes, and (2+1)/2 = 1 character.
    const qsizetype length = (pText.size() * 6 / 8 + 1) / 2;
    QByteArray bytes(length * 2, '\0');
    qsizetype written = 0;
    quint32 bits = 0;
    int bitCount = 0;
    for (const char character : pText)
    {
        // strchr would find the terminating zero for a '\0' character, so that case is excluded
        // here. The first character outside the alphabet, such as "=" or a line break, ends
        // decoding.
        const char* found = character != '\0' ? strchr(cBase64Alphabet, character) : nullptr;
        if (!found)
            break;
        // bitCount is below 8 again after each byte is taken, so only the low 13 bits matter.
        // Older bits shifted out beyond 32 bits never reach them.
        bits = (bits << 6) | quint32(found - cBase64Alphabet);
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            // The buffer size set from length bounds the writes.
            if (written < bytes.size())
                bytes[written++] = char((bits >> bitCount) & 0xFF);
        }
    }
    // Characters the decoded bytes do not reach stay zero.
    QString result(length, QChar());
    // Each byte pair, low byte first, forms one UTF-16 code unit, which is the inverse of
    // Encode64Unicode.
    for (qsizetype index = 0; index < length; ++index)
        result[index] =
            QChar(char16_t(quint8(bytes[2 * index]) | (quint8(bytes[2 * index + 1]) << 8)));
    return result;
}
