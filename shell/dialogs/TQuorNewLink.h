#pragma once

#include <QString>

// Makes a new link in a folder: a symbolic link to a file or folder of the file system, or a
// desktop entry for an address (a URL with a scheme). The names are the user's; nothing is ever
// overwritten.
class TQuorNewLink
{
public:
    TQuorNewLink() = delete;

    // The name a link to pTarget takes when the user gives none: the target's own name, or the
    // host of an address.
    static QString DefaultName(const QString& pTarget);
    // True for a target that is an address rather than a path ("https://...", "smb://...").
    static bool IsAddress(const QString& pTarget);
    // Makes the link and answers its path; raises ENodewalkError with the user's text when the
    // target is missing, the name is taken or the folder refuses.
    static QString Create(const QString& pFolder, const QString& pTarget, const QString& pName);
};
