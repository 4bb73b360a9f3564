/*
 * Keeps a process-wide list of shadow copy provider classes ordered by priority and picks the
 * first that fits a path. RegisterClass and Clear change the list and SetWow64Override the bitness
 * answer, all under one mutex. CreateShadowCopyProvider works on a copy of the list, skips classes
 * that lack the requested interface, the Wow64 marker in a 32-bit process on a 64-bit system, or
 * the network marker for a network path, and returns the first instance TryCreateInstance yields.
 * TCustomShadowCopyProvider maps a path onto each snapshot of its drive.
 */
#include "core/files/ShadowCopy.h"

#include "core/log/TMessageManager.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/utils/TSystem.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace
{
// A higher Priority places the class earlier in the list.
struct TRegistration
{
    TShadowCopyProviderClass Class;
    int Priority = 0;
};

// Lock guards both Classes and Wow64Override; Classes stays sorted by descending priority.
struct TRegistry
{
    QMutex Lock;
    QList<TRegistration> Classes;
    // Empty means the bitness is detected; a value set through SetWow64Override wins.
    std::optional<bool> Wow64Override;
};

TRegistry& Registry()
{
    // Built on first use, so a registration made during static initialization finds it
    // constructed.
    static TRegistry registry;
    return registry;
}

void Debug(const QString& pMessage)
{
    TMessageManager::Write(pMessage, mlDebug);
}

bool IsWow64()
{
    QMutexLocker guard(&Registry().Lock);
    if (Registry().Wow64Override)
        return *Registry().Wow64Override;
    // A 4-byte pointer means a 32-bit process, and only such a process on a 64-bit system counts
    // as Wow64.
    return sizeof(void*) == 4 && TSystem::Is64BitSystem();
}

bool IsNetworkPath(const QString& pPath)
{
    // Both slash forms of a UNC prefix count, as does any mount the mount table calls a network
    // one.
    return pPath.startsWith(QLatin1String("//")) || pPath.startsWith(QLatin1String("\\\\")) ||
           TMountTable::MountOf(pPath).IsNetwork();
}

QString WithDelimiter(const QString& pPath)
{
    // One trailing slash makes "/snap" and "/snap/" compare equal in ContainsShadowCopy.
    return pPath.endsWith(u'/') ? pPath : pPath + u'/';
}
} // namespace

TShadowCopy::TShadowCopy(const QString& pDriveLetter, const QDateTime& pDateTime,
                         const QString& pPath)
    : fDriveLetter(pDriveLetter), fDate(pDateTime), fPath(pPath)
{}

const QUuid& IShadowCopyProvider::Id()
{
    static const QUuid id(QStringLiteral("{93B49531-4958-42EE-AA95-01F0D43E62C7}"));
    return id;
}

const QUuid& ShadowCopyMarkers::Wow64()
{
    static const QUuid id(QStringLiteral("{CAA5A151-3F87-4199-A8F7-96FD0C88E5D5}"));
    return id;
}

const QUuid& ShadowCopyMarkers::Network()
{
    static const QUuid id(QStringLiteral("{5F6EA733-0E14-4831-B2D6-20425BD61F9D}"));
    return id;
}

QList<IShadowCopyPtr> TCustomShadowCopyProvider::GetShadowCopies(const QString& pPath)
{
    const QString drive = TPath::GetDrive(pPath);
    const QString rest = TPath::ExtractFullPathWithoutDrive(pPath);
    QList<IShadowCopyPtr> result;
    // Each copy on the path's drive gets a new entry whose path is the snapshot's root combined
    // with the path below the drive; drives compare without case, and copies of other drives are
    // dropped.
    for (const IShadowCopyPtr& copy : GetShadowCopies())
        if (copy->GetDriveLetter().compare(drive, Qt::CaseInsensitive) == 0)
            result.append(std::make_shared<TShadowCopy>(copy->GetDriveLetter(), copy->GetDateTime(),
                                                        TPath::Combine(copy->GetPath(), rest)));
    Debug(QStringLiteral("GetShadowCopies(\"%1\") finished, %2 items are contained in the result "
                         "set.")
              .arg(pPath)
              .arg(result.size()));
    return result;
}

