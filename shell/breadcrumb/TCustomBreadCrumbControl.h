#pragma once

#include "shell/breadcrumb/IBreadCrumbEditor.h"
#include "shell/breadcrumb/TBreadCrumbItem.h"

#include <QFrame>
#include <QImage>

#include <functional>
#include <memory>

class QPainter;
class TBreadCrumbStyleHook;
class TQuorSystemImageList;

// A path shown as a row of clickable crumbs with an overflow chevron for the leading ones that do
// not fit and a combo button that turns the row into an editable box. The control knows nothing
// of the shell: it keeps the crumbs, the path text, hot tracking, keyboard and edit mode, and
// leaves measuring and drawing to its painter. Descendants fill in what a crumb means.
class TCustomBreadCrumbControl : public QWidget
{
    Q_OBJECT

public:
    using TDrawBackgroundEvent =
        std::function<void(TCustomBreadCrumbControl* pSender, QPainter* pCanvas, const QRect& pRect,
                           bool& pDefaultDraw)>;
    using TDrawItemEvent = std::function<void(TCustomBreadCrumbControl* pSender, QPainter* pCanvas,
                                              TBreadCrumbItem* pItem, bool& pDefaultDraw)>;
    using TDrawButtonEvent =
        std::function<void(TCustomBreadCrumbControl* pSender, QPainter* pCanvas, const QRect& pRect,
                           TBreadCrumbZoneState pState, const QImage& pGlyph, bool& pDefaultDraw)>;
    using TClickEvent = std::function<void(TCustomBreadCrumbControl* pSender,
                                           TBreadCrumbItem* pItem, bool pButton, bool pClicked)>;
    using TEndEditEvent =
        std::function<void(TCustomBreadCrumbControl* pSender, QString& pEditText, bool& pApply)>;
    using TNotifyEvent = std::function<void(TCustomBreadCrumbControl* pSender)>;

    enum TBorderStyle : quint8
    {
        bsNone,
        bsSingle
    };

    explicit TCustomBreadCrumbControl(QWidget* pParent = nullptr);
    ~TCustomBreadCrumbControl() override;

    // The class name followed by the version of the library.
    QString Version() const;

    TBreadCrumbItems& Items() { return *FItems; }
    const TBreadCrumbItems& Items() const { return *FItems; }
    // Ends an edit, clears the crumbs and copies captions, images and buttons of the others.
    void SetItems(const TBreadCrumbItems& pValue);

    QString Path();
    void SetPath(const QString& pValue);

