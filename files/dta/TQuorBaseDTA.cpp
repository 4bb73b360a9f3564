/*
 * Implements the shared error path and the field checks of the DTAUS base. Each Validate routine
 * tests one value only while ValidateData is on and passes a failing value to DoError. Without
 * ShowWarnings, DoError throws EDTAException and nothing is logged. With ShowWarnings it logs the
 * text, passes it to the installed message box and returns, so the caller goes on after the check.
 * DoWarning does nothing at all unless ShowWarnings is set.
 */
#include "files/dta/TQuorBaseDTA.h"

#include "core/log/TCommonMessageManager.h"
#include "files/dta/EDTAException.h"

TQuorBaseDTA::TQuorBaseDTA() = default;
TQuorBaseDTA::~TQuorBaseDTA() = default;

void TQuorBaseDTA::SetPath(const QString& pValue)
{
    if (pValue.isEmpty())
        return;
    // Appends the slash only when it is missing, so "/data" and "/data/" both become "/data/";
    // callers join Path and a file name directly.
    fPath = pValue.endsWith(u'/') ? pValue : pValue + u'/';
}

QString TQuorBaseDTA::Version() const
{
    return QStringLiteral("TQuorDTA V4.1.2");
}

void TQuorBaseDTA::DoError(const QString& pText) const
{
    // When showing is on, the code after the throw runs and DoError returns, so every caller must
    // be ready to continue after a failed check.
    if (!fShowWarnings)
        throw EDTAException(pText);
    TCommonMessageManager::WriteError(QStringLiteral("TQuorDTA: ") + pText);
    if (fMessageBox)
        fMessageBox(QStringLiteral("Fehler"), pText);
}

void TQuorBaseDTA::DoWarning(const QString& pText) const
{
    if (!fShowWarnings)
        return;
    TCommonMessageManager::WriteWarning(QStringLiteral("TQuorDTA: ") + pText);
    if (fMessageBox)
        fMessageBox(QStringLiteral("Warnung"), pText);
}

void TQuorBaseDTA::ValidateBLZ(qint64 pValue) const
{
    // Eight digits means 10000000 to 99999999; a code entered as 01234567 arrives as 1234567 and
    // fails.
    if (FValidateData && (pValue < 10000000 || pValue > 99999999))
        DoError(QStringLiteral("Die Bankleitzahl muss genau 8 Zeichen besitzen."));
}

void TQuorBaseDTA::ValidateKontoNr(qint64 pValue) const
{
    if (FValidateData && (pValue < 10 || pValue > 9999999999LL))
        DoError(QStringLiteral("Die Kontonummer muss zwischen 10 und 9999999999 liegen."));
}

void TQuorBaseDTA::ValidateName(const QString& pValue) const
{
    if (FValidateData && pValue.trimmed().isEmpty())
        DoError(QStringLiteral("Der Buchungsempfänger muss angegeben werden."));
}

void TQuorBaseDTA::ValidateBetrag(Currency pValue) const
{
    // Currency() is zero, so zero passes and only negative amounts fail at the lower end;
    // FromUnits(1000000000) is an exclusive upper bound.
    if (FValidateData && (pValue < Currency() || pValue >= Currency::FromUnits(1000000000)))
        DoError(QStringLiteral("Der Betrag muss zwischen € 1 und € 999999999.99 liegen."));
}

void TQuorBaseDTA::ValidateVerwendungszwecke(int pCount) const
{
    if (FValidateData && pCount > 14)
        DoError(QStringLiteral("Es sind nicht mehr als 14 Verwendungszwecke erlaubt."));
}
