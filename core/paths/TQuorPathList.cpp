/*
 * Keeps a set of normalized paths, each with an attached QVariant, in a list sorted by path, so
 * that lookup is a binary search. Each path passes through NormalizePath, then the optional
 * existence check, before Find places it, and duplicates are not inserted again. Every insertion
 * or removal calls Changed, which drops the cached wide-character block that StringPointer builds
 * again only when asked. It also calls the add or remove callback, unless fSkipEvents is positive.
 * The static helpers classify and split paths in slash-delimited network or local form.
 */
#include "core/paths/TQuorPathList.h"

#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/paths/TWideStringBuilder.h"

#include <QFileInfo>

TQuorPathList::TQuorPathList() = default;

TQuorPathList::TQuorPathList(const QStringList& CopyFrom)
{
    AddRange(CopyFrom);
}

TQuorPathList::TQuorPathList(const QString& InitialValue)
{
    SetDelimitedText(InitialValue);
}

TQuorPathList::~TQuorPathList() = default;

QStringList TQuorPathList::ToStringList() const
{
    QStringList result;
    result.reserve(fItems.size());
    for (const auto& item : fItems)
        result.append(item.first);
    return result;
}

// "/home/a/" becomes "/home/a", while drive or share roots keep a trailing "/". A lone "/" stays
// unchanged because of the size check.
QString TQuorPathList::NormalizePath(const QString& aPath) const
{
    if (aPath == QLatin1String("//*"))
        return aPath;
    if (IsDriveOrShareRoot(aPath))
        return aPath.endsWith(u'/') ? aPath : aPath + u'/';
    if (aPath.size() > 1 && aPath.endsWith(u'/'))
        return aPath.left(aPath.size() - 1);
    return aPath;
}

bool TQuorPathList::AcceptPath(const QString& aPath) const
{
    // Existence is checked only when fCheckIfExists is set; otherwise every path is accepted.
    return !fCheckIfExists || PathExists(aPath);
}

void TQuorPathList::DoAdd(const QString& aPath, int Index)
{
    if (fSkipEvents <= 0 && fOnAdd)
        fOnAdd(aPath, Index);
}

void TQuorPathList::DoRemove(const QString& aPath, int Index)
{
    if (fSkipEvents <= 0 && fOnRemove)
        fOnRemove(aPath, Index);
}

int TQuorPathList::Find(const QString& pNormalPath, bool& pFound) const
{
    // The comparison is ordinal and case-sensitive, so paths that differ only in case are
    // different entries. The returned index is where the path is, or where it would be inserted.
    const auto at = std::lower_bound(fItems.cbegin(), fItems.cend(), pNormalPath,
                                     [](const std::pair<QString, QVariant>& pItem,
                                        const QString& pKey) { return pItem.first < pKey; });
    pFound = at != fItems.cend() && at->first == pNormalPath;
    return static_cast<int>(at - fItems.cbegin());
}

void TQuorPathList::Changed()
{
    fWideStringBuilder.reset();
}

int TQuorPathList::AddObject(const QString& S, const QVariant& AObject)
{
    const QString path = NormalizePath(S);
    if (!AcceptPath(path))
        return -1;
    bool found = false;
    const int index = Find(path, found);
    // A duplicate returns the index of the existing entry, and that entry keeps its old object.
    if (found)
        return index;
    fItems.insert(index, {path, AObject});
    Changed();
    if (IsNetworkPath(path))
        fContainsNetworkPath = true;
    DoAdd(path, index);
    return index;
}

int TQuorPathList::IndexOfPath(const QString& aPath) const
{
    bool found = false;
    const int index = Find(NormalizePath(aPath), found);
    return found ? index : -1;
}

bool TQuorPathList::Remove(const QString& pPath)
{
    const int index = IndexOfPath(pPath);
    if (index < 0)
        return false;
    Delete(index);
    return true;
}

bool TQuorPathList::Remove(const QStringList& pPaths)
{
    bool all = true;
    for (const QString& path : pPaths)
        all = Remove(path) && all;
    return all;
}

void TQuorPathList::AddRange(const TQuorPathList& pSource, int pFromIndex, int pToIndex)
{
    // A negative pToIndex means up to the last item, and both bounds are clamped. With 5 items, a
    // range from 2 to -1 adds items 2, 3 and 4.
    const int last = pToIndex < 0 ? pSource.Count() - 1 : std::min(pToIndex, pSource.Count() - 1);
    BeginUpdate();
    for (int i = std::max(0, pFromIndex); i <= last; ++i)
        AddObject(pSource.Strings(i), pSource.Objects(i));
    EndUpdate();
}

