#pragma once

#include <QString>
#include <QStringList>

// Recognises a payment in free text copied from an invoice, an e-mail or a web page: payee,
// account number or IBAN, bank code or BIC, amount, end-to-end and mandate references, booking
// and debit type, and purpose lines. It only reads the text; the editor writes the result into
// a booking.
class TClipboardParser
{
public:
    struct TResult
    {
        // The text holds a whole payment: a payee, a valid IBAN and an amount above zero. Only
        // then may it become a booking. The fields are read whenever the text names an IBAN, or
        // an account number together with a bank code or BIC.
        bool Recognised = false;
        QString Name;    // at most 27 characters
        QString Account; // without blanks
        QString Bank;    // without blanks
        QString Amount;  // with the given decimal separator; empty when none was found
        QString EndToEndId;
        QString MandateReference;
        // The index of the booking-type box, -1 when the text names none.
        int BookingType = -1;
        // "Einzel", "Erst" or "Folge" as the debit-type box shows it; empty when none.
        QString DebitType;
        // Text under a purpose's label, in the order found; lines may be longer than a purpose
        // line. Unlabelled lines are never taken.
        QStringList Purposes;
    };

    // pWithoutFirstDebits: the account's SEPA rules know no first debits, so "Erst" is "Folge".
    static TResult Parse(const QString& pText, QChar pDecimalSeparator, bool pWithoutFirstDebits);
    // A candidate made fit for purpose lines: transliterated (umlauts spelt out, "&" as "+", "*",
    // "$" and "%" as ".", other letters to their Latin base), other characters outside the SEPA
    // set removed. Not cut: the caller cuts it into lines at blanks, after it reached its length.
    static QString CleanPurpose(const QString& pCandidate);
};
