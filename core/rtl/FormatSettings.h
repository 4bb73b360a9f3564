#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

class QLocale;

// The separators, patterns and names that number, money and date texts are written and read with.
// One process-wide instance is seeded from the default locale; value copies are passed explicitly
// where a caller needs other settings for a while (a file format, an import with its own decimal
// separator). Date and time patterns use the run-time pattern letters ("dd.mm.yyyy", "hh:nn:ss").
struct TFormatSettings
{
    // Positive money: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    quint8 CurrencyFormat = 0;
    // Negative money, 0 .. 15: "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-", "-1 $",
    // "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)".
    quint8 NegCurrFormat = 0;
    quint8 CurrencyDecimals = 2;
    QString CurrencyString;
    // A null thousands separator writes numbers without grouping.
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    // Index 0 is January.
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    // Index 0 is Sunday, as the day-of-week numbering 1 = Sunday.
    std::array<QString, 7> ShortDayNames;
    std::array<QString, 7> LongDayNames;
    // Two-digit years read within this many years before the current year, else the century after.
    quint16 TwoDigitYearCenturyWindow = 50;

    // The settings of a locale. Two-digit years in its short date pattern are widened to four, so
    // that dates written by the program are never ambiguous.
    static TFormatSettings Create(const QLocale& pLocale);
    // Locale-independent settings for file formats: "." decimal, "," thousands, "mm/dd/yyyy",
    // English names.
    static TFormatSettings Invariant();

    bool operator==(const TFormatSettings&) const = default;
};

// A snapshot of the process-wide settings. Taking a snapshot is safe from any thread; a change made
// meanwhile applies to later snapshots only.
std::shared_ptr<const TFormatSettings> FormatSettings();
void SetFormatSettings(const TFormatSettings& pSettings);
// Reads the settings again from the locale (the default locale when none is given). A short date
// format the user chose for this run is kept.
void ResetFormatSettings();
void ResetFormatSettings(const QLocale& pLocale);
// The user's own short date format for this run (a start-up switch gives it). Like a changed user
// setting it outlives every re-read of the locale; an empty separator keeps the locale's. An empty
// format removes it.
void SetUserShortDateFormat(const QString& pFormat, const QString& pDateSeparator);

// Installs other process-wide settings for its lifetime and restores the previous ones afterwards,
// also when an exception leaves the scope:
//     TFormatSettings settings = *FormatSettings();
//     settings.DecimalSeparator = u'.';
//     TFormatSettingsGuard guard(settings);
class TFormatSettingsGuard
{
public:
    explicit TFormatSettingsGuard(const TFormatSettings& pTemporary);
    ~TFormatSettingsGuard();
    TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
    TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

private:
    std::shared_ptr<const TFormatSettings> fSaved;
};
