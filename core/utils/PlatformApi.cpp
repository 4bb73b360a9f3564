/*
 * Implements the platform helpers on top of Qt. Error texts come from SysErrorMessageText, with a
 * hexadecimal fallback. File masks all go through one case-folding wildcard matcher, which the
 * single, multiple and file-spec variants share. "%NAME%" expansion looks a name up in the process
 * environment first, then maps the other platform's names onto special folders, the temporary
 * folder, the user and the computer name. No state is kept between calls.
 */
#include "core/utils/PlatformApi.h"

#include "core/errors/SysErrorMessage.h"
#include "core/paths/TQuorShellFolder.h"
#include "core/utils/TSystem.h"

#include <QDir>
#include <QProcessEnvironment>

namespace
{
// Matches pText[pT..] against pSpec[pS..]; iterative with one backtrack point for "*".
bool MatchFrom(const QString& pText, const QString& pSpec)
{
    // starS and starT remember the last "*" and the text position it was tried at; a later
    // mismatch retries with the star absorbing one more character. Example: "readme" against "*.*"
    // lets the star take all six characters, then the leftover ".*" is accepted below, so the
    // result is true.
    qsizetype t = 0, s = 0, starS = -1, starT = 0;
    while (true)
    {
        if (s < pSpec.size() && pSpec[s] == u'*')
        {
            starS = s++;
            starT = t;
            continue;
        }
        if (t == pText.size())
        {
            // What is left matches nothing only when it is made of "*" and ".*": a final ".*"
            // also matches a name that has no extension.
            qsizetype rest = s;
            while (rest < pSpec.size())
            {
                if (pSpec[rest] == u'*')
                    ++rest;
                else if (pSpec.mid(rest, 2) == QLatin1String(".*"))
                    rest += 2;
                else
                    break;
            }
            if (rest == pSpec.size())
                return true;
        }
        else if (s < pSpec.size() &&
                 (pSpec[s] == u'?' || pSpec[s].toCaseFolded() == pText[t].toCaseFolded()))
        {
            ++s;
            ++t;
            continue;
        }
        // With no star seen, or once the star has swallowed the whole text, no retry is left.
        if (starS < 0 || starT >= pText.size())
            return false;
        s = starS + 1;
        t = ++starT;
    }
}

QString WindowsNameValue(const QString& pUpperName)
{
    const auto folder = [](TQuorShellFolder pFolder) {
        return SpecialFolderLocation(pFolder);
    };
    // GetTempFolder always ends in "/", which these names do not carry; a lone "/" keeps it, and
    // "/tmp/" becomes "/tmp".
    if (pUpperName == QLatin1String("TEMP") || pUpperName == QLatin1String("TMP"))
    {
        QString temp = GetTempFolder();
        if (temp.size() > 1)
            temp.chop(1);
        return temp;
    }
    if (pUpperName == QLatin1String("APPDATA"))
        return folder(SF_APPDATA);
    if (pUpperName == QLatin1String("LOCALAPPDATA"))
        return folder(SF_LOCAL_APPDATA);
    if (pUpperName == QLatin1String("PROGRAMDATA") ||
        pUpperName == QLatin1String("ALLUSERSPROFILE"))
        return folder(SF_COMMON_APPDATA);
    if (pUpperName == QLatin1String("PUBLIC"))
        return folder(SF_COMMON_DOCUMENTS);
    if (pUpperName == QLatin1String("USERPROFILE"))
        return folder(SF_PROFILE);
    if (pUpperName == QLatin1String("PROGRAMFILES") ||
        pUpperName == QLatin1String("PROGRAMFILES(X86)") ||
        pUpperName == QLatin1String("PROGRAMW6432"))
        return folder(SF_PROGRAM_FILES);
    if (pUpperName == QLatin1String("COMMONPROGRAMFILES"))
        return folder(SF_PROGRAM_FILES_COMMON);
    if (pUpperName == QLatin1String("WINDIR") || pUpperName == QLatin1String("SYSTEMROOT"))
        return folder(SF_WINDOWS);
    if (pUpperName == QLatin1String("USERNAME"))
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("USER"));
    if (pUpperName == QLatin1String("COMPUTERNAME"))
        return TSystem::GetComputerName();
    return {};
}

