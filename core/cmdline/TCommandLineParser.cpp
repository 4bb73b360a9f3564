/*
 * Implements switch lookups over either the process's parameters or a given command-line string,
 * plus the standard options. HandleStandardOptions scans the process parameters itself.
 * RegisterStandardSwitches instead gives the same options to a switch registry as commands. Both
 * paths end in the installed IStandardOptionServices. The /USERNAME and /PASSWORD values go into
 * one file-local record that outlives the walk, so the /PASSWORD command can check that a user was
 * named and the names can be read back later.
 */
#include "core/cmdline/TCommandLineParser.h"

#include "core/cmdline/ECommandLineParserException.h"
#include "core/cmdline/IStandardOptionServices.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Files.h"
#include "core/utils/StringUtils.h"

#include <QRegularExpression>

namespace
{
struct TRememberedUser
{
    QString userName;
    QString password;
};

// A function-local static, so the record exists from its first use until ForgetRememberedUser
// empties it.
TRememberedUser& RememberedUser()
{
    static TRememberedUser user;
    return user;
}

// Strips quotes only when both ends are quotes and there are at least two characters; a lone "\""
// is returned unchanged.
QString Dequoted(const QString& pText)
{
    if (pText.size() >= 2 && pText.startsWith(u'"') && pText.endsWith(u'"'))
        return pText.mid(1, pText.size() - 2);
    return pText;
}

// The items of a command line: split at blanks outside double quotes, quotes kept, each item
// trimmed. A run of blanks separates two items and makes none of its own, so that a value two
// blanks after its switch is still the item after the switch.
QStringList SplitAtBlanksKeepingQuotes(const QString& pText)
{
    QStringList items;
    SplitString(pText, items, u' ', u'"', true, true);
    // Drops the empty items a run of blanks leaves behind; "/A  x" yields "/A" and "x" instead of
    // "/A", "" and "x".
    items.removeAll(QString());
    return items;
}

// Accepts only the slash form, unlike IsSwitch, which also takes "-".
bool IsSlashSwitch(const QString& pParameter, const QLatin1String& pSwitch)
{
    return pParameter.compare(u'/' + QString(pSwitch), Qt::CaseInsensitive) == 0;
}
} // namespace

void TCommandLineParser::ApplyShortDateFormat(const QString& pFormat)
{
    // The first non-word character of the format becomes the separator: "dd.MM.yyyy" gives ".",
    // while "ddMMyyyy" gives an empty separator.
    static const QRegularExpression nonWordCharacter(QStringLiteral("\\W"));
    const QRegularExpressionMatch match = nonWordCharacter.match(pFormat);
    IStandardOptionServices::Get()->SetShortDateFormat(pFormat, match.hasMatch() ? match.captured()
                                                                                 : QString());
}

void TCommandLineParser::MarkShortcutAndEnd(const QString& pShortcutPath)
{
    const auto services = IStandardOptionServices::Get();
    // The shortcut is marked only when the file exists, but the application is told to end either
    // way; the result of the marking is not used.
    if (FileExists(pShortcutPath))
        services->SetShortcutRunAsAdministrator(pShortcutPath);
    services->EndWithoutMainWindow();
}

void TCommandLineParser::HandleStandardOptions()
{
    const int count = TProcessParameters::ParamCount();
    // Every standard switch needs a value, so the last parameter is not examined.
    for (int i = 1; i < count; ++i)
    {
        // The three checks follow one another without else. Each one looks at the item at i after
        // an earlier check may have moved i onto a value.
        if (IsSlashSwitch(TProcessParameters::ParamStr(i), QLatin1String("SETADMINFLAG")))
        {
            ++i;
            MarkShortcutAndEnd(TProcessParameters::ParamStr(i));
        }
        if (IsSlashSwitch(TProcessParameters::ParamStr(i), QLatin1String("SHORTDATEFORMAT")))
        {
            ++i;
            ApplyShortDateFormat(TProcessParameters::ParamStr(i));
        }
        if (IsSlashSwitch(TProcessParameters::ParamStr(i), QLatin1String("USERNAME")))
        {
            // The user name is the next item, and /PASSWORD is looked for two items further on.
            // "/USERNAME anna /PASSWORD pw" calls SupplyUser("anna", "pw"), and i += 3 plus the
            // loop's ++i step past "pw".
            const QString userName = TProcessParameters::ParamStr(i + 1);
            if (IsSlashSwitch(TProcessParameters::ParamStr(i + 2), QLatin1String("PASSWORD")))
            {
                IStandardOptionServices::Get()->SupplyUser(userName,
                                                           TProcessParameters::ParamStr(i + 3));
                i += 3;
            }
            else
            {
                // Without /PASSWORD right after the name, SupplyUser is not called here; only the
                // name is skipped.
                i += 1;
            }
        }
    }
    // Called after the scan whatever switches were found, including none.
    IStandardOptionServices::Get()->ProcessMailCommandLineOptions();
}

