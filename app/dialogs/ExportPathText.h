#pragma once

#include <QString>

// An export target typed as one text: the folder with its trailing "/", then the file name. Pure
// text, so the path of a folder that does not exist yet splits the same way.
QString FolderPart(const QString& pPath);
QString NamePart(const QString& pPath);
// The folder with a trailing "/"; an empty folder stays empty.
QString WithDelimiter(const QString& pFolder);
