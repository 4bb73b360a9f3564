#pragma once

#include <QHash>
#include <QTreeWidget>

#include <functional>

class QMenu;

enum TSortDirection : quint8
{
    sdNone,
    sdAscending,
    sdDescending
};

// What the column menu remembers of a column while it is hidden.
struct TColumnExInfo
{
    int Width = 0;
    bool Visible = true;
};

class TListViewEx;

using TColumnResizeEvent = std::function<void(TListViewEx* pSender, int pColumnIndex, int pWidth)>;
// Negative when pItem1 sorts before pItem2, 0 when equal, positive otherwise.
using TListViewCompareEvent =
    std::function<int(QTreeWidgetItem* pItem1, QTreeWidgetItem* pItem2, int pColumn)>;
using TListViewSortProc =
    std::function<int(QTreeWidgetItem* pItem1, QTreeWidgetItem* pItem2, int pParam)>;

// The report list of the program's windows: sorts by a clicked column and recognises dates, times
// and numbers written the German way before it falls back to text, keeps its sort and column
// widths in the registry, lets the user hide columns from a header menu, paints a message into an
// empty list and adds items without duplicates.
class TListViewEx : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListViewEx(QWidget* pParent = nullptr);
    ~TListViewEx() override;

    const QString& EmptyListMessage() const { return fEmptyListMessage; }
    void SetEmptyListMessage(const QString& pValue);
    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TSortDirection pValue);
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int pValue);
    bool AutoResort() const { return fAutoResort; }
    void SetAutoResort(bool pValue) { fAutoResort = pValue; }
    // Loads the settings when first shown and saves them when the list is destroyed; the list's
    // object name names its registry key.
    bool AutoSaveSettings() const { return fAutoSaveSettings; }
    void SetAutoSaveSettings(bool pValue) { fAutoSaveSettings = pValue; }
    bool ShowLongLineToolTip() const { return fShowLongLineToolTip; }
    void SetShowLongLineToolTip(bool pValue) { fShowLongLineToolTip = pValue; }
    bool TransparentItems() const { return fTransparentItems; }
    void SetTransparentItems(bool pValue);
    bool AllowDuplicates() const { return fAllowDuplicates; }
    void SetAllowDuplicates(bool pValue) { fAllowDuplicates = pValue; }
    // Items get a check box.
    bool Checkboxes() const { return fCheckboxes; }
    void SetCheckboxes(bool pValue) { fCheckboxes = pValue; }

    TColumnResizeEvent OnBeginColumnResize;
    TColumnResizeEvent OnColumnResize;
    TColumnResizeEvent OnEndColumnResize;
    // The owner's comparison; replaces the built-in one for every sort.
    TListViewCompareEvent OnCompare;

    void Resort();
    void CheckAll();
    void UncheckAll();
    QTreeWidgetItem* Add(const QString& pString, bool pChecked);
    void Add(const QStringList& pStrings, bool pChecked);
    int GetTextWidth(const QString& pText) const;
    // The rectangle of a sub-item (column pSubItem) of pItem, shrunk by pBorder when positive.
    QRect GetSubItemRect(QTreeWidgetItem* pItem, int pSubItem, int pBorder) const;

    // Sorts with pProc, which becomes the current sort procedure.
    virtual bool SortWithProc(const TListViewSortProc& pProc, int pParam);
    // The built-in comparison of two items by column pColumn, in the current direction.
    int CompareItems(QTreeWidgetItem* pItem1, QTreeWidgetItem* pItem2, int pColumn) const;
    // The comparison of two cell texts: dates and times by value, then numbers (thousands
    // separators, a trailing ",-", a unit or currency sign after them) by value, else the locale's
    // text order. Ascending; -1, 0 or 1.
    static int CompareTexts(const QString& pText1, const QString& pText2);
    // Whether a cell text counts as a number for the sort, and its value.
    static bool TextToNumber(const QString& pText, double& pValue);

    // "Software\QUOR Software\<title>\<object name>".
    QString SettingsKey() const;
    void LoadSettings();
    void SaveSettings();

    // The column menu of the header: one checkable entry per column; built on every right click.
    QMenu* BuildColumnMenu();
    void SetColumnVisible(int pColumn, bool pVisible);

protected:
    virtual void DoBeginColumnResize(int pColumnIndex, int pWidth);
    virtual void DoEndColumnResize(int pColumnIndex, int pWidth);
    virtual void DoColumnResize(int pColumnIndex, int pWidth);

    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void HeaderClicked(int pColumn);
    void UpdateHeaderArrows();
    void ShowColumnMenu(const QPoint& pPosition);

    QString fEmptyListMessage;
    TSortDirection FSortDirection = sdNone;
    int FSortColumn = -1;
    bool fAutoResort = true;
    bool fAutoSaveSettings = false;
    bool fSettingsLoaded = false;
    bool fShowLongLineToolTip = true;
    bool fTransparentItems = false;
    bool fAllowDuplicates = false;
    bool fCheckboxes = false;
    bool fTracking = false;
    bool fMousePressedOnHeader = false;
    TListViewSortProc CurrentSortProc;
    QMenu* fColumnHeaderMenu = nullptr;
    QHash<int, TColumnExInfo> fColumnsWidth;
};
