#pragma once

#include <QString>

// Whether a path a user named is a plain file that can be read to its end. Opening a pipe for
// reading waits for a writer that may never come, and a device such as /dev/zero never ends:
// such a path is refused before it is opened, never found out by reading it.

// What lies at pPath when it is no regular file, in the user's words ("eine Pipe (FIFO)",
// "ein Gerät"); empty for a regular file and for a path where nothing lies. pFollowLinks looks
// through symbolic links, as opening the path would; without it a link is named as one.
QString IrregularFileKind(const QString& pPath, bool pFollowLinks);

// Empty when pPath is a regular file after its symbolic links, or nothing at all; else the
// German sentence that says what lies there and that only regular files are read.
QString NoRegularFileReason(const QString& pPath);