    TBreadCrumbZoneState ComboState() const { return FComboState; }
    bool NeedMetrics() const { return FNeedMetrics; }
    QRect ComboRect() const { return FComboRect; }
    bool EditMode() const { return FEditor != nullptr; }
    void SetEditMode(bool pValue);
    int OverflowCount() const { return FOverflowCount; }
    bool ButtonDown() const { return FButtonDown; }
    void SetButtonDown(bool pValue);
    bool Hot() const { return FHot; }
    int SelectedIndex() const { return FSelectedIndex; }
    // The icon of the edit box; -1 when there is none.
    int GlyphIndex() const;
    TBreadCrumbItem* ItemFocused() const;
    void SetFramed(bool pValue) { SetBorderStyle(pValue ? bsSingle : bsNone); }
    TBreadCrumbStyle Style() const { return FStyle; }
    void SetStyle(TBreadCrumbStyle pValue);
    TBreadCrumbStyle ActualStyle() const { return FActualStyle; }
    TBreadCrumbStyleHook* Painter() const { return FLocalStyleHook.get(); }
    int DefaultImageIndex() const { return FDefaultImageIndex; }
    void SetDefaultImageIndex(int pValue);
    TQuorSystemImageList* Images() const { return FImages; }
    void SetImages(TQuorSystemImageList* pValue);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    virtual void SetBorderStyle(TBorderStyle pValue);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int pValue);
    int ReservedSpace() const { return FReservedSpace; }
    void SetReservedSpace(int pValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool pValue);
    bool HasComboButton() const { return FHasComboButton; }
    void SetHasComboButton(bool pValue);
    QString ComboButtonHint() const { return FComboButtonHint; }
    void SetComboButtonHint(const QString& pValue) { FComboButtonHint = pValue; }
    bool UseSystemFont() const { return fUseSystemFont; }
    void SetUseSystemFont(bool pValue);
    int OverflowMinItemCount() const { return FOverflowMinItemCount; }
    int OverflowMinItemWidth() const { return FOverflowMinItemWidth; }
    bool ShowErrorMessages() { return GetShowErrorMessages(); }

    // Selection -1, menu mode and hot tracking off, every crumb and the combo button reset.
    void ResetState();
    void BeginEdit();
    void EndEdit(bool pApply);
    // The keyboard of the row; true when the key was handled.
    bool PreProcessKey(int pKey);
    // Takes the keyboard focus; the first shown crumb becomes the selected one unless a crumb
    // already is.
    void SetFocus();
    // The pointer is at that point of the row, as a move over the row would report it; a menu of
    // the row that holds the pointer hands its moves on with it.
    void TrackPointer(const QPoint& pPoint);
    // Requests a new layout and repaints.
    void RequestLayout();
    // Runs the layout pass on the drawing area now (normally done by the paint).
    void UpdateMetrics();
    // The client rectangle less the side panes of a descendant.
    virtual QRect DrawingArea() const { return rect(); }
    QImage ComboGlyph() const;

    TDrawBackgroundEvent OnDrawBackground;
    TDrawButtonEvent OnDrawButton;
    TDrawItemEvent OnDrawItem;
    TClickEvent OnBreadCrumbClick;
    TNotifyEvent OnComboClick;
    TNotifyEvent OnClick;
    TNotifyEvent OnBeginEdit;
    TEndEditEvent OnEndEdit;
    // Asked before a typed file is opened with its default program; may refuse it.
    std::function<void(const QString& pCommand, const QString& pPath, bool& pAllowExecute)>
        OnBeforeOpenFile;

    // Fire the drawing events with the canvas of the running paint.
    virtual void DoDrawBackground(const QRect& pRect, bool& pDefaultDraw);
    virtual void DoDrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState,
                                   bool& pDefaultDraw, const QImage& pGlyph);
    virtual void DoDrawItem(TBreadCrumbItem* pItem, bool& pDefaultDraw);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    friend class TBreadCrumbItem;
    friend class TBreadCrumbStyleHook;
    friend class TBreadCrumbItems;

    virtual void AdjustHeight(int pHeight);
    virtual QString GetPath();
    virtual QString GetEditText();
    virtual void ExpandEditText(const QString& pText, QString& pResult);
    virtual void DoComboClick();
    virtual IBreadCrumbEditorPtr CreateEditor() { return nullptr; }
    virtual int GetDefaultHeight() { return 0; }
    virtual std::unique_ptr<TBreadCrumbItem> CreateItem();
    virtual void DoBeginEdit();
    virtual void DoEndEdit(QString& pEditText, bool& pApply);
    virtual void ParsePath();
    virtual void DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked);
    virtual bool GetShowErrorMessages() { return false; }
    virtual void SetShowErrorMessages(bool pValue) { Q_UNUSED(pValue); }
    // Whether a menu of the descendant is open, so the crumbs keep their look.
    virtual bool DropDownVisible() const { return false; }
    // Gives an editor back after it was hidden.
    void ReleaseEditor(IBreadCrumbEditorPtr pEditor);
    // Chooses the painter for the requested style.
    void ChoosePainter();
    // The crumbs were added or removed.
    void ItemsChanged();
    // The painter's hook while it paints.
    QPainter* Canvas() const { return fCanvas; }

    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    virtual void MouseLeft();

    std::unique_ptr<TBreadCrumbItems> FItems;
    TQuorSystemImageList* FImages = nullptr;
    QPoint FLastMousePos{-1, -1};
    bool FNeedMetrics = true;
    bool FNeedPath = false;
    int FOverflowCount = 0;
    TBreadCrumbZoneState FComboState = zsNormal;
    bool FHot = false;
    QRect FComboRect;
    bool FParsingPath = false;
    TBreadCrumbStyle FActualStyle = bsClassic;
    int FTextMargin = 6;
    int FReservedSpace = 16;
    QString FComboButtonHint;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHasComboButton = true;
    TBreadCrumbStyle FStyle = bsBreadCrumbThemed;
    IBreadCrumbEditorPtr FEditor;
    bool FReadOnly = false;
    int FDefaultImageIndex = -1;
    int FOverflowMinItemCount = 2;
    int FOverflowMinItemWidth = 40;
    int FSelectedIndex = -1;
    bool fUseSystemFont = true;
    std::unique_ptr<TBreadCrumbStyleHook> FLocalStyleHook;
    QString FPath;
    bool FButtonDown = false;
    // A left button went down on the row and no crumb took the click yet.
    bool fClicked = false;
    bool fDestroying = false;
    // Counts every rebuild of the crumbs, so a walk over them notices one made by a click.
    quint64 fItemsGeneration = 0;
    QPainter* fCanvas = nullptr;

private:
    void HitUpdate(const QPoint& pPoint);
    void LayoutPass(const QRect& pArea);
    void FocusCrumb(int pIndex);
};
