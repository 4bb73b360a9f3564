#pragma once

#include "core/enum/IHierarchicalEnumerator.h"
#include "core/enum/THierarchicalEnumeratorOptions.h"
#include "core/files/ISizeData.h"

#include <memory>

// The base of the enumerators: the options, the attribute tests and the defaults every class
// inherits unless it knows better (no sizes, no dates, no owner, the object name as display name).
// A class that the factory may choose provides
//   static IHierarchicalEnumeratorPtr CreateForPath(const QString&, const
//   THierarchicalEnumeratorOptions&)
// and, when it answers URLs, a static CreateFor of the same form.
class TBaseHierarchicalEnumerator : public IHierarchicalEnumerator,
                                    public std::enable_shared_from_this<TBaseHierarchicalEnumerator>
{
public:
    explicit TBaseHierarchicalEnumerator(
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());

    bool IsFolder() override;
    virtual qint64 GetSize();
    qint64 GetPlainSize() override { return 0; }
    qint64 GetSizeOnStorage() override { return GetSize(); }
    QString GetDisplayName() override { return GetObjectName(); }
    bool IsLink() override;
    bool IsHidden() override;
    bool IsReadOnly() override;
    TQuorFileTime GetLastAccessDate() override { return {}; }
    TQuorFileTime GetLastChangeDate() override { return {}; }
    TQuorFileTime GetCreationDate() override { return {}; }
    bool IsCompressed() override;
    QString GetOwner() override { return {}; }
    QString GetFormattedString(TViewType pViewType) override;
    // Describes the current object alone: size, allocated size, one file, CD clusters.
    void CalculateObjectSize(ISizeData& pSizeData) override;
    std::shared_ptr<IEnumerator<QString>> GetEnumerator() override;

    TCompressionStates GetCompression();
    quint32 ClusterSize() const { return fOptions.ClusterSize; }
    const THierarchicalEnumeratorOptions& Options() const { return fOptions; }

    // Advances the enumerator to its end; false as soon as an item is a folder and not a link.
    static bool AllSubFoldersAreLinks(IHierarchicalEnumerator& pEnumerator);

protected:
    THierarchicalEnumeratorOptions fOptions;
};

// Blocks of 2,048 bytes that a size takes on optical media, rounded up.
qint64 CdromClustersOf(qint64 pSize);