void TCommandLineParser::RegisterStandardSwitches(IQuorCommandLineParser& pParser)
{
    // All four switches act at the initialize moment and require a value.
    const TTimeMoments initialize{tmInitialize};
    pParser.RegisterCmdLineSwitch(
        QStringLiteral("SETADMINFLAG"),
        [](const ICommandLineItemPtr& pItem) { MarkShortcutAndEnd(pItem->GetValue()); }, initialize,
        veYes, true);
    pParser.RegisterCmdLineSwitch(
        QStringLiteral("SHORTDATEFORMAT"),
        [](const ICommandLineItemPtr& pItem) { ApplyShortDateFormat(pItem->GetValue()); },
        initialize, veYes, true);
    pParser.RegisterCmdLineSwitch(
        QStringLiteral("USERNAME"),
        [](const ICommandLineItemPtr& pItem) {
            // An empty user name ends the walk with exit code 0.
            if (pItem->GetValue().isEmpty())
                throw ECommandLineParserCriticalException(
                    QStringLiteral(
                        "You must not pass an empty string as value of /USERNAME parameter."),
                    0);
            RememberedUser().userName = pItem->GetValue();
        },
        initialize, veYes, true);
    pParser.RegisterCmdLineSwitch(
        QStringLiteral("PASSWORD"),
        [](const ICommandLineItemPtr& pItem) {
            // Depends on the /USERNAME command having already filled the record in this walk or an
            // earlier one; otherwise the walk ends with exit code 0.
            if (RememberedUser().userName.isEmpty())
                throw ECommandLineParserCriticalException(
                    QStringLiteral("You must not call command line parameter /PASSWORD without "
                                   "defining a user name via /USERNAME parameter before"),
                    0);
            RememberedUser().password = pItem->GetValue();
        },
        initialize, veYes, true);
    // Reads the record after all four switches are registered. Nothing is supplied while the user
    // name is empty, but an empty password is passed on as it is.
    if (!RememberedUser().userName.isEmpty())
        IStandardOptionServices::Get()->SupplyUser(RememberedUser().userName,
                                                   RememberedUser().password);
}

QString TCommandLineParser::ParamStrWithQuotes(int pIndex)
{
    const QStringList parameters = TProcessParameters::Get();
    // Index 0 is the program path; an index outside the list raises EStringListError instead of
    // returning an empty string.
    if (pIndex < 0 || pIndex >= parameters.size())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(pIndex));
    return parameters.at(pIndex);
}

bool TCommandLineParser::IsSwitch(int pParamIndex, const QString& pSwitch)
{
    // "/user" and "-USER" both match the switch "USER".
    const QString parameter = TProcessParameters::ParamStr(pParamIndex);
    return parameter.compare(u'/' + pSwitch, Qt::CaseInsensitive) == 0 ||
           parameter.compare(u'-' + pSwitch, Qt::CaseInsensitive) == 0;
}

QStringList TCommandLineParser::CommandLineItems(const QString& pCmdLine)
{
    // The process's own parameters are taken as they are: joining and splitting them again
    // could only lose what the shell already split.
    if (pCmdLine.isEmpty())
        return TProcessParameters::Get();
    return SplitAtBlanksKeepingQuotes(pCmdLine);
}

bool TCommandLineParser::FindSwitch(const QString& pSwitch, const QString& pCmdLine)
{
    return FindSwitch(pSwitch, CommandLineItems(pCmdLine));
}

bool TCommandLineParser::FindSwitch(const QString& pSwitch, const QStringList& pCmdLine)
{
    // Whatever the first character is gets skipped, so "xUSER" also matches "USER"; empty items
    // never match.
    for (const QString& item : pCmdLine)
        if (!item.isEmpty() && QStringView(item).mid(1).compare(pSwitch, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TCommandLineParser::FindPathAfterSwitch(const QString& pSwitch, const QString& pCmdLine)
{
    return FindPathAfterSwitch(pSwitch, CommandLineItems(pCmdLine));
}

QString TCommandLineParser::FindPathAfterSwitch(const QString& pSwitch, const QStringList& pCmdLine)
{
    for (qsizetype i = 0; i < pCmdLine.size(); ++i)
    {
        const QString& item = pCmdLine.at(i);
        if (!item.isEmpty() && QStringView(item).mid(1).compare(pSwitch, Qt::CaseInsensitive) == 0)
            return i + 1 < pCmdLine.size() ? Dequoted(pCmdLine.at(i + 1)) : QString();
    }
    return {};
}

bool TCommandLineParser::FindBooleanValueAfterSwitch(const QString& pSwitch, bool& pValue,
                                                     const QString& pCmdLine)
{
    // A missing switch gives empty text, which matches neither set, so pValue stays as it was.
    // "TRUE" is accepted, but "yes" is not.
    const QString text = FindPathAfterSwitch(pSwitch, pCmdLine);
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1")
    {
        pValue = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u"0")
    {
        pValue = false;
        return true;
    }
    return false;
}

QString TCommandLineParser::RememberedUserName()
{
    return RememberedUser().userName;
}

QString TCommandLineParser::RememberedPassword()
{
    return RememberedUser().password;
}

void TCommandLineParser::ForgetRememberedUser()
{
    // Empties the user name and the password together, so a later /PASSWORD again needs a
    // /USERNAME before it.
    RememberedUser() = {};
}
