/*
 * Resolves the shell's special folders to Linux locations from the XDG base directories, the
 * user's "user-dirs.dirs" file and fixed system paths, and names each folder for placeholders. Env
 * and HomeFolder read the environment, XdgBase applies the absolute-path rule to a base variable,
 * and UserDir scans the user-dirs file found below the config home. SpecialFolderLocation picks
 * one of these sources per folder. QuorShellFolderName looks the name up in a table that runs
 * parallel to the enumeration.
 */
#include "core/paths/TQuorShellFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace
{
// An unset variable gives an empty string, and so does a variable set to nothing; the bytes are
// decoded with the local 8-bit codec.
QString Env(const char* pName)
{
    const char* value = std::getenv(pName);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// HOME wins over Qt's own answer; cleanPath drops a trailing or doubled "/", so HOME=/home/u/
// gives "/home/u". QDir::homePath is used only when HOME is unset or empty.
QString HomeFolder()
{
    const QString home = Env("HOME");
    return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

// An XDG base directory: the variable when it holds an absolute path, else the default below HOME.
QString XdgBase(const char* pVariable, const char* pDefaultBelowHome)
{
    const QString value = Env(pVariable);
    // A relative or empty value is ignored: XDG_CONFIG_HOME=cfg still gives HOME + "/.config".
    if (value.startsWith(u'/'))
        return QDir::cleanPath(value);
    return HomeFolder() + u'/' + QLatin1String(pDefaultBelowHome);
}

// A user directory from "user-dirs.dirs" (XDG_DOCUMENTS_DIR="$HOME/Dokumente"), so that the
// localised names the desktop chose are honoured; the English default when the entry is missing.
QString UserDir(const QString& pKey, const char* pDefaultBelowHome)
{
    // The file is looked for below the config home, so a redirected XDG_CONFIG_HOME also moves
    // this lookup. A missing or unreadable file goes straight to the default.
    QFile file(XdgConfigHome() + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        const QString prefix = QStringLiteral("XDG_") + pKey + QStringLiteral("_DIR=");
        // The first matching line with an absolute value wins. A matching line whose value stays
        // relative is skipped, and the scan goes on.
        while (!file.atEnd())
        {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.startsWith(prefix))
                continue;
            QString value = line.mid(prefix.size());
            // Only a value enclosed in double quotes on both ends is unquoted; a lone '"' stays as
            // it is.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            // Only the literal "$HOME" prefix is expanded, so with HOME=/home/u the value "$HOME"
            // becomes "/home/u" and "$HOME/Dokumente" becomes "/home/u/Dokumente". Any other
            // variable leaves the value relative, and the check below rejects it.
            if (value.startsWith(QLatin1String("$HOME")))
                value = HomeFolder() + value.mid(5);
            if (value.startsWith(u'/'))
                return QDir::cleanPath(value);
        }
    }
    return HomeFolder() + u'/' + QLatin1String(pDefaultBelowHome);
}

} // namespace

QString XdgConfigHome()
{
    return XdgBase("XDG_CONFIG_HOME", ".config");
}

QString XdgDataHome()
{
    return XdgBase("XDG_DATA_HOME", ".local/share");
}

QString SpecialFolderLocation(TQuorShellFolder pFolder)
{
    // Every enumerator has a case, so a new folder added to the enumeration without a case here
    // can be caught by the compiler's switch warnings.
    switch (pFolder)
    {
    case SF_DESKTOP:
    case SF_DESKTOPDIRECTORY:
        return UserDir(QStringLiteral("DESKTOP"), "Desktop");
    case SF_PERSONAL:
        return UserDir(QStringLiteral("DOCUMENTS"), "Documents");
    case SF_MYPICTURES:
        return UserDir(QStringLiteral("PICTURES"), "Pictures");
    case SF_MY_MUSIC:
        return UserDir(QStringLiteral("MUSIC"), "Music");
    case SF_MY_VIDEOS:
        return UserDir(QStringLiteral("VIDEOS"), "Videos");
    case SF_DOWNLOADS:
        return UserDir(QStringLiteral("DOWNLOAD"), "Downloads");
    case SF_TEMPLATES:
        return UserDir(QStringLiteral("TEMPLATES"), "Templates");
    case SF_APPDATA:
        return XdgConfigHome();
    // The common and local folders have no per-machine counterpart here and share the user's data
    // home.
    case SF_LOCAL_APPDATA:
    case SF_COMMON_APPDATA:
    case SF_COMMON_DOCUMENTS:
        return XdgDataHome();
    case SF_INTERNET_CACHE:
        return XdgBase("XDG_CACHE_HOME", ".cache");
    case SF_PROFILE:
        return HomeFolder();
    case SF_FONTS:
        return XdgDataHome() + QStringLiteral("/fonts");
    // Both map to the folder of per-user desktop entries, for example
    // "/home/u/.local/share/applications".
    case SF_PROGRAMS:
    case SF_STARTMENU:
        return XdgDataHome() + QStringLiteral("/applications");
    case SF_COMMON_PROGRAMS:
    case SF_COMMON_STARTMENU:
        return QStringLiteral("/usr/share/applications");
    case SF_STARTUP:
    case SF_ALTSTARTUP:
        return XdgConfigHome() + QStringLiteral("/autostart");
    case SF_COMMON_STARTUP:
        return QStringLiteral("/etc/xdg/autostart");
    case SF_PROGRAM_FILES:
        return QStringLiteral("/opt");
    case SF_PROGRAM_FILES_COMMON:
        return QStringLiteral("/usr/share");
    case SF_WINDOWS:
        return QStringLiteral("/usr");
    case SF_SYSTEM:
        return QStringLiteral("/usr/lib");
    // Virtual folders and folders this platform lacks give an empty string, which callers must
    // take as "no location".
    case SF_FILESYSTEMFOLDER:
    case SF_BITBUCKET:
    case SF_CONTROLS:
    case SF_DRIVES:
    case SF_NETHOOD:
    case SF_NETWORK:
    case SF_PRINTERS:
    case SF_RECENT:
    case SF_SENDTO:
    case SF_FAVORITES:
    case SF_COMMON_DESKTOPDIRECTORY:
    case SF_PRINTHOOD:
    case SF_COMMON_FAVORITES:
    case SF_COOKIES:
    case SF_HISTORY:
    case SF_INTERNET:
    case SF_PROGRAM_FILESX86:
    case SF_PROGRAM_FILES_COMMONX86:
    case SF_SYSTEMX86:
    case SF_LIBRARIES:
    case SF_LIBRARY_DOCUMENTS:
    case SF_LIBRARY_PICTURES:
    case SF_LIBRARY_MUSIC:
    case SF_LIBRARY_VIDEOS:
    case SF_LIBRARY_PUBLIC:
    case SF_HOME_GROUP:
    case SF_LINKS:
    case SF_QUICKACCESS:
    case SF_ONEDRIVE:
    case SF_UNKNOWN:
    case SF_INVALID:
        return {};
    }
    // Reached only for a value outside the enumeration, because every enumerator returns inside
    // the switch.
    return {};
}


QString QuorShellFolderName(TQuorShellFolder pFolder)
{
    // Indexed by the enumeration value, so each entry must sit at its enumerator's position:
    // names[21] has to stay "SF_APPDATA". A value added to the enumeration needs its name added
    // here at the same place.
    static const char* const names[QuorShellFolderCount] = {
        "SF_FILESYSTEMFOLDER",
        "SF_BITBUCKET",
        "SF_CONTROLS",
        "SF_DESKTOP",
        "SF_DESKTOPDIRECTORY",
        "SF_DRIVES",
        "SF_FONTS",
        "SF_NETHOOD",
        "SF_NETWORK",
        "SF_PERSONAL",
        "SF_PRINTERS",
        "SF_PROGRAMS",
        "SF_RECENT",
        "SF_SENDTO",
        "SF_STARTMENU",
        "SF_STARTUP",
        "SF_TEMPLATES",
        "SF_FAVORITES",
        "SF_COMMON_STARTMENU",
        "SF_COMMON_STARTUP",
        "SF_COMMON_DESKTOPDIRECTORY",
        "SF_APPDATA",
        "SF_PRINTHOOD",
        "SF_COMMON_FAVORITES",
        "SF_INTERNET_CACHE",
        "SF_COOKIES",
        "SF_HISTORY",
        "SF_COMMON_PROGRAMS",
        "SF_ALTSTARTUP",
        "SF_COMMON_APPDATA",
        "SF_COMMON_DOCUMENTS",
        "SF_INTERNET",
        "SF_LOCAL_APPDATA",
        "SF_MYPICTURES",
        "SF_PROGRAM_FILES",
        "SF_SYSTEM",
        "SF_PROGRAM_FILES_COMMON",
        "SF_WINDOWS",
        "SF_PROGRAM_FILESX86",
        "SF_PROGRAM_FILES_COMMONX86",
        "SF_SYSTEMX86",
        "SF_MY_MUSIC",
        "SF_MY_VIDEOS",
        "SF_LIBRARIES",
        "SF_LIBRARY_DOCUMENTS",
        "SF_LIBRARY_PICTURES",
        "SF_LIBRARY_MUSIC",
        "SF_LIBRARY_VIDEOS",
        "SF_LIBRARY_PUBLIC",
        "SF_PROFILE",
        "SF_HOME_GROUP",
        "SF_LINKS",
        "SF_QUICKACCESS",
        "SF_DOWNLOADS",
        "SF_ONEDRIVE",
        "SF_UNKNOWN",
        "SF_INVALID",
    };
    // The names are plain ASCII, so Latin-1 decoding keeps them exactly.
    return QString::fromLatin1(names[pFolder]);
}
