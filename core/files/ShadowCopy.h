#pragma once

#include "core/errors/Exceptions.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// How the library finds the snapshots of a drive: one snapshot, a provider that lists them, and a
// factory that picks a provider among the registered provider classes. This program registers no
// provider, so every request for one ends with EShadowCopyException; the protocol stays, so that a
// provider (a file system's snapshots, say) can be added without touching the callers.

class EShadowCopyException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};

class IShadowCopy
{
public:
    virtual ~IShadowCopy() = default;
    // The drive of the snapshot: its mount point here.
    virtual QString GetDriveLetter() = 0;
    virtual QDateTime GetDateTime() = 0;
    // The root path of the snapshot.
    virtual QString GetPath() = 0;
};

using IShadowCopyPtr = std::shared_ptr<IShadowCopy>;

class TShadowCopy : public IShadowCopy
{
public:
    TShadowCopy(const QString& pDriveLetter, const QDateTime& pDateTime, const QString& pPath);
    QString GetDriveLetter() override { return fDriveLetter; }
    QDateTime GetDateTime() override { return fDate; }
    QString GetPath() override { return fPath; }

private:
    QString fDriveLetter;
    QDateTime fDate;
    QString fPath;
};

class IShadowCopyProvider
{
public:
    static const QUuid& Id();
    virtual ~IShadowCopyProvider() = default;
    // The snapshots of the drive of pPath, each pointing at pPath's place inside the snapshot.
    virtual QList<IShadowCopyPtr> GetShadowCopies(const QString& pPath) = 0;
};

using IShadowCopyProviderPtr = std::shared_ptr<IShadowCopyProvider>;

// Marker interfaces a provider class may declare: usable by a 32-bit process on a 64-bit system,
// and usable for network paths.
namespace ShadowCopyMarkers
{
const QUuid& Wow64();
const QUuid& Network();
} // namespace ShadowCopyMarkers

class TCustomShadowCopyProvider : public IShadowCopyProvider
{
public:
    // Every snapshot the provider knows.
    virtual QList<IShadowCopyPtr> GetShadowCopies() = 0;
    QList<IShadowCopyPtr> GetShadowCopies(const QString& pPath) override;

    // Whether pShadowCopyPath is the root of a snapshot of pPath's drive. Raises
    // EShadowCopyException when no provider can be made.
    static bool ContainsShadowCopy(const QString& pShadowCopyPath, const QString& pPath);
};

// A provider class: its name, the interfaces and markers it declares, and how it makes an
// instance for a path (false with a reason when it cannot).
struct TShadowCopyProviderClass
{
    QString ClassName;
    QList<QUuid> Interfaces;
    std::function<bool(const QString& pPath, IShadowCopyProviderPtr& pInstance,
                       QString& pFailureReason)>
        TryCreateInstance;

    bool Implements(const QUuid& pInterface) const { return Interfaces.contains(pInterface); }
};

class TShadowCopyProviderFactory
{
public:
    TShadowCopyProviderFactory() = delete;

    // Higher priorities are tried first; equal ones in the order of registration.
    static void RegisterClass(const TShadowCopyProviderClass& pShadowCopyProvider, int pPriority);
    static IShadowCopyProviderPtr CreateShadowCopyProvider(const QString& pPath,
                                                           const QUuid& pInterface);
    static IShadowCopyProviderPtr CreateShadowCopyProvider(const QString& pPath);
    // Forgets every registration (tests).
    static void Clear();
    // Whether this process counts as a 32-bit one on a 64-bit system; tests may say so.
    static void SetWow64Override(std::optional<bool> pValue);
};