bool TCustomShadowCopyProvider::ContainsShadowCopy(const QString& pShadowCopyPath,
                                                   const QString& pPath)
{
    const QString drive = TPath::GetDrive(pPath);
    // The provider is made for the drive alone, and its snapshots are those of the whole drive.
    const IShadowCopyProviderPtr provider =
        TShadowCopyProviderFactory::CreateShadowCopyProvider(drive);
    if (!provider)
        return false;
    for (const IShadowCopyPtr& copy : provider->GetShadowCopies(drive))
        if (copy->GetDriveLetter() == drive &&
            WithDelimiter(copy->GetPath())
                    .compare(WithDelimiter(pShadowCopyPath), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TShadowCopyProviderFactory::RegisterClass(const TShadowCopyProviderClass& pShadowCopyProvider,
                                               int pPriority)
{
    QMutexLocker guard(&Registry().Lock);
    QList<TRegistration>& classes = Registry().Classes;
    // Inserts before the first entry of lower priority, so the order stays descending and equal
    // priorities keep registration order: with 5 and 3 registered, a new 3 goes to the end and a 4
    // to index 1.
    qsizetype position = classes.size();
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (classes[i].Priority < pPriority)
        {
            position = i;
            break;
        }
    classes.insert(position, TRegistration{pShadowCopyProvider, pPriority});
}

IShadowCopyProviderPtr TShadowCopyProviderFactory::CreateShadowCopyProvider(const QString& pPath,
                                                                            const QUuid& pInterface)
{
    // The list is copied under the lock and walked without it, because IsWow64 below takes the
    // same non-recursive mutex.
    QList<TRegistration> classes;
    {
        QMutexLocker guard(&Registry().Lock);
        classes = Registry().Classes;
    }
    // Collects the reasons of the classes that failed, for the exception thrown when none
    // succeeds.
    QString reason;
    for (const TRegistration& registration : classes)
    {
        const TShadowCopyProviderClass& providerClass = registration.Class;
        Debug(QStringLiteral("Trying shadow copy provider: ") + providerClass.ClassName);
        if (!providerClass.Implements(pInterface))
        {
            Debug(QStringLiteral("Passed interface does not match for: ") +
                  providerClass.ClassName);
            continue;
        }
        if (IsWow64() && !providerClass.Implements(ShadowCopyMarkers::Wow64()))
        {
            reason += QStringLiteral("\r\nA 64Bit version of this product is needed to work with "
                                     "snapshots.");
            continue;
        }
        // Passed over without adding a reason.
        if (IsNetworkPath(pPath) && !providerClass.Implements(ShadowCopyMarkers::Network()))
            continue;
        IShadowCopyProviderPtr instance;
        // A class without a creation function is skipped; success needs both a true result and a
        // non-null instance.
        if (providerClass.TryCreateInstance &&
            providerClass.TryCreateInstance(pPath, instance, reason) && instance)
        {
            Debug(QStringLiteral("Successfully created instance of shadow copy provider: ") +
                  providerClass.ClassName);
            Debug(QStringLiteral("Returning shadow copy provider: ") + providerClass.ClassName);
            return instance;
        }
        Debug(QStringLiteral("Creation failed: ") + reason);
    }
    // Reached when no class gave an instance, an empty registry included.
    throw EShadowCopyException(
        reason.isEmpty() ? QStringLiteral("Unknown exception while creating provider.") : reason);
}

IShadowCopyProviderPtr TShadowCopyProviderFactory::CreateShadowCopyProvider(const QString& pPath)
{
    // Asks for the basic provider interface.
    return CreateShadowCopyProvider(pPath, IShadowCopyProvider::Id());
}

void TShadowCopyProviderFactory::Clear()
{
    QMutexLocker guard(&Registry().Lock);
    Registry().Classes.clear();
}

void TShadowCopyProviderFactory::SetWow64Override(std::optional<bool> pValue)
{
    QMutexLocker guard(&Registry().Lock);
    // std::nullopt brings back detection by pointer size and system.
    Registry().Wow64Override = pValue;
}
