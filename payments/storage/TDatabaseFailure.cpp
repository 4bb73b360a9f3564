/*
 * Sorts a database failure into a full disk, a database held by someone else or any other failure
 * by searching the error's text, and turns the first two kinds into a German message for the user.
 * KindOf first builds one text from whichever exception type it recognizes, so the kind is found
 * whether the driver's error arrives directly or wrapped.
 */
#include "payments/storage/TDatabaseFailure.h"

#include "core/errors/Exceptions.h"
#include "payments/storage/EDatabaseError.h"

TDatabaseFailure::TKind TDatabaseFailure::KindOf(const std::exception& pError)
{
    QString text;
    // The driver's text and the message are joined with a space so that one search covers both; an
    // Exception contributes its inner message as well, and any other exception only its what()
    // text.
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&pError))
        text = database->DriverText() + u' ' + database->Message();
    else if (const auto* own = dynamic_cast<const Exception*>(&pError))
        text = own->Message() + u' ' + own->InnerMessage();
    else
        text = QString::fromLocal8Bit(pError.what());
    // SQLite's words for SQLITE_FULL, and for SQLITE_BUSY and SQLITE_LOCKED.
    if (text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
        return dfDiskFull;
    // Full disk is tested first, so a text that names both a full disk and a lock yields
    // dfDiskFull. The matches are case-insensitive substrings, so "DATABASE IS LOCKED" counts too.
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive))
        return dfLocked;
    return dfOther;
}

QString TDatabaseFailure::UserText(TKind pKind, const QString& pResult)
{
    switch (pKind)
    {
    // An empty text marks that neither of the two special messages applies.
    case dfOther:
        return {};
    case dfDiskFull:
        return QStringLiteral("Der Datenträger, auf dem die Datenbank liegt, ist voll: Die "
                              "Buchungen konnten nicht gespeichert werden. %1\r\n\r\nBitte "
                              "schaffen Sie Platz auf diesem Datenträger, z. B. indem Sie nicht "
                              "mehr benötigte Dateien löschen, und versuchen Sie es dann erneut.")
            .arg(pResult);
    case dfLocked:
        return QStringLiteral("Die Datenbank wird gerade von einem anderen Programm benutzt: Die "
                              "Buchungen konnten nicht gespeichert werden. %1\r\n\r\nBitte "
                              "warten Sie, bis das andere Programm (z. B. ein zweites Remitra "
                              "oder eine Datensicherung) fertig ist, oder beenden Sie es, und "
                              "versuchen Sie es dann erneut.")
            .arg(pResult);
    }
    // Reached only for a value outside the three enumerators, such as a quint8 cast to TKind.
    return {};
}
