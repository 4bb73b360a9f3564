#pragma once

#include "system/shell/TQuorShellLink.h"

#include <QLineEdit>
#include <QTimer>

#include <functional>

class QAction;
class TShellSearch;

// A search box over the folder the linked controls show: a query turns into a search-results
// folder with the current folder as its scope, and emptying the box goes back to that scope.
// While typing, the search runs once the user pauses for QuickSearchDelay milliseconds.
class TQuorShellSearchEdit : public QLineEdit, public IQuorShellControl
{
    Q_OBJECT

public:
    using TOnSearchEvent =
        std::function<void(QObject* pSender, const QString& pQuery, const QString& pFolderPath)>;
    // Makes the results folder of a query over a scope.
    using TSearchFolderFactory =
        std::function<IItemIdListPtr(const QString& pQuery, const IItemIdListPtr& pScope)>;

    explicit TQuorShellSearchEdit(QWidget* pParent = nullptr);
    ~TQuorShellSearchEdit() override;

    bool QuickSearch() const { return fQuickSearch; }
    void SetQuickSearch(bool pValue) { fQuickSearch = pValue; }
    int QuickSearchDelay() const { return fQuickSearchDelay; }
    void SetQuickSearchDelay(int pValue);
    IItemIdListPtr CurrentFolder() const { return fCurrentFolder; }
    IItemIdListPtr SearchFolder() const { return fSearchFolder; }
    IItemIdListPtr SearchScope() const { return fSearchScope; }
    QString Query() const { return fQuery; }
    bool QuickSearchPending() const { return fTimer.isActive(); }
    // Empties the box as the control's own change and goes back to the scope.
    void Clear();
    void Search(const QString& pQuery);
    // The results folder of a query; by default the namespace's search-results folder below the
    // scope, whose objects are found in the background.
    static IItemIdListPtr CreateSearchFolder(const QString& pQuery, const IItemIdListPtr& pScope);
    static void SetSearchFolderFactory(TSearchFolderFactory pFactory);

    // IQuorShellControl
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override {}
    void SelectAll() override {}
    void Refresh(TRefreshLevel, const IItemIdListPtr&) override {}
    bool GoUp() override;

    TOnSearchEvent OnSearchFolderCreate;
    std::function<void(QObject* pSender)> OnSearchFolderDestroy;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void TextEdited(const QString& pText);
    void GoBackToScope();
    void ShowHint(const IItemIdListPtr& pFolder);
    void SetOwnText(const QString& pText);
    void UpdateButton();
    // Runs the background walk of the search folder and refreshes the linked controls as hits
    // arrive; with pRestart the walk begins afresh.
    void FollowSearch(bool pRestart);
    void StopSearch();

    QString fTextHint;
    QString fQuery;
    IItemIdListPtr fCurrentFolder;
    IItemIdListPtr fSearchScope;
    IItemIdListPtr fSearchFolder;
    TQuorShellLink* fShellLink = nullptr;
    QAction* fButton = nullptr;
    bool fQuickSearch = true;
    bool fUpdating = false;
    int fQuickSearchDelay = 250;
    QTimer fTimer;
    std::shared_ptr<TShellSearch> fSearch;
};
