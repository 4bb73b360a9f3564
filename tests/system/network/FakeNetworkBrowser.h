#pragma once

#include "system/network/INetworkBrowser.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

// A network tree given as data, installed in place of the real browsers so that no test asks the
// network: the children of each node by its remote name ("" for the root). Like the real browsers
// it may be asked by several workers at once; tree and failing are set before it is asked.
class TFakeBrowser : public INetworkBrowser
{
public:
    bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                   QString& pError) override
    {
        const QString key = pParent ? pParent->RemoteName : QString();
        {
            std::lock_guard guard(fAskedLock);
            fAsked.append(key);
        }
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++askedOnWindowThread;
        if (failing.contains(key))
        {
            pError = QStringLiteral("no answer");
            return false;
        }
        pChildren = tree.value(key);
        return true;
    }

    // One network with one domain that holds these servers ("//name").
    static std::shared_ptr<TFakeBrowser> WithServers(const QStringList& pServers)
    {
        auto browser = std::make_shared<TFakeBrowser>();
        browser->tree[QString()] = {{QStringLiteral("DNS-SD"), rdtNetwork}};
        browser->tree[QStringLiteral("DNS-SD")] = {{QStringLiteral("local"), rdtDomain}};
        for (const QString& server : pServers)
            browser->tree[QStringLiteral("local")].append(
                {QStringLiteral("//") + server, rdtServer});
        return browser;
    }

    // The nodes asked for, in the order asked.
    QStringList Asked() const
    {
        std::lock_guard guard(fAskedLock);
        return fAsked;
    }

    QHash<QString, QList<TNetResource>> tree;
    QStringList failing;
    std::atomic<int> askedOnWindowThread{0};

private:
    mutable std::mutex fAskedLock;
    QStringList fAsked;
};
