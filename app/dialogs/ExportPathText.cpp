/*
 * Splits at the last "/": "a/b/c.xml" gives folder "a/b/" and name "c.xml". Without any "/" the
 * folder is empty and the name is the whole text.
 */
#include "app/dialogs/ExportPathText.h"

QString FolderPart(const QString& pPath)
{
    return pPath.left(pPath.lastIndexOf(u'/') + 1);
}

QString NamePart(const QString& pPath)
{
    return pPath.mid(pPath.lastIndexOf(u'/') + 1);
}

QString WithDelimiter(const QString& pFolder)
{
    return pFolder.isEmpty() || pFolder.endsWith(u'/') ? pFolder : pFolder + u'/';
}
