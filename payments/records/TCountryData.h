/*
 * Holds one row of the country table: ISO code, name, IBAN length, and currency code and name. The
 * class only stores values, and each setter overwrites its field without any check, so any length
 * or code given is kept as it is.
 */
#pragma once

#include "payments/records/ICountryData.h"

// A plain country record of the country table.
class TCountryData : public ICountryData
{
public:
    // A default record has empty texts and an IBAN length of zero.
    TCountryData() = default;
    TCountryData(const QString& pISOCode, const QString& pName, int pIBANLength,
                 const QString& pCurrencyCode, const QString& pCurrencyName);

    QString GetCurrencyCode() const override { return fCurrencyCode; }
    QString GetCurrencyName() const override { return fCurrencyName; }
    int GetIBANLength() const override { return fIBANLength; }
    QString GetISOCode() const override { return fISOCode; }
    QString GetName() const override { return fName; }
    void SetCurrencyCode(const QString& pCurrencyCode) override { fCurrencyCode = pCurrencyCode; }
    void SetCurrencyName(const QString& pCurrencyName) override { fCurrencyName = pCurrencyName; }
    void SetIBANLength(int pIBANLength) override { fIBANLength = pIBANLength; }
    void SetISOCode(const QString& pISOCode) override { fISOCode = pISOCode; }
    void SetName(const QString& pName) override { fName = pName; }

private:
    QString fCurrencyCode;
    QString fCurrencyName;
    int fIBANLength = 0;
    QString fISOCode;
    QString fName; // German
};
