#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TWideStringBuilder;

using TQuorPathListOperation = std::function<void(const QString& aPath, int Index)>;

// A sorted list of file-system paths without duplicates, each kept in a normal form (roots with
// their trailing "/", other paths without). Paths compare exactly, as the file system does. Also
// the class tests for path syntax that the whole library uses.
class TQuorPathList
{
public:
    TQuorPathList();
    explicit TQuorPathList(const QStringList& CopyFrom);
    // Paths separated by ";".
    explicit TQuorPathList(const QString& InitialValue);
    virtual ~TQuorPathList();
    TQuorPathList(const TQuorPathList&) = delete;
    TQuorPathList& operator=(const TQuorPathList&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    QString Strings(int pIndex) const { return fItems.at(pIndex).first; }
    QVariant Objects(int pIndex) const { return fItems.at(pIndex).second; }
    QStringList ToStringList() const;

    // The index of the normalised path (the existing one for a duplicate); -1 when not accepted.
    int Add(const QString& S) { return AddObject(S, QVariant()); }
    int AddObject(const QString& S, const QVariant& AObject);
    int IndexOfPath(const QString& aPath) const;
    bool ContainsPath(const QString& aPath) const { return IndexOfPath(aPath) >= 0; }
    bool Remove(const QString& pPath);
    // True only when every path was present.
    bool Remove(const QStringList& pPaths);
    // Items pFromIndex..pToIndex (-1: to the last) with their objects.
    void AddRange(const TQuorPathList& pSource, int pFromIndex = 0, int pToIndex = -1);
    void AddRange(const QStringList& pSource, int pFromIndex = 0, int pToIndex = -1);
    void Delete(int pIndex);
    // Replaces an item; the list stays sorted, so the new path may move.
    void Put(int pIndex, const QString& S);
    void Clear();
    // Every item lies below aPath (true for an empty list).
    bool AllItemsSubpathOf(const QString& aPath) const;

    // All paths as zero-terminated UTF-16 strings followed by two more zeros; valid until the
    // list changes.
    const char16_t* StringPointer();
    QString DelimitedText() const;
    void SetDelimitedText(const QString& pText);

    void BeginUpdate() { ++fSkipEvents; }
    void EndUpdate() { --fSkipEvents; }

    bool CheckIfExists() const { return fCheckIfExists; }
    void SetCheckIfExists(bool pValue) { fCheckIfExists = pValue; }
    bool ContainsNetworkPath() const { return fContainsNetworkPath; }
    void SetOnAdd(TQuorPathListOperation pHandler) { fOnAdd = std::move(pHandler); }
    void SetOnRemove(TQuorPathListOperation pHandler) { fOnRemove = std::move(pHandler); }

    // "//server/share..." (also "//server/"); a bare "//server" is not.
    static bool IsUNCPath(const QString& pFullPath);
    // "//server" or "//server/".
    static bool IsUncServer(const QString& pPath);
    // A local absolute path: it starts at the root "/".
    static bool StartsWithDriveLetter(const QString& pPath);
    static bool IsSubPathOf(const QString& p_SuperiorPath, const QString& p_PossibleSubPath);
    // Fewer than two paths, or all on the same mount point or share.
    static bool ShareSameRoot(const QStringList& pPaths);
    // pFilePath gets the part up to and including the last "/", the result is the rest.
    static QString SplitPath(const QString& pFullPath, QString& pFilePath);
    static QStringList SplitPathByDelimiter(const QString& pFullPath, const QString& pDelimiter);
    // The target of a symbolic link; empty when the file is none or cannot be read.
    static QString GetShortcutTarget(const QString& filepath);

protected:
    virtual QString NormalizePath(const QString& aPath) const;
    virtual bool AcceptPath(const QString& aPath) const;
    virtual void DoAdd(const QString& aPath, int Index);
    virtual void DoRemove(const QString& aPath, int Index);

private:
    // The insertion position of a normalised path, and whether it is already there.
    int Find(const QString& pNormalPath, bool& pFound) const;
    void Changed();

    QList<std::pair<QString, QVariant>> fItems;
    std::unique_ptr<TWideStringBuilder> fWideStringBuilder;
    bool fCheckIfExists = false;
    bool fContainsNetworkPath = false;
    TQuorPathListOperation fOnAdd;
    TQuorPathListOperation fOnRemove;
    int fSkipEvents = 0;
};