// A real variable wins over the mapped names, so a set TEMP is used as is; a variable set to an
// empty text still counts as defined, whereas a mapped name with an empty value does not.
std::optional<QString> VariableValue(const QString& pName)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(pName))
        return environment.value(pName);
    for (const QString& key : environment.keys())
        if (key.compare(pName, Qt::CaseInsensitive) == 0)
            return environment.value(key);
    const QString value = WindowsNameValue(pName.toUpper());
    if (!value.isEmpty())
        return value;
    return std::nullopt;
}
} // namespace

QString GetErrorMessageText(quint32 pCode)
{
    const QString text = SysErrorMessageText(pCode).trimmed();
    if (!text.isEmpty())
        return text;
    // Example: a code the table does not know, such as 5, gives "Error Code 0x00000005"; the
    // signed overload turns -1 into 0xFFFFFFFF first.
    return QStringLiteral("Error Code 0x") +
           QString::number(pCode, 16).toUpper().rightJustified(8, u'0');
}

QString GetErrorMessageText(qint32 pCode)
{
    return GetErrorMessageText(static_cast<quint32>(pCode));
}

bool PathMatchSpec(const QString& pFileName, const QString& pSpec)
{
    return MatchFrom(pFileName, pSpec);
}

bool PathMatchSpecMultiple(const QString& pFileName, const QString& pSpecs)
{
    for (QString mask : pSpecs.split(u';'))
    {
        while (mask.startsWith(u' '))
            mask.remove(0, 1);
        if (!mask.isEmpty() && MatchFrom(pFileName, mask))
            return true;
    }
    return false;
}

bool MatchesFileSpec(const QString& pFileName, const QString& pSpec)
{
    // Names with a dot still match when they end in one: "a." passes, but "a.b" fails because the
    // final "." must meet the end of the text.
    if (pSpec == QLatin1String("*."))
        return !pFileName.contains(u'.') || PathMatchSpec(pFileName, pSpec);
    if (pSpec.contains(QLatin1String("*.*")))
    {
        QString mask = pSpec;
        // For example "*.*" becomes "*.*.*"; a name without an extension reaches the end of the
        // text with only "*" and ".*" left, which the matcher accepts.
        if (mask.endsWith(QLatin1String("*.*")))
            mask += QLatin1String(".*");
        return PathMatchSpec(pFileName, mask);
    }
    return PathMatchSpec(pFileName, pSpec);
}

bool HasReparsePointAttribute(TAttributes pAttributes)
{
    return pAttributes != FileAttribute::cInvalid && (pAttributes & FileAttribute::cReparsePoint);
}

QString GetTempFolder()
{
    const QString temp = QDir::tempPath();
    return temp.endsWith(u'/') ? temp : temp + u'/';
}

QString ExpandEnvironmentVariables(const QString& pText)
{
    QString result;
    qsizetype i = 0;
    while (i < pText.size())
    {
        // A "%" without a partner ends the scan and is copied with the rest of the text.
        const qsizetype open = pText.indexOf(u'%', i);
        const qsizetype close = open < 0 ? -1 : pText.indexOf(u'%', open + 1);
        if (close < 0)
        {
            result += pText.mid(i);
            break;
        }
        result += pText.mid(i, open - i);
        const QString name = pText.mid(open + 1, close - open - 1);
        const std::optional<QString> value = name.isEmpty() ? std::nullopt : VariableValue(name);
        if (value)
        {
            result += *value;
            i = close + 1;
        }
        else
        {
            // Not a variable: the text stays as it is, and so does the closing "%".
            result += u'%' + name + u'%';
            // Example: with FOO unknown, "%FOO%BAR%" yields "%FOO%" and then "BAR%", since the
            // next search starts after FOO's closing "%" and finds no second one.
            i = close + 1;
        }
    }
    return result;
}
