#pragma once

#include "core/enum/IHierarchicalEnumerator.h"
#include "core/enum/THierarchicalEnumeratorOptions.h"

#include <QString>

#include <functional>

// A registered enumerator class: its name and its two factory hooks, which return null for paths
// or URLs that are not theirs. A class without a path hook raises ENotImplemented when the
// factory reaches it.
struct THierarchicalEnumeratorClass
{
    using TCreate = std::function<IHierarchicalEnumeratorPtr(
        const QString& pPathOrUrl, const THierarchicalEnumeratorOptions& pOptions)>;

    QString Name;
    TCreate CreateForPath;
    TCreate CreateFor;

    template <typename T> static THierarchicalEnumeratorClass Of(const QString& pName)
    {
        THierarchicalEnumeratorClass result;
        result.Name = pName;
        if constexpr (requires { T::CreateForPath(QString(), THierarchicalEnumeratorOptions()); })
            result.CreateForPath = &T::CreateForPath;
        if constexpr (requires { T::CreateFor(QString(), THierarchicalEnumeratorOptions()); })
            result.CreateFor = &T::CreateFor;
        return result;
    }
};

// Chooses the enumerator for a path or URL among the registered classes, the most specific first
// and the file system last, and wraps it in a name filter when the path ends in a pattern.
class THierarchicalEnumeratorFactory
{
public:
    THierarchicalEnumeratorFactory() = delete;

    // At the front with pPriorityHigh, else at the end. The file-system and drive enumerators are
    // registered on first use.
    static void RegisterEnumerator(const THierarchicalEnumeratorClass& pEnumeratorClass,
                                   bool pPriorityHigh);
    // Null (and a debug line) when no class answers; an empty path raises EInvalidArgumentValue.
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    // "file:" URLs go to CreateForPath; other URLs to the classes; none answering raises
    // EInvalidArgumentValue "Unknown protocol in URL".
    static IHierarchicalEnumeratorPtr CreateFor(const QString& pUrl,
                                                const THierarchicalEnumeratorOptions& pOptions);
    // The URL after the prefix's length, with one leading "//" removed.
    static QString ExtractPath(const QString& pPrefix, const QString& pUrl);
    // "exchange:[//]server[;User:name[;Pwd:password]]".
    static void SplitExchangeURL(const QString& pUrl, QString& pServerName, QString& pUserName,
                                 QString& pPassword);
    // The registered class names in the order they are asked.
    static QStringList RegisteredNames();
    // The address range that a path "//a.b.c.d" (or "\\a.b.c.d") names, its last octet possibly
    // with wildcards, without the slashes; empty when the path names no such range.
    static QString IpV4RangeOfPath(const QString& pPath);
};
