/*
 * Keeps a process-wide, ordered list of enumerator classes behind a mutex and picks an enumerator
 * by asking each class in turn. The first non-null answer wins. CreateForPath cuts a trailing
 * wildcard part off the path, unless the path names an IPv4 range, and passes only the base path
 * to the path hooks. It then wraps the result in a TFileFilterEnumerator for that wildcard part.
 * CreateFor sends "file:" URLs to CreateForPath and any other URL to the URL hooks. Lookups walk a
 * copy of the list taken under the lock.
 */
#include "core/enum/THierarchicalEnumeratorFactory.h"

#include "core/enum/TFileFilterEnumerator.h"
#include "core/enum/TFileSystemEnumerator.h"
#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"

#include <QList>
#include <QRegularExpression>

#include <mutex>

namespace
{
std::mutex& RegistryLock()
{
    // A function-local static, so it exists before the first registration whatever the order of
    // static initialisation.
    static std::mutex lock;
    return lock;
}

// The classes in the order they are asked; the file system is there from the first use on. The
// system library puts the drives and the namespace's other virtual places ahead of it when it is
// installed (TSystemServices), so they are asked first and leave rooted paths to the file system.
QList<THierarchicalEnumeratorClass>& Registry()
{
    static QList<THierarchicalEnumeratorClass> registry = {
        THierarchicalEnumeratorClass::Of<TFileSystemEnumerator>(
            QStringLiteral("TFileSystemEnumerator"))};
    return registry;
}

// Returns a copy made under the lock, so hooks run without the lock held. std::mutex is not
// recursive, so a hook that registers a class would otherwise deadlock, and a registration during
// a lookup does not change the list being walked.
QList<THierarchicalEnumeratorClass> Snapshot()
{
    std::lock_guard guard(RegistryLock());
    return Registry();
}

IHierarchicalEnumeratorPtr AskPathHook(const THierarchicalEnumeratorClass& pClass,
                                       const QString& pPath,
                                       const THierarchicalEnumeratorOptions& pOptions)
{
    // A class without a path hook throws rather than being skipped, so it stops the search even
    // when a later class could answer.
    if (!pClass.CreateForPath)
    {
        ENotImplemented error;
        error.SetMessage(pClass.Name +
                         QStringLiteral(" does not have an implementation for the factory method "
                                        "CreateForPath()."));
        throw error;
    }
    return pClass.CreateForPath(pPath, pOptions);
}
} // namespace

void THierarchicalEnumeratorFactory::RegisterEnumerator(
    const THierarchicalEnumeratorClass& pEnumeratorClass, bool pPriorityHigh)
{
    std::lock_guard guard(RegistryLock());
    // Prepending puts the class ahead of every earlier one, including the file-system enumerator,
    // which takes any path.
    if (pPriorityHigh)
        Registry().prepend(pEnumeratorClass);
    else
        Registry().append(pEnumeratorClass);
}

IHierarchicalEnumeratorPtr
THierarchicalEnumeratorFactory::CreateForPath(const QString& pPath,
                                              const THierarchicalEnumeratorOptions& pOptions)
{
    if (pPath.isEmpty())
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Path may not be empty"));
    QString basePath = pPath;
    QString wildcardPart;
    // For an address range such as "\\10.0.0.*" the whole path goes to the classes unchanged, so
    // the "*" in the last octet is not cut off as a name pattern.
    if (IpV4RangeOfPath(pPath).isEmpty())
        basePath = TPath::SplitPathWithWildcards(pPath, wildcardPart);

    IHierarchicalEnumeratorPtr result;
    for (const THierarchicalEnumeratorClass& enumeratorClass : Snapshot())
    {
        result = AskPathHook(enumeratorClass, basePath, pOptions);
        if (result)
            break;
    }
    if (!result)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("No enumerator found for given path: ") +
                                          pPath);
        return nullptr;
    }
    // A wildcard part of exactly "*" adds no filter, since it would let every item through.
    if ((wildcardPart.contains(u'*') || wildcardPart.contains(u'?')) &&
        wildcardPart != QLatin1String("*"))
        return std::make_shared<TFileFilterEnumerator>(result, wildcardPart, QString());
    return result;
}

IHierarchicalEnumeratorPtr
THierarchicalEnumeratorFactory::CreateFor(const QString& pUrl,
                                          const THierarchicalEnumeratorOptions& pOptions)
{
    TCommonMessageManager::WriteDebug(
        QStringLiteral("THierarchicalEnumeratorFactory.CreateFor() was called with pUrl = \"") +
        pUrl + QStringLiteral("\" and pOptions = ") +
        THierarchicalEnumeratorOptions::FlagNames(pOptions.Flags));
    if (pUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return CreateForPath(ExtractPath(QStringLiteral("file:"), pUrl), pOptions);
    // Unlike the path hooks, classes without a URL hook are simply passed over here.
    for (const THierarchicalEnumeratorClass& enumeratorClass : Snapshot())
    {
        if (!enumeratorClass.CreateFor)
            continue;
        if (IHierarchicalEnumeratorPtr result = enumeratorClass.CreateFor(pUrl, pOptions))
            return result;
    }
    throw EInvalidArgumentValue(QStringLiteral("pURL"), pUrl,
                                QStringLiteral("Unknown protocol in URL"));
}

QString THierarchicalEnumeratorFactory::ExtractPath(const QString& pPrefix, const QString& pUrl)
{
    QString result = pUrl.mid(pPrefix.size());
    if (result.startsWith(QLatin1String("//")))
        result.remove(0, 2);
    return result;
}

void THierarchicalEnumeratorFactory::SplitExchangeURL(const QString& pUrl, QString& pServerName,
                                                      QString& pUserName, QString& pPassword)
{
    pServerName.clear();
    pUserName.clear();
    pPassword.clear();
    if (!pUrl.startsWith(QLatin1String("exchange:"), Qt::CaseInsensitive))
        return;
    QString rest = ExtractPath(QStringLiteral("exchange:"), pUrl);
    qsizetype separator = rest.indexOf(u';');
    pServerName = separator < 0 ? rest : rest.left(separator);
    if (separator < 0)
        return;
    rest = ExtractPath(pServerName + QStringLiteral(";User:"), rest);
    separator = rest.indexOf(u';');
    pUserName = separator < 0 ? rest : rest.left(separator);
    if (separator < 0)
        return;
    pPassword = ExtractPath(pUserName + QStringLiteral(";Pwd:"), rest);
}

QStringList THierarchicalEnumeratorFactory::RegisteredNames()
{
    QStringList names;
    for (const THierarchicalEnumeratorClass& enumeratorClass : Snapshot())
        names.append(enumeratorClass.Name);
    return names;
}

QString THierarchicalEnumeratorFactory::IpV4RangeOfPath(const QString& pPath)
{
    static const QRegularExpression ipV4(
        QStringLiteral(
            "^(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5\\?\\*]|2[0-4\\?]"
            "[0-9\\?\\*]|[01\\?]?[0-9\\?][0-9\\?\\*]|[012]\\*|\\*?|\\?)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString trimmed = pPath;
    while (!trimmed.isEmpty() && (trimmed.front() == u'\\' || trimmed.front() == u'/'))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == u'\\' || trimmed.back() == u'/'))
        trimmed.chop(1);
    return ipV4.match(trimmed).hasMatch() ? trimmed : QString();
}
