#pragma once

#include "core/paths/IRecentlyUsedStrings.h"
#include "core/utils/IQUORSerializable.h"

#include <QDateTime>
#include <QList>

// Keeps up to MaxEntries texts (compared ignoring case) with the local time each was last used,
// drops the oldest when full, and stores itself as one "Item" per entry with "Path" and
// "TimeStamp" (a serial date).
class TRecentlyUsedStrings : public IRecentlyUsedStrings, public IQUORSerializable
{
public:
    explicit TRecentlyUsedStrings(int pMaxEntries);
    TRecentlyUsedStrings(const TRecentlyUsedStrings& pSource);
    ~TRecentlyUsedStrings() override;

    void SetMaxEntries(int pValue) override;
    int MaxEntries() const override { return fMaxEntries; }
    void Add(const QString& pString) override;
    void Delete(const QString& pString) override;
    void Clear() override;
    QStringList GetEnumerator() const override;
    QString GetOldest() const override;
    QString GetNewest() const override;
    int Count() const override { return static_cast<int>(fPathList.size()); }
    std::shared_ptr<IRecentlyUsedStrings> Clone() const override;

    void Assign(const TRecentlyUsedStrings& pSource);
    // The time an entry was last used; invalid when there is no such entry.
    QDateTime TimeOf(const QString& pString) const;

    void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                         const QString& pPrefix) override;
    bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QString& pPrefix) override;

protected:
    // Adds the entry or replaces its time; an empty text is ignored. Does not enforce the
    // capacity.
    virtual void AddEntry(const QString& pString, const QDateTime& pTime);
    virtual QString ClassName() const { return QStringLiteral("TRecentlyUsedStrings"); }
    // The clock of Add; tests pin it.
    virtual QDateTime Now() const { return QDateTime::currentDateTime(); }
    void RemoveOldestWhileOverCapacity();

private:
    qsizetype IndexOf(const QString& pString) const;

    int fMaxEntries;
    QList<std::pair<QString, QDateTime>> fPathList;
};
