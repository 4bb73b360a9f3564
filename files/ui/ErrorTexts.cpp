/*
 * Turns fault kinds of payment records into German texts and into lines for an error list.
 * ErrorText maps each kind to a sentence and builds the common wordings through Invalid and
 * Altered. ErrorListEntries walks every kind set in a fault set in enum order and filters them for
 * the account's IBAN or account-number mode. It pairs each remaining text with the account, name
 * and bank columns that ColumnsOf takes from the record. ErrorListHeading and UnlistedFaultsText
 * supply the lines a list puts above and below these entries, and both the error list window and
 * the console report use these functions.
 */
#include "files/ui/ErrorTexts.h"

#include "core/errors/SysUtilsExceptions.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"

namespace
{
// pFeminine picks the article: true gives "Die", false gives "Der". For example, Invalid("Betrag",
// false) yields "Der Betrag ist ungültig.". Neuter nouns do not fit either form and are written
// out in ErrorText instead.
QString Invalid(const QString& pWhat, bool pFeminine = true)
{
    return (pFeminine ? QStringLiteral("Die %1 ist ungültig.")
                      : QStringLiteral("Der %1 ist ungültig."))
        .arg(pWhat);
}

// Uses the same article choice as Invalid but has no default, so every caller states the gender.
// Altered("Name", false) gives "Der Name wurde/wird verändert um den Vorgaben zu entsprechen.".
QString Altered(const QString& pWhat, bool pFeminine)
{
    return (pFeminine
                ? QStringLiteral("Die %1 wurde/wird verändert um den Vorgaben zu entsprechen.")
                : QStringLiteral("Der %1 wurde/wird verändert um den Vorgaben zu entsprechen."))
        .arg(pWhat);
}
// Each column starts as "-", so a record that supplies no value still fills all three columns of
// its line.
struct TRecordColumns
{
    QString Account = QStringLiteral("-");
    QString Name = QStringLiteral("-");
    QString Bank = QStringLiteral("-");
};

// Tries the record types in turn and takes the columns from the first one that matches. An account
// gives its own IBAN, name and BIC. A booking gives those of its other account, or all "-" if it
// has none. A mandate puts debtor IBAN, reference and creditor ID into the account, name and bank
// columns. A null pointer or any other type falls through to all "-".
TRecordColumns ColumnsOf(const std::shared_ptr<IBaseData>& pData)
{
    TRecordColumns columns;
    if (const auto account = std::dynamic_pointer_cast<IAccountData>(pData))
        return {account->GetIBAN(), account->GetName(), account->GetBIC()};
    if (const auto booking = std::dynamic_pointer_cast<IBookingData>(pData))
    {
        if (const auto other = booking->GetOtherAccount())
            return {other->GetIBAN(), other->GetName(), other->GetBIC()};
        return columns;
    }
    if (const auto mandate = std::dynamic_pointer_cast<IMandateData>(pData))
        return {mandate->GetDebitorIBAN(), mandate->GetReference(), mandate->GetCreditorID()};
    return columns;
}
} // namespace

