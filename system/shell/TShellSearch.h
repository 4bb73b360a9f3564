#pragma once

#include "system/shell/TNamespaceItemId.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TShellSearchWorkItem;

// The running search behind one search-results folder: a walk of the scope on a worker that
// collects the files and folders whose names match the query. The namespace lists the hits found
// so far as the folder's children, so showing the folder never waits for the walk; HitsFound
// tells the main thread, at most five times a second, that more have arrived, and Finished that
// the walk is over. The walk stops as soon as the search is stopped.
//
// A walk enters every folder once: a symbolic link to a folder is followed only into a folder it
// has not seen, so link loops and bind mounts end, and it never enters /proc, /sys or /dev.
class TShellSearch : public QObject, public std::enable_shared_from_this<TShellSearch>
{
    Q_OBJECT

public:
    struct THit
    {
        QString fPath;
        bool fIsFolder = false;
    };

    ~TShellSearch() override;

    // The search of a results folder's chain; null when none was started or it was stopped.
    static std::shared_ptr<TShellSearch> Find(const TItemIdChain& pFolder);
    // The search of a results folder's chain, started when there is none yet; with pRestart a
    // search already known is stopped and begins afresh. Null for a chain that is no results
    // folder.
    static std::shared_ptr<TShellSearch> Start(const TItemIdChain& pFolder, bool pRestart = false);
    // Stops the walk of that folder's search and forgets its hits.
    static void Stop(const TItemIdChain& pFolder);
    static void StopAll();

    // The terms of a query: blank-separated words, a text in double quotes being one term.
    static QStringList QueryTerms(const QString& pQuery);
    // Every term occurs in the name without regard to case; a term with "*" or "?" is a mask
    // over the whole name instead.
    static bool NameMatches(const QString& pName, const QStringList& pTerms);

    const TItemIdChain& Folder() const { return fFolder; }
    QList<THit> Hits() const;
    bool IsFinished() const;
    bool IsStopped() const;

signals:
    void HitsFound();
    void Finished();

private:
    explicit TShellSearch(const TItemIdChain& pFolder);
    void Cancel();

    TItemIdChain fFolder;
    // The walk and its hits; shared with the worker pool, which never holds the search itself,
    // so that the search is always released on the main thread.
    std::shared_ptr<TShellSearchWorkItem> fWorkItem;
};
