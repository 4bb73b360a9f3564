#pragma once

#include "core/paths/TRecentlyUsedStrings.h"

// The most-recently-used list for paths: paths are made canonical, an existing file added is also
// entered in the desktop's recent documents, and a path added just now is taken only when it
// exists, is a network path or holds a wildcard; paths read from storage are taken without
// looking at the file system.
class TRecentlyUsedPaths : public TRecentlyUsedStrings
{
public:
    using TRecentlyUsedStrings::TRecentlyUsedStrings;

    void Add(const QString& pPath) override;
    void Delete(const QString& pPath) override;
    std::shared_ptr<IRecentlyUsedStrings> Clone() const override;

protected:
    void AddEntry(const QString& pPath, const QDateTime& pTime) override;
    QString ClassName() const override { return QStringLiteral("TRecentlyUsedPaths"); }
};
