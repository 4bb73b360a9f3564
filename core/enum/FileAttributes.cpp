/*
 * Turns POSIX file status into the Windows-style attribute bits the enumerators use, and renders
 * such bits as letters by walking a fixed bit-to-letter table, so the letter order never follows
 * the bit order.
 */
#include "core/enum/FileAttributes.h"

#include <sys/stat.h>

QString FileAttributesToString(TAttributes pAttributes)
{
    static const struct
    {
        int Bit;
        char Letter;
    } letters[] = {{0, 'R'}, {1, 'H'},  {2, 'S'},  {4, 'D'},  {5, 'A'},  {11, 'C'}, {9, 'P'},
                   {8, 'T'}, {12, 'O'}, {10, 'L'}, {14, 'E'}, {15, 'Z'}, {13, 'I'}};
    QString result;
    for (const auto& letter : letters)
    {
        // For example, 0x21 (read-only, archive) yields "RA".
        if (pAttributes & (1u << letter.Bit))
            result += QLatin1Char(letter.Letter);
    }
    return result;
}

TAttributes AttributesFromStat(const QString& pName, const struct stat& pLinkInfo,
                               const struct stat* pTargetInfo)
{
    TAttributes result = 0;
    const bool isLink = S_ISLNK(pLinkInfo.st_mode);
    // A link with a target takes its kind and permission from the target, so a link to a folder is
    // both a reparse point and a directory; a link without target info uses its own lstat and is
    // then only a reparse point.
    const struct stat& info = isLink && pTargetInfo ? *pTargetInfo : pLinkInfo;
    if (isLink)
        result |= FileAttribute::cReparsePoint;
    if (S_ISDIR(info.st_mode))
        result |= FileAttribute::cDirectory;
    else if (S_ISREG(info.st_mode))
    {
        result |= FileAttribute::cArchive;
        if (!(info.st_mode & S_IWUSR))
            result |= FileAttribute::cReadOnly;
        // Fewer blocks than bytes: holes in the file.
        if (qint64(info.st_blocks) * 512 < qint64(info.st_size) && !isLink)
            result |= FileAttribute::cSparse;
    }
    else if (!isLink)
        result |= FileAttribute::cSystem;
    if (pName.startsWith(u'.'))
        result |= FileAttribute::cHidden;
    return result;
}
