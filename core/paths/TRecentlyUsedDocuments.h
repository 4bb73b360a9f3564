#pragma once

#include <QString>

// The desktop's list of recently used documents (the freedesktop "recently-used.xbel" in the
// user's data folder), to which the program adds the files the user worked with, so that file
// dialogs and the desktop's "Recent" place offer them as well.
class TRecentlyUsedDocuments
{
public:
    TRecentlyUsedDocuments() = delete;

    // The list's file below the user's data folder.
    static QString FileName();
    // Adds the existing file pPath, or renews its time and counts one more use by this program.
    // False, and the list untouched, when pPath is no file or the list cannot be read or written:
    // a list another program damaged is left alone rather than replaced.
    static bool Add(const QString& pPath);
};
