#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One page of the wizard control: a header with title and subtitle and a body that hosts the
// page's frame. Enabled and jump flags decide whether Next, Back and the route map reach it.
class TWizardPage : public QWidget
{
    Q_OBJECT

public:
    TWizardPage(const QString& pCaption, const QString& pTitle, const QString& pSubtitle,
                QWidget* pParent = nullptr);

    QString Caption() const { return fCaption; }
    QString Title() const;
    void SetTitle(const QString& pTitle);
    QString Subtitle() const;
    void SetSubtitle(const QString& pSubtitle);
    bool PageEnabled() const { return fPageEnabled; }
    void SetPageEnabled(bool pEnabled) { fPageEnabled = pEnabled; }
    // Whether the route map and the Next and Back steps may land on the page.
    bool EnableJumpToPage() const { return fEnableJumpToPage; }
    void SetEnableJumpToPage(bool pEnable) { fEnableJumpToPage = pEnable; }
    int HelpContext() const { return fHelpContext; }
    // Also the page's help context for F1 and the Help button.
    void SetHelpContext(int pContext);
    // The area below the header; frames are laid out in it from top to bottom.
    QWidget* Body() const { return fBody; }
    QVBoxLayout* BodyLayout() const { return fBodyLayout; }

    std::function<void()> OnEnterPage;
    std::function<void()> OnExitPage;
    // Set pStop to stay on the page.
    std::function<void(bool& pStop)> OnNextButtonClick;
    std::function<void(bool& pStop)> OnBackButtonClick;
    std::function<void(bool& pStop)> OnCancelButtonClick;

private:
    QString fCaption;
    bool fPageEnabled = true;
    bool fEnableJumpToPage = true;
    int fHelpContext = 70;
    QLabel* fTitleLabel;
    QLabel* fSubtitleLabel;
    QWidget* fBody;
    QVBoxLayout* fBodyLayout;
};

// Ordered pages with a route map on the left and the buttons Back, Next, Cancel and Help below.
// Next and Back skip pages that are disabled or may not be jumped to; the route map lists every
// page and jumps only to those that may be jumped to. The wizard-wide Next event runs after the
// page's own Next event allowed the step and before the step.
class TWizardControl : public QWidget
{
    Q_OBJECT

public:
    explicit TWizardControl(QWidget* pParent = nullptr);

    void AddPage(TWizardPage* pPage);
    void InsertPage(int pIndex, TWizardPage* pPage);
    // Takes the page out of the wizard; the caller frees it.
    void RemovePage(TWizardPage* pPage);
    int PageCount() const { return static_cast<int>(fPages.size()); }
    TWizardPage* Page(int pIndex) const { return fPages.value(pIndex); }
    int PageIndex(const TWizardPage* pPage) const;
    const QList<TWizardPage*>& Pages() const { return fPages; }

    TWizardPage* ActivePage() const { return fActivePage; }
    // Moves to the page with the changing and changed events and the enter and exit events.
    void SetActivePage(TWizardPage* pPage);

    QPushButton* BackButton() const { return fBackButton; }
    QPushButton* NextButton() const { return fNextButton; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QPushButton* HelpButton() const { return fHelpButton; }
    QListWidget* RouteMap() const { return fRouteMap; }

    // The Next and Back buttons' work, also for tests and the file page's default action.
    void Next();
    void Back();
    void Cancel();
    // Redraws the route map from the pages' flags.
    void UpdateRouteMap();

    std::function<void()> OnNextButtonClick;
    // Before the active page changes; pTo is the page about to become active.
    std::function<void(TWizardPage* pFrom, TWizardPage* pTo)> OnActivePageChanging;
    std::function<void()> OnActivePageChanged;
    std::function<void()> OnCancel;
    std::function<void()> OnHelp;

private:
    TWizardPage* FindStep(int pFrom, int pDirection) const;
    void RouteMapClicked(int pRow);

    QList<TWizardPage*> fPages;
    TWizardPage* fActivePage = nullptr;
    QListWidget* fRouteMap;
    QStackedWidget* fStack;
    QPushButton* fBackButton;
    QPushButton* fNextButton;
    QPushButton* fCancelButton;
    QPushButton* fHelpButton;
    bool fUpdatingRouteMap = false;
};
