#pragma once

#include <QString>
#include <QtGlobal>

// The special folders of the namespace, in their stored order. The value names double as the
// placeholders ("%SF_APPDATA%") in stored paths, so neither names nor order may change.
enum TQuorShellFolder : quint8
{
    SF_FILESYSTEMFOLDER,
    SF_BITBUCKET,
    SF_CONTROLS,
    SF_DESKTOP,
    SF_DESKTOPDIRECTORY,
    SF_DRIVES,
    SF_FONTS,
    SF_NETHOOD,
    SF_NETWORK,
    SF_PERSONAL,
    SF_PRINTERS,
    SF_PROGRAMS,
    SF_RECENT,
    SF_SENDTO,
    SF_STARTMENU,
    SF_STARTUP,
    SF_TEMPLATES,
    SF_FAVORITES,
    SF_COMMON_STARTMENU,
    SF_COMMON_STARTUP,
    SF_COMMON_DESKTOPDIRECTORY,
    SF_APPDATA,
    SF_PRINTHOOD,
    SF_COMMON_FAVORITES,
    SF_INTERNET_CACHE,
    SF_COOKIES,
    SF_HISTORY,
    SF_COMMON_PROGRAMS,
    SF_ALTSTARTUP,
    SF_COMMON_APPDATA,
    SF_COMMON_DOCUMENTS,
    SF_INTERNET,
    SF_LOCAL_APPDATA,
    SF_MYPICTURES,
    SF_PROGRAM_FILES,
    SF_SYSTEM,
    SF_PROGRAM_FILES_COMMON,
    SF_WINDOWS,
    SF_PROGRAM_FILESX86,
    SF_PROGRAM_FILES_COMMONX86,
    SF_SYSTEMX86,
    SF_MY_MUSIC,
    SF_MY_VIDEOS,
    SF_LIBRARIES,
    SF_LIBRARY_DOCUMENTS,
    SF_LIBRARY_PICTURES,
    SF_LIBRARY_MUSIC,
    SF_LIBRARY_VIDEOS,
    SF_LIBRARY_PUBLIC,
    SF_PROFILE,
    SF_HOME_GROUP,
    SF_LINKS,
    SF_QUICKACCESS,
    SF_DOWNLOADS,
    SF_ONEDRIVE,
    SF_UNKNOWN,
    SF_INVALID
};

constexpr int QuorShellFolderCount = SF_INVALID + 1;

// "SF_APPDATA" for SF_APPDATA; the placeholder name of a special folder.
QString QuorShellFolderName(TQuorShellFolder pFolder);

// The XDG base directories: the variable when it holds an absolute path, else the default below
// HOME ("~/.config", "~/.local/share").
QString XdgConfigHome();
QString XdgDataHome();
// The file-system folder of a special folder from the XDG base and user directories; empty for
// virtual folders and folders this platform does not have. The shell namespace builds its special
// folders on these places.
QString SpecialFolderLocation(TQuorShellFolder pFolder);
