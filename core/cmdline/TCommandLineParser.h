#pragma once

#include <QString>
#include <QStringList>

class IQuorCommandLineParser;

// Switch lookups that need no registration, and the standard options every program of the maker
// understands: running a shortcut as administrator, the short date format, logging on as another
// user and the mail hand-over of a restarted process.
class TCommandLineParser
{
public:
    // Acts on "/SETADMINFLAG", "/SHORTDATEFORMAT" and "/USERNAME" ("/PASSWORD") before any
    // window exists, then on the mail options of a restarted process.
    static void HandleStandardOptions();
    // Registers the four standard switches with the switch registry; they act at once. Then
    // supplies the user that they named.
    static void RegisterStandardSwitches(IQuorCommandLineParser& pParser);

    // Item pIndex of the process's parameters (0 is the program path); raises for an index
    // outside them.
    static QString ParamStrWithQuotes(int pIndex);
    // Parameter pParamIndex is "/" or "-" followed by the switch, letter case ignored.
    static bool IsSwitch(int pParamIndex, const QString& pSwitch);

    // Some item of the line, without its first character, is the switch (letter case ignored);
    // the first character may be any. An empty line means the process's parameters.
    static bool FindSwitch(const QString& pSwitch, const QString& pCmdLine = {});
    static bool FindSwitch(const QString& pSwitch, const QStringList& pCmdLine);
    // The item after the first item that FindSwitch matches, without enclosing double quotes;
    // empty when there is none.
    static QString FindPathAfterSwitch(const QString& pSwitch, const QString& pCmdLine = {});
    static QString FindPathAfterSwitch(const QString& pSwitch, const QStringList& pCmdLine);
    // "true"/"1" and "false"/"0" after the switch; false for anything else, pValue unchanged.
    static bool FindBooleanValueAfterSwitch(const QString& pSwitch, bool& pValue,
                                            const QString& pCmdLine = {});

    // The user name and password the standard switches remembered.
    static QString RememberedUserName();
    static QString RememberedPassword();
    static void ForgetRememberedUser();

private:
    static QStringList CommandLineItems(const QString& pCmdLine);
    static void ApplyShortDateFormat(const QString& pFormat);
    static void MarkShortcutAndEnd(const QString& pShortcutPath);
};
