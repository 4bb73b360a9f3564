/*
 * Turns an errno value into a fixed German sentence for the user. Related codes share one
 * sentence, such as EACCES with EPERM or EBUSY with ETXTBSY. Any code without a sentence, 0
 * included, falls through to a generic form that carries the number and the C library's
 * description.
 */
#include "core/errors/ErrnoReason.h"

#include <cerrno>
#include <cstring>

QString ErrnoReason(int pErrno)
{
    switch (pErrno)
    {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    case EDQUOT:
        return QStringLiteral("Der Speicherplatz, der Ihnen auf dem Datenträger zusteht, ist "
                              "aufgebraucht.");
    case EFBIG:
        return QStringLiteral("Die Datei würde größer, als das System erlaubt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner wurde nicht gefunden.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner.");
    case EISDIR:
        return QStringLiteral("Der Pfad ist ein Ordner.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case ENOMEM:
        return QStringLiteral("Es ist nicht genügend Arbeitsspeicher verfügbar.");
    case EEXIST:
        return QStringLiteral("Die Datei ist bereits vorhanden.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird von einem anderen Prozess verwendet.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält zu viele symbolische Verknüpfungen.");
    // Unlisted codes leave the switch here. strerrordesc_np, a GNU extension, returns null for a
    // number it does not know, and the text below then shows a question mark instead of a
    // description.
    default:
        break;
    }
    // The number lets a reader look the rare rest up; the C library's name of it is English.
    return QStringLiteral("Systemfehler %1 (%2).")
        .arg(pErrno)
        .arg(QString::fromLocal8Bit(strerrordesc_np(pErrno) ? strerrordesc_np(pErrno) : "?"));
}
