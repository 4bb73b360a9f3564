/*
 * Turns an accepted message into one text line. The instance FormatLine reads the template under
 * its own lock and passes it, with the current local time, to the static FormatLine. That one
 * fills the placeholders and appends the exception text.
 */
#include "core/log/TAbstractStringMessageHandler.h"

#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"

TAbstractStringMessageHandler::TAbstractStringMessageHandler()
    : fMessageFormat(DefaultMessageFormat())
{}

QString TAbstractStringMessageHandler::DefaultMessageFormat()
{
    return QStringLiteral("%DATE%T%TIME% -- %MESSAGELEVEL% [%CATEGORY%] %MESSAGE%");
}

QString TAbstractStringMessageHandler::LevelTag(TMessageLevel pMessageLevel)
{
    switch (pMessageLevel)
    {
    case mlSilent:
        return QStringLiteral("SLNT");
    case mlError:
        return QStringLiteral("ERRR");
    case mlWarning:
        return QStringLiteral("WARN");
    case mlInformation:
        return QStringLiteral("INFO");
    case mlDetail:
        return QStringLiteral("DTAL");
    case mlDebug:
        return QStringLiteral("DBUG");
    }
    // Reached only for a value outside the six named levels, which is then written as its number.
    return QString::number(int(pMessageLevel));
}

QString TAbstractStringMessageHandler::GetMessageFormat() const
{
    const std::lock_guard lock(fFormatLock);
    return fMessageFormat;
}

void TAbstractStringMessageHandler::SetMessageFormat(const QString& pMessageFormat)
{
    const std::lock_guard lock(fFormatLock);
    fMessageFormat = pMessageFormat;
}

QString TAbstractStringMessageHandler::FormatLine(const QString& pMessage,
                                                  const QString& pExceptionText,
                                                  const QString& pCategory,
                                                  TMessageLevel pMessageLevel) const
{
    // Checked here as well, so an empty message skips reading the template and the clock.
    if (pMessage.isEmpty())
        return pExceptionText;
    // GetMessageFormat returns a copy of the template, so the format lock is not held while the
    // placeholders are replaced.
    return FormatLine(GetMessageFormat(), QDateTime::currentDateTime(), pMessage, pExceptionText,
                      pCategory, pMessageLevel);
}

QString TAbstractStringMessageHandler::FormatLine(const QString& pMessageFormat,
                                                  const QDateTime& pNow, const QString& pMessage,
                                                  const QString& pExceptionText,
                                                  const QString& pCategory,
                                                  TMessageLevel pMessageLevel)
{
    if (pMessage.isEmpty())
        return pExceptionText;
    // The order matters: the message is put in last, so that placeholders inside it stay as
    // written, while one inside the category is still filled by the later steps.
    // The date is written the same everywhere; the time takes the settings' time separator.
    const TDateTime now = QDateTimeToDateTime(pNow);
    const auto settings = FormatSettings();
    // Example: the template "%MESSAGELEVEL% [%CATEGORY%] %MESSAGE%" with mlWarning, category "IO",
    // message "disk full" and exception text "E: x" gives "WARN [IO] disk full E: x".
    QString line = pMessageFormat;
    line.replace(QLatin1String("%DATE%"),
                 FormatDateTime(QStringLiteral("yyyy-mm-dd"), now, *settings));
    line.replace(QLatin1String("%TIME%"),
                 FormatDateTime(QStringLiteral("hh:nn:ss"), now, *settings));
    line.replace(QLatin1String("%MESSAGELEVEL%"), LevelTag(pMessageLevel));
    // An empty category leaves the brackets empty, as in "INFO [] text" with the default template.
    line.replace(QLatin1String("%CATEGORY%"), pCategory);
    line.replace(QLatin1String("%MESSAGE%"), pMessage);
    // The exception text is appended after the filled template rather than through a placeholder,
    // so it appears even when the template has no place for it.
    if (!pExceptionText.isEmpty())
        line += u' ' + pExceptionText;
    return line;
}
