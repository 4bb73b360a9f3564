/*
 * Builds a country record from the table's values; each argument fills the field of the same name.
 */
#include "payments/records/TCountryData.h"

TCountryData::TCountryData(const QString& pISOCode, const QString& pName, int pIBANLength,
                           const QString& pCurrencyCode, const QString& pCurrencyName)
    : fCurrencyCode(pCurrencyCode), fCurrencyName(pCurrencyName), fIBANLength(pIBANLength),
      fISOCode(pISOCode), fName(pName)
{}
