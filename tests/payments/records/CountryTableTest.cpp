/*
 * Checks the country table that TBaseData builds. It holds 44 countries keyed by the exact
 * upper-case ISO code, each with a name, an IBAN length and a currency. The table is built once
 * and shared until DestroyCountries drops it.
 */
#include "payments/records/ICountryData.h"
#include "payments/records/TBaseData.h"

#include <gtest/gtest.h>

TEST(CountryTable, HoldsTheFortyFourCountriesByExactISOCode)
{
    const auto table = TBaseData::BuildCountryTable();
    ASSERT_EQ(table->size(), 44);
    const auto austria = table->value(QStringLiteral("AT"));
    ASSERT_TRUE(austria);
    EXPECT_EQ(austria->GetName(), QStringLiteral("Österreich"));
    EXPECT_EQ(austria->GetIBANLength(), 20);
    EXPECT_EQ(austria->GetCurrencyCode(), QStringLiteral("EUR"));
    const auto poland = table->value(QStringLiteral("PL"));
    ASSERT_TRUE(poland);
    EXPECT_EQ(poland->GetCurrencyName(), QStringLiteral("Złoty"));
    EXPECT_EQ(table->value(QStringLiteral("GB"))->GetName(),
              QStringLiteral("Vereinigtes Königreich"));
    // Replaced currencies stay as they were.
    EXPECT_EQ(table->value(QStringLiteral("EE"))->GetCurrencyCode(), QStringLiteral("EEK"));
    // Lookup is case-sensitive, and unlisted countries are simply absent.
    EXPECT_FALSE(table->contains(QStringLiteral("at")));
    EXPECT_FALSE(table->contains(QStringLiteral("US")));
}

TEST(CountryTable, IsBuiltOnceUntilDestroyed)
{
    const auto first = TBaseData::BuildCountryTable();
    EXPECT_EQ(TBaseData::BuildCountryTable(), first);
    // DestroyCountries only drops the cached table; the next BuildCountryTable creates a new
    // object.
    TBaseData::DestroyCountries();
    const auto rebuilt = TBaseData::BuildCountryTable();
    EXPECT_NE(rebuilt, first);
    // A holder of the old table keeps a usable table.
    EXPECT_EQ(first->size(), 44);
}
