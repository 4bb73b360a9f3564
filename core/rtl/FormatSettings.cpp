/*
 * Builds format settings (separators, date and time patterns, month and day names, and the
 * currency layout) either from a Qt locale or as fixed invariant values. One process-wide current
 * set is kept as an immutable shared snapshot behind a mutex. Readers receive a shared_ptr copy,
 * and writers replace the whole snapshot, so the settings a reader holds never change under it. A
 * user short-date override is stored separately and reapplied when the settings are rebuilt from a
 * locale. TFormatSettingsGuard swaps in temporary settings and puts the saved snapshot back when
 * destroyed.
 */
#include "core/rtl/FormatSettings.h"

#include "core/rtl/DecimalDigits.h"

#include <QLocale>

#include <mutex>

namespace
{
// Qt's date and time patterns in the run-time pattern letters: "MM" is the month ("mm"), "mm" the
// minutes ("nn"), "AP" the am/pm marker, and Qt's time-zone letter has no counterpart. Literal
// letters are quoted, since most letters are pattern letters here.
QString FromQtPattern(const QString& pPattern, bool pWidenYear)
{
    QString result;
    const qsizetype length = pPattern.size();
    qsizetype i = 0;
    while (i < length)
    {
        const QChar c = pPattern[i];
        if (c == u'\'')
        {
            // Qt quotes with single quotes, a doubled one standing for a quote character.
            QString literal;
            ++i;
            while (i < length)
            {
                if (pPattern[i] == u'\'')
                {
                    if (i + 1 < length && pPattern[i + 1] == u'\'')
                    {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += pPattern[i++];
            }
            // Handles a doubled quote outside quoted text. The outer quote is consumed, and the
            // inner loop closes on the second quote with an empty literal, so this restores the
            // single quote character it stands for.
            if (i >= 2 && literal.isEmpty() && pPattern[i - 1] == u'\'' && pPattern[i - 2] == u'\'')
                literal = QStringLiteral("'");
            if (!literal.isEmpty())
                result += literal.contains(u'"') ? u'\'' + literal + u'\'' : u'"' + literal + u'"';
            continue;
        }
        if (!c.isLetter())
        {
            result += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        while (i + count < length && pPattern[i + count] == c)
            ++count;
        switch (c.unicode())
        {
        case u'd':
            // Runs longer than the target pattern accepts are capped, so five 'd's still produce
            // "dddd".
            result += QString(qMin<qsizetype>(count, 4), u'd');
            break;
        case u'M':
            result += QString(qMin<qsizetype>(count, 4), u'm');
            break;
        case u'y':
            // Only the short date passes pWidenYear, so a locale's two-digit short-date year is
            // widened to "yyyy".
            result += count <= 2 && !pWidenYear ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
            // Qt's 12-hour and 24-hour letters both map to "h", with runs capped at two.
            result += QString(qMin<qsizetype>(count, 2), u'h');
            break;
        case u'm':
            result += QString(qMin<qsizetype>(count, 2), u'n');
            break;
        case u's':
            result += QString(qMin<qsizetype>(count, 2), u's');
            break;
        case u'z':
            result += count == 1 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        case u'a':
        case u'A':
            result += QStringLiteral("AMPM");
            // This consumes one 'p' or 'P' after the 'a', so Qt's "AP" or "ap" becomes a single
            // "AMPM" and the 'p' is not emitted as a quoted literal.
            if (i + count < length && (pPattern[i + count] == u'p' || pPattern[i + count] == u'P'))
                ++count;
            break;
        case u't':
            // The time zone: dropped together with the blank before it.
            while (result.endsWith(u' '))
                result.chop(1);
            break;
        default:
            // Any other letter is emitted quoted as literal text, since in the run-time patterns
            // it might otherwise act as a pattern letter.
            result += u'"' + QString(count, c) + u'"';
            break;
        }
        i += count;
    }
    return result.trimmed();
}

// Returns the first unquoted character that is not a letter. Either quote sign toggles quoting, so
// "dd.mm.yyyy" gives '.', and a pattern with no such character gives pDefault.
QChar FirstSeparator(const QString& pPattern, QChar pDefault)
{
    bool quoted = false;
    for (const QChar c : pPattern)
    {
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c;
    }
    return pDefault;
}

// Turns no-break and narrow no-break spaces into plain blanks. This makes the locale's currency
// text comparable with the texts built in SetCurrency, and makes a blank group separator an
// ordinary space.
QString NormaliseBlanks(QString pText)
{
    pText.replace(QChar(0x00A0), u' ');
    pText.replace(QChar(0x202F), u' ');
    return pText;
}

// DecimalSeparator must already be set, because the currency decimals are found by locating it. In
// Create this function therefore runs last.
void SetCurrency(TFormatSettings& pSettings, const QLocale& pLocale)
{
    pSettings.CurrencyString = pLocale.currencySymbol();
    // For a currency text such as "1,00 €" with ',' as the decimal separator, the symbol is
    // removed to leave "1,00". The separator is at index 1 and the size is 4, giving 2 decimals.
    const QString positive = NormaliseBlanks(pLocale.toCurrencyString(1.0));
    const QString negative = NormaliseBlanks(pLocale.toCurrencyString(-1.0));
    QString number = positive;
    if (!pSettings.CurrencyString.isEmpty())
        number.remove(NormaliseBlanks(pSettings.CurrencyString));
    number = number.trimmed();
    const qsizetype point = number.indexOf(pSettings.DecimalSeparator);
    pSettings.CurrencyDecimals = point < 0 ? 0 : quint8(number.size() - point - 1);

    const QString symbol = NormaliseBlanks(pSettings.CurrencyString);
    pSettings.CurrencyFormat = 0;
    // This tries each positive layout and keeps the first whose text equals the locale's own; if
    // none matches, it falls back to 0.
    for (int format = 0; format <= 3; ++format)
        if (CurrencyPatternText(number, symbol, false, format, 0) == positive)
        {
            pSettings.CurrencyFormat = quint8(format);
            break;
        }
    pSettings.NegCurrFormat = 1;
    // The negative layouts 0 to 15 are tried in the same way against the text for -1.0, with 1 as
    // the fallback; the unsigned "1,00" number is reused for them.
    for (int format = 0; format <= 15; ++format)
        if (CurrencyPatternText(number, symbol, true, 0, format) == negative)
        {
            pSettings.NegCurrFormat = quint8(format);
            break;
        }
}

// fLock guards fCurrent, which stays null until the first FormatSettings call creates it.
struct TGlobalSettings
{
    std::mutex fLock;
    std::shared_ptr<const TFormatSettings> fCurrent;
};

TGlobalSettings& Global()
{
    // A function-local static is initialised once even under concurrent first calls.
    static TGlobalSettings global;
    return global;
}
} // namespace

TFormatSettings TFormatSettings::Create(const QLocale& pLocale)
{
    TFormatSettings s;
    // Qt returns the decimal point as a string; its first character is taken, or '.' when the
    // string is empty.
    s.DecimalSeparator = pLocale.decimalPoint().isEmpty() ? QChar(u'.') : pLocale.decimalPoint()[0];
    const QString group = pLocale.groupSeparator();
    // When the locale has no group separator, this stays a null QChar, which FixedMagnitude treats
    // as no grouping.
    s.ThousandSeparator = group.isEmpty() ? QChar() : NormaliseBlanks(group)[0];
    s.ShortDateFormat = FromQtPattern(pLocale.dateFormat(QLocale::ShortFormat), true);
    s.LongDateFormat = FromQtPattern(pLocale.dateFormat(QLocale::LongFormat), false);
    s.ShortTimeFormat = FromQtPattern(pLocale.timeFormat(QLocale::ShortFormat), false);
    s.LongTimeFormat = FromQtPattern(pLocale.timeFormat(QLocale::LongFormat), false);
    // The separators are read from the converted patterns, so characters inside quoted literals
    // are skipped.
    s.DateSeparator = FirstSeparator(s.ShortDateFormat, u'/');
    s.TimeSeparator = FirstSeparator(s.LongTimeFormat, u':');
    // Where the comma is the decimal separator, lists are separated by semicolons.
    s.ListSeparator = s.DecimalSeparator == u',' ? QChar(u';') : QChar(u',');
    s.TimeAMString = pLocale.amText();
    s.TimePMString = pLocale.pmText();
    for (int month = 1; month <= 12; ++month)
    {
        s.ShortMonthNames[month - 1] = pLocale.monthName(month, QLocale::ShortFormat);
        s.LongMonthNames[month - 1] = pLocale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day)
    {
        const int qtDay = day == 0 ? 7 : day; // Qt counts from Monday
        s.ShortDayNames[day] = pLocale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[day] = pLocale.dayName(qtDay, QLocale::LongFormat);
    }
    SetCurrency(s, pLocale);
    return s;
}

// These are fixed values, with month and day names from Qt's C locale. Only this path sets
// TwoDigitYearCenturyWindow; Create leaves it at its default.
TFormatSettings TFormatSettings::Invariant()
{
    TFormatSettings s;
    s.CurrencyString = QString(QChar(0x00A4));
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = u',';
    s.DecimalSeparator = u'.';
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ListSeparator = u',';
    s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, dd mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    const QLocale c = QLocale::c();
    for (int month = 1; month <= 12; ++month)
    {
        s.ShortMonthNames[month - 1] = c.monthName(month, QLocale::ShortFormat);
        s.LongMonthNames[month - 1] = c.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day)
    {
        const int qtDay = day == 0 ? 7 : day;
        s.ShortDayNames[day] = c.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[day] = c.dayName(qtDay, QLocale::LongFormat);
    }
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

std::shared_ptr<const TFormatSettings> FormatSettings()
{
    TGlobalSettings& global = Global();
    std::lock_guard lock(global.fLock);
    // The first read builds the settings from the default QLocale.
    if (!global.fCurrent)
        global.fCurrent =
            std::make_shared<const TFormatSettings>(TFormatSettings::Create(QLocale()));
    return global.fCurrent;
}

void SetFormatSettings(const TFormatSettings& pSettings)
{
    // The copy is made before the lock is taken, so the lock only covers the pointer swap.
    auto settings = std::make_shared<const TFormatSettings>(pSettings);
    TGlobalSettings& global = Global();
    std::lock_guard lock(global.fLock);
    global.fCurrent.swap(settings);
    // The previous settings are released outside the lock, by the last snapshot holding them.
}

void ResetFormatSettings()
{
    ResetFormatSettings(QLocale());
}

namespace
{
struct TUserShortDate
{
    std::mutex fLock;
    QString fFormat;
    QString fSeparator;
};

TUserShortDate& UserShortDate()
{
    static TUserShortDate value;
    return value;
}

// An empty user format means there is no override. Only the first character of the user separator
// is used, and an empty separator keeps the locale's.
void ApplyUserShortDate(TFormatSettings& pSettings)
{
    TUserShortDate& user = UserShortDate();
    std::lock_guard lock(user.fLock);
    if (user.fFormat.isEmpty())
        return;
    pSettings.ShortDateFormat = user.fFormat;
    if (!user.fSeparator.isEmpty())
        pSettings.DateSeparator = user.fSeparator.at(0);
}
} // namespace

void ResetFormatSettings(const QLocale& pLocale)
{
    TFormatSettings settings = TFormatSettings::Create(pLocale);
    // The user short-date override is reapplied so that it survives a rebuild from a locale.
    ApplyUserShortDate(settings);
    SetFormatSettings(settings);
}

void SetUserShortDateFormat(const QString& pFormat, const QString& pDateSeparator)
{
    {
        // The inner block releases this lock before ApplyUserShortDate takes it again; std::mutex
        // is not recursive.
        TUserShortDate& user = UserShortDate();
        std::lock_guard lock(user.fLock);
        user.fFormat = pFormat;
        user.fSeparator = pDateSeparator;
    }
    // This starts from the current snapshot instead of the locale, so settings installed by
    // SetFormatSettings are kept apart from the short date.
    TFormatSettings settings = *FormatSettings();
    ApplyUserShortDate(settings);
    SetFormatSettings(settings);
}

// The current snapshot pointer is saved before the temporary settings replace it.
TFormatSettingsGuard::TFormatSettingsGuard(const TFormatSettings& pTemporary)
    : fSaved(FormatSettings())
{
    SetFormatSettings(pTemporary);
}

TFormatSettingsGuard::~TFormatSettingsGuard()
{
    // This restores exactly the saved snapshot without copying it, discarding any settings
    // installed since, including by other threads. Nested guards therefore restore correctly only
    // when destroyed in reverse order.
    TGlobalSettings& global = Global();
    std::lock_guard lock(global.fLock);
    global.fCurrent = fSaved;
}
