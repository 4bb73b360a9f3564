/*
 * Formats the faults of an import as plain text lines and writes them to standard error in a
 * silent run. Lines walks the records of a TImportErrors and turns each record's faults into
 * entries through ErrorListEntries. It prefixes each entry with the booking caption and the field
 * from FieldOf, then frames the lines with the heading and the count of unlisted bookings. Write
 * takes the IBAN mode from the current account and does the output.
 */
#include "files/ui/TConsoleErrorList.h"

#include "core/options/TQUORCommonGlobalOptions.h"
#include "files/import/TImportErrors.h"
#include "files/ui/ErrorTexts.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"

#include <cstdio>

QStringList TConsoleErrorList::Lines(const TImportErrors& pErrors, const QString& pBookingCaption,
                                     bool pConvertToIBAN)
{
    QStringList lines;
    for (const TImportErrors::TEntry& record : pErrors)
    {
        if (record.Errors.IsEmpty())
            continue;
        // pBookingCaption needs a %1 placeholder; for row 3 and "Buchung %1" the prefix becomes
        // "Buchung 3".
        const QString booking = pBookingCaption.arg(record.Row);
        for (const TErrorListEntry& entry :
             ErrorListEntries(record.Data, record.Errors, pConvertToIBAN))
            lines << QStringLiteral("%1 (%2, %3, %4), %5: %6")
                         .arg(booking, entry.Name, entry.Account, entry.Bank, FieldOf(entry.Error),
                              entry.Text);
    }
    if (!lines.isEmpty())
        lines.prepend(ErrorListHeading(lines.size()));
    // The unlisted line is added even when there are no fault lines, and in that case it has no
    // heading.
    if (pErrors.Unlisted() > 0)
        lines << UnlistedFaultsText(pErrors.Unlisted());
    return lines;
}

void TConsoleErrorList::Write(const TImportErrors& pErrors, const QString& pBookingCaption)
{
    // Only a silent run writes. Any other run returns here, before the current account is read.
    if (!SilentMode())
        return;
    const std::shared_ptr<ISettingsAccountData> account = TCurrentAccount::GetInstance();
    const QStringList lines =
        Lines(pErrors, pBookingCaption, !account || account->GetConvertToIBAN());
    if (lines.isEmpty())
        return;
    // The text gets a final newline, is encoded as UTF-8 and written to stderr, then flushed at
    // once.
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Groups fault kinds by the field they concern. A value that matches no case gets "-". Unlike
// ErrorText, this has an answer for dePaymentInformationID.
QString TConsoleErrorList::FieldOf(TError pError)
{
    switch (pError)
    {
    case deBankUnknown:
    case deBIC:
    case deBLZ:
        return QStringLiteral("BIC / BLZ");
    case deIBAN:
    case deKTO:
        return QStringLiteral("IBAN / Kto.-Nr.");
    case deIBANBICMismatch:
        return QStringLiteral("IBAN / BIC");
    case deName:
    case deNameAltered:
        return QStringLiteral("Name");
    case deCreditorID:
        return QStringLiteral("Gläubiger-ID");
    case deAccountNameInvalid:
        return QStringLiteral("Kontenbezeichnung");
    case deCreditorAddress:
        return QStringLiteral("Gläubiger-Adresse");
    case deUnsupportedSEPAVersionForCOR1:
    case deDebitTypeInvalidReset:
    case deBankUnsupportedSEPAVersionAltered:
        return QStringLiteral("Lastschriftverfahren");
    case deAmount:
        return QStringLiteral("Betrag");
    case deEndToEndId:
        return QStringLiteral("Ende-zu-Ende-Referenz");
    case deExecutionDateNotRecognized:
    case deExecutionDate:
        return QStringLiteral("Ausführungsdatum");
    case dePurposeMissing:
    case dePurposeDTAAltered:
    case dePurposeSEPAAltered:
    case deUnknownVariable:
        return QStringLiteral("Verwendungszweck");
    case deMandateMismatch:
    case deMandateExpired:
    case deMandateFirstBeforeGrant:
    case deMandateGrantDateInFuture:
    case deMandateReference:
    case deMandateUsedSingle:
    case deMandateNotRecurring:
    case deMandateDateCorrected:
    case deMandateDoesNotMatch:
    case deMandateTypeNotRecognized:
        return QStringLiteral("Mandat");
    case dePaymentInformationID:
        return QStringLiteral("Sammlerreferenz");
    case deOnlineBankingNotSupported:
        return QStringLiteral("Online-Banking");
    case deEmpty:
        return QStringLiteral("Buchung");
    }
    return QStringLiteral("-");
}
