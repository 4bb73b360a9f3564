#include "files/ui/ErrorTexts.h"

#include "core/errors/SysUtilsExceptions.h"

namespace
{
QString Invalid(const QString& pWhat, bool pFeminine = true)
{
    return (pFeminine ? QStringLiteral("Die %1 ist ungültig.")
                      : QStringLiteral("Der %1 ist ungültig."))
        .arg(pWhat);
}

QString Altered(const QString& pWhat, bool pFeminine)
{
    return (pFeminine
                ? QStringLiteral("Die %1 wurde/wird verändert um den Vorgaben zu entsprechen.")
                : QStringLiteral("Der %1 wurde/wird verändert um den Vorgaben zu entsprechen."))
        .arg(pWhat);
}
} // namespace

QString ErrorText(TError pError)
{
    switch (pError)
    {
    case deBankUnknown:
        return QStringLiteral("Zur BIC bzw. BLZ wurde im Verzeichnis kein Institut gefunden.");
    case deBIC:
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
        return QStringLiteral("Das Ausführungsdatum wurde nicht erkannt und automatisch gesetzt.");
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
