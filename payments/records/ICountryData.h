/*
 * Interface of one country-table row, with a getter and a setter for each of its five fields.
 */
#pragma once

#include <QString>

// One country of the country table: German name, IBAN length and currency.
class ICountryData
{
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~ICountryData() = default;

    virtual QString GetCurrencyCode() const = 0;
    virtual QString GetCurrencyName() const = 0;
    virtual int GetIBANLength() const = 0;
    virtual QString GetISOCode() const = 0;
    virtual QString GetName() const = 0;
    virtual void SetCurrencyCode(const QString& pCurrencyCode) = 0;
    virtual void SetCurrencyName(const QString& pCurrencyName) = 0;
    virtual void SetIBANLength(int pIBANLength) = 0;
    virtual void SetISOCode(const QString& pISOCode) = 0;
    virtual void SetName(const QString& pName) = 0;
};
