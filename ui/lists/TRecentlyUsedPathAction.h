#pragma once

#include <QAction>
#include <QString>

#include <functional>

// Receives the path of a most-recently-used entry the user chose.
using TRecentlyUsedPathEvent = std::function<void(const QString& pPath)>;

// The action of one entry of a most-recently-used list: its caption is the path, and choosing
// it hands the path to the handler.
class TRecentlyUsedPathAction : public QAction
{
    Q_OBJECT

public:
    TRecentlyUsedPathAction(TRecentlyUsedPathEvent pEventHandler, const QString& pPath,
                            QObject* pOwner);

    // Hands the path to the handler; always true.
    bool Execute();
    const QString& Path() const { return fPath; }

private:
    TRecentlyUsedPathEvent fEventHandler;
    QString fPath;
};