// Every named kind except dePaymentInformationID returns from inside the switch. That kind breaks
// out, as does a value that matches no case, and both reach the throw at the end.
QString ErrorText(TError pError)
{
    switch (pError)
    {
    case deBankUnknown:
        return QStringLiteral("Zur BIC bzw. BLZ wurde im Verzeichnis kein Institut gefunden.");
    case deBIC:
    // BIC and bank-code faults share one text, so the two kinds cannot be told apart by their text
    // alone.
    case deBLZ:
        return Invalid(QStringLiteral("BIC oder BLZ"));
    case deCreditorID:
        return Invalid(QStringLiteral("Gläubiger-ID"));
    case deIBAN:
        return Invalid(QStringLiteral("IBAN"));
    case deKTO:
        return Invalid(QStringLiteral("Kto.-Nr."));
    case deName:
        return QStringLiteral("Es wurde kein oder ein ungültiger Name angegeben.");
    case deNameAltered:
        return Altered(QStringLiteral("Name"), false);
    case deIBANBICMismatch:
        return QStringLiteral("IBAN und BIC passen nicht zueinander.");
    case deAccountNameInvalid:
        // This is the only case that appends a second sentence to an Invalid text; the leading
        // space in the literal separates the two sentences.
        return Invalid(QStringLiteral("Kontenbezeichnung")) +
               QStringLiteral(" Möglicherweise existiert bereits ein Konto mit identischem Namen "
                              "(unabhängig von Groß- und Kleinschreibung).");
    case deUnsupportedSEPAVersionForCOR1:
        return QStringLiteral("Das SEPA-Lastschrift-Verfahren \"COR1\" wird erst ab SEPA-Version "
                              "2.7 unterstützt.");
    case deCreditorAddress:
        return Invalid(QStringLiteral("Gläubiger-Adresse"));
    case deAmount:
        return Invalid(QStringLiteral("Betrag"), false);
    case deEndToEndId:
        return Altered(QStringLiteral("Ende-zu-Ende-Referenz"), true);
    case deExecutionDateNotRecognized:
        // Said as it is: the booking keeps no date in its place and is never sent before the
        // date is corrected.
        return QStringLiteral("Das Ausführungsdatum wurde nicht erkannt. Die Buchung bleibt offen "
                              "und wird erst exportiert, wenn das Datum korrigiert ist.");
    case deMandateMismatch:
        return QStringLiteral(
            "Ein Mandat mit gleicher Referenz existiert für einen anderen Zahlungspflichtigen.");
    case dePurposeMissing:
        return QStringLiteral("Es wurde kein Verwendungszweck angegeben.");
    case dePurposeDTAAltered:
        return Altered(QStringLiteral("DTA-Verwendungszweck"), false);
    case dePurposeSEPAAltered:
        return Altered(QStringLiteral("SEPA-Verwendungszweck"), false);
    case deUnknownVariable:
        return QStringLiteral("Der Verwendungszweck enthält eine unbekannte Variable.");
    case deMandateExpired:
        return QStringLiteral("Das Mandat ist bereits ausgelaufen.");
    case deMandateFirstBeforeGrant:
        return QStringLiteral("Das Erstlastschriftdatum lag vor dem Mandatsausstellungsdatum und "
                              "wurde korrigiert.");
    case deMandateGrantDateInFuture:
        return QStringLiteral("Das Ausstellungdatum des Mandats liegt in der Zukunft.");
    case deMandateReference:
        return Invalid(QStringLiteral("Mandatsreferenz"));
    case deMandateUsedSingle:
        return QStringLiteral("Nur Mehrfachmandate können wieder verwendet werden.");
    case deMandateNotRecurring:
        return QStringLiteral("Zu einer Lastschrift wurde ein Erstlastschriftdatum angegeben, aber "
                              "keine Mandatsreferenz. Die Lastschrift wird als Erstlastschrift "
                              "betrachtet.");
    case dePaymentInformationID:
        break;
    case deMandateDateCorrected:
        return QStringLiteral("Das Datum des Mandats wurde korrigiert bzw. gesetzt.");
    case deMandateDoesNotMatch:
        return QStringLiteral("Gläubiger-ID bzw. Zahlungspflichtiger-IBAN passen nicht zum "
                              "zuzuweisenden Mandat.");
    case deExecutionDate:
        // "Ausführungsdatum" is neuter, so its article "Das" is written here rather than going
        // through Invalid.
        return QStringLiteral("Das %1 ist ungültig.").arg(QStringLiteral("Ausführungsdatum"));
    case deMandateTypeNotRecognized:
        return QStringLiteral("Die Mandatsart in der SEPA-XML-Datei ist ungültig. Das Mandat wird "
                              "als Einzelmandat betrachtet.");
    case deDebitTypeInvalidReset:
        return QStringLiteral("Das ausgewählte Lastschriftverfahren kann nicht mehr verwendet "
                              "werden. Lastschriften wurden deaktiviert.");
    case deOnlineBankingNotSupported:
        return QStringLiteral("Online-Banking wird von der eingerichteten Bank nicht unterstützt");
    case deBankUnsupportedSEPAVersionAltered:
        return QStringLiteral("Das ausgewählte Lastschriftverfahren kann nicht verwendet werden "
                              "und wurde geändert.");
    case deEmpty:
        return QStringLiteral("Die Buchung ist leer.");
    }
    throw EInvalidCast(QStringLiteral("Unknown Error in Enum."));
}

QList<TErrorListEntry> ErrorListEntries(const std::shared_ptr<IBaseData>& pData, TErrors pErrors,
                                        bool pConvertToIBAN)
{
    QList<TErrorListEntry> entries;
    // Computed before the loop because the purpose filter must know whether both kinds are set
    // before it reaches either of them.
    const bool bothPurposes =
        pErrors.Contains(dePurposeDTAAltered) && pErrors.Contains(dePurposeSEPAAltered);
    const TRecordColumns columns = ColumnsOf(pData);
    // Walking the ordinals instead of the set keeps the entries in enum order, whatever order the
    // faults were added in.
    for (std::size_t ordinal = 0; ordinal < cErrorCount; ++ordinal)
    {
        const auto error = static_cast<TError>(ordinal);
        if (!pErrors.Contains(error))
            continue;
        // Example with pConvertToIBAN true and faults deKTO, deIBAN, dePurposeDTAAltered and
        // dePurposeSEPAAltered: deKTO is skipped here and deIBAN passes the next test.
        // bothPurposes is true, so dePurposeDTAAltered is dropped, and the result holds deIBAN and
        // dePurposeSEPAAltered.
        if (pConvertToIBAN && (error == deKTO || error == deBLZ))
            continue;
        if (!pConvertToIBAN && (error == deIBAN || error == deBIC))
            continue;
        // One purpose kind is dropped only when both are set: the DTA one in IBAN mode, the SEPA
        // one otherwise. A single altered purpose is always kept.
        if (bothPurposes && error == (pConvertToIBAN ? dePurposeDTAAltered : dePurposeSEPAAltered))
            continue;
        // Every entry of one record repeats the same three columns. A set that contains
        // dePaymentInformationID makes ErrorText throw here, and no list is returned.
        entries.append({error, ErrorText(error), columns.Account, columns.Name, columns.Bank});
    }
    return entries;
}

QString ErrorListHeading(qsizetype pCount)
{
    // Zero and one both get the singular wording. For 5 the plural line reads "Die folgenden 5
    // Fehler und Warnungen traten bei dem Vorgang auf:".
    if (pCount < 2)
        return QStringLiteral(
            "Der folgende Fehler bzw. die folgende Warnung trat bei dem Vorgang auf:");
    return QStringLiteral("Die folgenden %1 Fehler und Warnungen traten bei dem Vorgang auf:")
        .arg(pCount);
}

QString UnlistedFaultsText(qsizetype pCount)
{
    // The count is inserted as it is; there is no singular form, so 1 reads "1 weitere fehlerhafte
    // Buchungen".
    return QStringLiteral("%1 weitere fehlerhafte Buchungen werden nicht einzeln aufgeführt; sie "
                          "sind gespeichert und als fehlerhaft gekennzeichnet.")
        .arg(pCount);
}