void TQuorPathList::AddRange(const QStringList& pSource, int pFromIndex, int pToIndex)
{
    const int count = static_cast<int>(pSource.size());
    const int last = pToIndex < 0 ? count - 1 : std::min(pToIndex, count - 1);
    BeginUpdate();
    for (int i = std::max(0, pFromIndex); i <= last; ++i)
        Add(pSource[i]);
    EndUpdate();
}

void TQuorPathList::Delete(int pIndex)
{
    if (pIndex < 0 || pIndex >= Count())
        return;
    const QString path = fItems[pIndex].first;
    fItems.removeAt(pIndex);
    Changed();
    DoRemove(path, pIndex);
}

void TQuorPathList::Put(int pIndex, const QString& S)
{
    if (pIndex < 0 || pIndex >= Count())
        return;
    const QVariant object = fItems[pIndex].second;
    Delete(pIndex);
    // Because it is inserted again in sorted order, the new path can end up at a different index
    // than pIndex.
    AddObject(S, object);
}

void TQuorPathList::Clear()
{
    // Deleting from the end avoids shifting the remaining items, so each remove callback gets an
    // index that is still valid.
    while (!fItems.isEmpty())
        Delete(Count() - 1);
}

bool TQuorPathList::AllItemsSubpathOf(const QString& aPath) const
{
    // The prefix ends with a delimiter, so "/ab/c" does not count as under "/a". An empty list
    // returns true.
    const QString parent = aPath.endsWith(u'/') ? aPath : aPath + u'/';
    for (const auto& item : fItems)
        if (!item.first.startsWith(parent))
            return false;
    return true;
}

// The block is built lazily and kept until the next change, which discards it through Changed.
const char16_t* TQuorPathList::StringPointer()
{
    if (!fWideStringBuilder)
    {
        fWideStringBuilder = std::make_unique<TWideStringBuilder>(true);
        fWideStringBuilder->Append(ToStringList());
    }
    return fWideStringBuilder->Data();
}

QString TQuorPathList::DelimitedText() const
{
    return ToStringList().join(u';');
}

void TQuorPathList::SetDelimitedText(const QString& pText)
{
    Clear();
    for (const QString& path : pText.split(u';', Qt::SkipEmptyParts))
        Add(path);
}

bool TQuorPathList::IsUNCPath(const QString& pFullPath)
{
    if (pFullPath.size() < 3 || !pFullPath.startsWith(QLatin1String("//")))
        return false;
    // "///" is accepted as the bare network root.
    if (pFullPath.size() == 3)
        return pFullPath[2] == u'/';
    // This needs a "/" after the server name, so "//srv" is rejected and "//srv/share" is
    // accepted.
    return pFullPath.indexOf(u'/', 2) >= 2;
}

bool TQuorPathList::IsUncServer(const QString& pPath)
{
    // "//srv" and "//srv/" name only a server; "//srv/share" does not.
    if (pPath.size() <= 2 || !pPath.startsWith(QLatin1String("//")))
        return false;
    QString path = pPath;
    if (path.endsWith(u'/'))
        path.chop(1);
    return path.indexOf(u'/', 2) < 0;
}

bool TQuorPathList::StartsWithDriveLetter(const QString& pPath)
{
    // A single leading "/" means a local absolute path; "//" means network form.
    return pPath.startsWith(u'/') && !pPath.startsWith(QLatin1String("//"));
}

bool TQuorPathList::IsSubPathOf(const QString& p_SuperiorPath, const QString& p_PossibleSubPath)
{
    if (p_PossibleSubPath.isEmpty())
        return false;
    const QString parent = p_SuperiorPath.endsWith(u'/') ? p_SuperiorPath : p_SuperiorPath + u'/';
    // "/a/b" is under "/a", but "/ab" and "/a" itself are not.
    return p_PossibleSubPath.startsWith(parent) && !SamePath(p_SuperiorPath, p_PossibleSubPath);
}

bool TQuorPathList::ShareSameRoot(const QStringList& pPaths)
{
    if (pPaths.size() < 2)
        return true;
    const QString first = TPath::GetDrive(pPaths.first(), false);
    for (const QString& path : pPaths)
        if (TPath::GetDrive(path, false) != first)
            return false;
    return true;
}

QString TQuorPathList::SplitPath(const QString& pFullPath, QString& pFilePath)
{
    const qsizetype at = pFullPath.lastIndexOf(u'/');
    // Without any "/", at is -1, so pFilePath becomes empty and the whole text is returned as the
    // name.
    pFilePath = pFullPath.left(at + 1);
    return pFullPath.mid(at + 1);
}

QStringList TQuorPathList::SplitPathByDelimiter(const QString& pFullPath, const QString& pDelimiter)
{
    return pFullPath.split(pDelimiter, Qt::SkipEmptyParts);
}

QString TQuorPathList::GetShortcutTarget(const QString& filepath)
{
    const QFileInfo info(filepath);
    return info.isSymLink() ? info.symLinkTarget() : QString();
}
