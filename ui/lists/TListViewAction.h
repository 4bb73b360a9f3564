#pragma once

#include <QAction>
#include <QPointer>
#include <QTreeWidget>

// An action that works on a list: on the list it is bound to, or else on the list that has the
// focus when it runs. Enabled when bound, or when the focused list has items.
class TListViewAction : public QAction
{
    Q_OBJECT

public:
    explicit TListViewAction(QObject* pParent = nullptr);

    QTreeWidget* ListView() const { return fListView; }
    void SetListView(QTreeWidget* pListView) { fListView = pListView; }

    virtual bool HandlesTarget(QObject* pTarget) const;
    // Enables the action for pTarget and, when unbound, takes a list with items as its list.
    virtual void UpdateTarget(QObject* pTarget);
    virtual void ExecuteTarget(QTreeWidget* pTarget) = 0;

private:
    void Run();

    // Cleared by Qt when the list is destroyed.
    QPointer<QTreeWidget> fListView;
};
