#pragma once

#include <QPixmap>
#include <QTabWidget>

#include <functional>

enum TTextDirection : quint8
{
    ttHorizontal,
    ttVertical
};

// A page control that reports every change of page, also one made by the program, through
// OnChange (setting the page already shown reports nothing).
class TQuorPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TQuorPageControl(QWidget* pParent = nullptr);

    QWidget* ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget* pPage) { setCurrentWidget(pPage); }
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int pIndex) { setCurrentIndex(pIndex); }
    TTextDirection TextOrientation() const { return fTextOrientation; }
    void SetTextOrientation(TTextDirection pValue);

    std::function<void(TQuorPageControl*)> OnChange;

    // A tab's background: the window colour for the active tab, the same darkened by 16 % of its
    // mean channel value for the others.
    QPixmap GetTabAsBitmap(int pWidth, int pHeight, bool pActive) const;

private:
    TTextDirection fTextOrientation = ttHorizontal;
};
