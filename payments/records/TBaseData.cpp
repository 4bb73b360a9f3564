/*
 * Keeps a record's fault set, repairs single texts (transliteration, slashes, marking unusable
 * values) and owns one country table shared by all callers. BuildCountryTable builds the table
 * lazily under a mutex, and DestroyCountries drops it. Both reach the table and the mutex only
 * through function-local statics, so neither exists before its first use.
 */
#include "payments/records/TBaseData.h"

#include "core/errors/Exceptions.h"
#include "payments/records/TCountryData.h"
#include "payments/records/TLatinText.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include <mutex>

TBaseData::TBaseData()
{
    // A base constructor call dispatches to TBaseData::Reset even in a derived record, because the
    // derived part is not constructed yet.
    Reset();
}

void TBaseData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    if (!pData)
        throw EArgumentNilException(QStringLiteral("pData"));
    // Only the fault set is copied; TAccountData::Assign copies its own fields after calling this.
    fErrors = pData->GetErrors();
}

void TBaseData::Reset()
{
    fErrors = TErrors{deEmpty};
}

QString TBaseData::Transliterate(const QString& pText)
{
    return TLatinText::Transliterate(pText);
}

QString TBaseData::FixSlashes(const QString& pText)
{
    QString result = pText;
    // The replace repeats until none is left, because one pass over "///" leaves "//". After the
    // loop at most one slash sits at each end, so "/a//b/" becomes "a/b" and "/" becomes empty.
    while (result.contains(QLatin1String("//")))
        result.replace(QLatin1String("//"), QLatin1String("/"));
    if (result.startsWith(u'/'))
        result.remove(0, 1);
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString TBaseData::CrippleValue(const QString& pText, int pWidth)
{
    // A text shorter than the width is returned unmarked, but one exactly as long as the width is
    // still marked. With width 5, "ABCDEFGH" is cut to "ABCDE" and then becomes "ABCD!".
    if (pText.size() < pWidth)
        return pText;
    QString result = pText.left(pWidth);
    // A cut text made only of the DTA-only signs (& * $ % Ä Ö Ü ß) already fails every SEPA
    // rule; anything else gets the mark that no validator accepts.
    static const QRegularExpression sepaChar(QStringLiteral("[A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,' ]"));
    static const QRegularExpression nonDTAChar(QStringLiteral("[^A-Z0-9 \\.,\\-/\\+&\\*\\$%ÄÖÜß]"));
    if (result.contains(sepaChar) || result.contains(nonDTAChar))
    {
        result.truncate(qMax(pWidth - 1, 0));
        result += u'!';
    }
    return result;
}

namespace
{
// A function-local static is created on its first call, thread-safely since C++11, so the mutex
// exists before any lookup needs it.
std::mutex& CountryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TCountryTable>& CountryTable()
{
    // The slot is empty until BuildCountryTable fills it, and empty again after DestroyCountries.
    static std::shared_ptr<const TCountryTable> table;
    return table;
}

std::shared_ptr<const TCountryTable> MakeCountryTable()
{
    struct TCountryRow
    {
        const char16_t* ISO;
        const char16_t* Name;
        int IBANLength;
        const char16_t* Currency;
        const char16_t* CurrencyName;
    };
    // Replaced currencies (EEK, LVL, LTL, SKK) stay: callers only read the names.
    static const TCountryRow rows[] = {
        {u"AD", u"Andorra", 24, u"EUR", u"Euro"},
        {u"BE", u"Belgien", 16, u"EUR", u"Euro"},
        {u"BA", u"Bosnien und Herzegowina", 20, u"BAM", u"Konvertible Mark"},
        {u"BG", u"Bulgarien", 22, u"BGN", u"Bulgarische Lew"},
        {u"DK", u"Dänemark", 18, u"DKK", u"Dänische Krone"},
        {u"DE", u"Deutschland", 22, u"EUR", u"Euro"},
        {u"EE", u"Estland", 20, u"EEK", u"Estische Krone"},
        {u"FO", u"Färöer", 18, u"DKK", u"Dänische Krone"},
        {u"FI", u"Finnland", 18, u"EUR", u"Euro"},
        {u"FR", u"Frankreich", 27, u"EUR", u"Euro"},
        {u"GI", u"Gibraltar", 23, u"GIP", u"Gibraltar-Pfund"},
        {u"GR", u"Griechenland", 27, u"EUR", u"Euro"},
        {u"GL", u"Grönland", 18, u"DKK", u"Dänische Krone"},
        {u"IE", u"Irland", 22, u"EUR", u"Euro"},
        {u"IS", u"Island", 26, u"ISK", u"Isländische Krone"},
        {u"IL", u"Israel", 23, u"ILS", u"Schekel"},
        {u"IT", u"Italien", 27, u"EUR", u"Euro"},
        {u"HR", u"Kroatien", 21, u"HRK", u"Kuna"},
        {u"LV", u"Lettland", 21, u"LVL", u"Lats"},
        {u"LI", u"Liechtenstein", 21, u"CHF", u"Schweizer Franken"},
        {u"LT", u"Litauen", 20, u"LTL", u"Litas"},
        {u"LU", u"Luxemburg", 20, u"EUR", u"Euro"},
        {u"MT", u"Malta", 31, u"EUR", u"Euro"},
        {u"MA", u"Marokko", 24, u"MAD", u"Dirham"},
        {u"MK", u"Mazedonien", 19, u"MKD", u"Mazedonischer Denar"},
        {u"MC", u"Monaco", 27, u"EUR", u"Euro"},
        {u"NL", u"Niederlande", 18, u"EUR", u"Euro"},
        {u"NO", u"Norwegen", 15, u"NOK", u"Norwegische Krone"},
        {u"AT", u"Österreich", 20, u"EUR", u"Euro"},
        {u"PL", u"Polen", 28, u"PLN", u"Złoty"},
        {u"PT", u"Portugal", 25, u"EUR", u"Euro"},
        {u"RO", u"Rumänien", 24, u"RON", u"Leu"},
        {u"SM", u"San Marino", 27, u"EUR", u"Euro"},
        {u"SE", u"Schweden", 24, u"SEK", u"Schwedische Krone"},
        {u"CH", u"Schweiz", 21, u"CHF", u"Schweizer Franken"},
        {u"RS", u"Serbien", 22, u"RSD", u"Serbischer Dinar"},
        {u"SK", u"Slowakei", 24, u"SKK", u"Slowakische Krone"},
        {u"SI", u"Slowenien", 19, u"EUR", u"Euro"},
        {u"ES", u"Spanien", 24, u"EUR", u"Euro"},
        {u"CZ", u"Tschechien", 24, u"CZK", u"Tschechische Krone"},
        {u"TN", u"Tunesien", 24, u"TND", u"Tunesischer Dinar"},
        {u"HU", u"Ungarn", 28, u"HUF", u"Forint"},
        {u"GB", u"Vereinigtes Königreich", 22, u"GBP", u"Pfund Sterling"},
        {u"CY", u"Zypern", 28, u"EUR", u"Euro"},
    };
    auto table = std::make_shared<TCountryTable>();
    table->reserve(std::size(rows));
    // The table is keyed by the ISO code as written; a second row with the same code would replace
    // the first, as QHash::insert does.
    for (const TCountryRow& row : rows)
    {
        const QString iso = QString::fromUtf16(row.ISO);
        table->insert(iso, std::make_shared<TCountryData>(iso, QString::fromUtf16(row.Name),
                                                          row.IBANLength,
                                                          QString::fromUtf16(row.Currency),
                                                          QString::fromUtf16(row.CurrencyName)));
    }
    return table;
}
} // namespace

std::shared_ptr<const TCountryTable> TBaseData::BuildCountryTable()
{
    // Cheap insurance: lookups from a worker (an import) must not build the table twice.
    const std::lock_guard lock(CountryMutex());
    std::shared_ptr<const TCountryTable>& table = CountryTable();
    // The table is built once, and later calls return the same table until DestroyCountries
    // empties the slot.
    if (!table)
        table = MakeCountryTable();
    // The caller gets its own shared-pointer copy, so its table stays alive even if
    // DestroyCountries runs meanwhile.
    return table;
}

void TBaseData::DestroyCountries()
{
    const std::lock_guard lock(CountryMutex());
    // This only drops the shared slot; the next BuildCountryTable builds a fresh table.
    CountryTable().reset();
}
