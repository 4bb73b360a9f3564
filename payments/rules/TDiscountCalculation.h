#pragma once

#include "core/rtl/Currency.h"

#include <QString>
#include <QStringList>

// A cash discount on an invoice amount and the purpose lines that document it, laid out for
// purpose lines of 27 characters: customer and invoice number, gross amount, percentage and
// discount, net amount, booking account. Amounts are written with the separators of the current
// format settings. The discount dialog shows and returns what this computes.
class TDiscountCalculation
{
public:
    static constexpr int cLineLength = 27;

    QString CustomerNumber;
    QString InvoiceNumber;
    // The texts as typed; a text that is no number counts as 0.
    QString GrossText;
    QString PercentText;
    QString BookingAccount;
    bool SmallDiscount = false;
    // The number of purpose lines the bookings have (option AnzVwz).
    int PurposeLines = 14;

    Currency Gross() const;
    double Percent() const;
    // The discount rounded to whole cents, halves to the even cent; 0 when the product cannot
    // be computed.
    Currency Discount() const;
    Currency Net() const { return Gross() - Discount(); }

    // The amount with two decimals and grouping, "-" when negative; with pSigned a positive
    // amount gets a "+".
    static QString AmountText(Currency pAmount, bool pSigned = false);
    // "2,00% SKONTO" for 2 percent.
    QString PercentText27() const;

    // The preview lines as the dialog shows them, in the order customer, invoice, gross,
    // discount, net, booking account.
    QString CustomerLine() const;
    QString InvoiceLine() const;
    QString GrossLine() const;
    QString DiscountLine() const;
    QString NetLine() const;
    QString AccountLine() const;

    // The purpose text to append to the booking; lines joined with "\r\n", empty when nothing
    // is filled in.
    QString DiscountPurpose() const;
};
