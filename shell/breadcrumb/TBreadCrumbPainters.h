#pragma once

#include "shell/breadcrumb/TBreadCrumbStyleHook.h"

#include <QColor>
#include <QImage>

// The four looks of a breadcrumb row. They share the base's paint order and differ only in how a
// crumb, the combo button and the background look and are measured.

// Plain bevelled edges and a flat background, as on a desktop without styling.
class TBreadCrumbPaintWindowsClassicStyle : public TBreadCrumbStyleHook
{
public:
    using TBreadCrumbStyleHook::TBreadCrumbStyleHook;
    void DrawBackground(QRect& pRect) override;
    void DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState) override;
    void DrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState, TButtonPosition pPosition,
                         const QImage& pGlyph) override;
    void DrawItem(TBreadCrumbItem* pItem) override;
    void MeasureComboButton(int& pWidth) override;
    void MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth, int& pButtonWidth) override;
};

// Tool buttons and the combo box of the desktop style.
class TBreadCrumbPaintWindowsBaseStyle : public TBreadCrumbStyleHook
{
public:
    using TBreadCrumbStyleHook::TBreadCrumbStyleHook;
    void DrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState, TButtonPosition pPosition,
                         const QImage& pGlyph) override;
    void MeasureComboButton(int& pWidth) override;
    void MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth, int& pButtonWidth) override;

protected:
    // A tool-button panel in the look of the zone state; nothing for normal and hidden.
    void DrawToolPanel(const QRect& pRect, TBreadCrumbZoneState pState);
};

class TBreadCrumbPaintWindowsStyle : public TBreadCrumbPaintWindowsBaseStyle
{
public:
    using TBreadCrumbPaintWindowsBaseStyle::TBreadCrumbPaintWindowsBaseStyle;
    void DrawBackground(QRect& pRect) override;
    void DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState) override;
    void DrawItem(TBreadCrumbItem* pItem) override;
};

// The address-bar look: a flat field whose crumbs light up in the selection colour.
class TBreadCrumbPaintNativeStyle : public TBreadCrumbPaintWindowsBaseStyle
{
public:
    using TBreadCrumbPaintWindowsBaseStyle::TBreadCrumbPaintWindowsBaseStyle;
    void DrawBackground(QRect& pRect) override;
    void DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState) override;
    void DrawItem(TBreadCrumbItem* pItem) override;

private:
    void DrawZone(const QRect& pRect, TBreadCrumbZoneState pState);
};

// Bitmaps of the program blended over the crumbs.
class TBreadCrumbPaintSkinnedStyle : public TBreadCrumbStyleHook
{
public:
    explicit TBreadCrumbPaintSkinnedStyle(TCustomBreadCrumbControl* pControl);
    void DrawBackground(QRect& pRect) override;
    void DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState) override;
    void DrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState, TButtonPosition pPosition,
                         const QImage& pGlyph) override;
    void DrawItem(TBreadCrumbItem* pItem) override;
    void MeasureComboButton(int& pWidth) override;
    void MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth, int& pButtonWidth) override;

    // The skin bitmap of that name; an empty picture when the program has none. Raises
    // EQuorException for a bitmap that is not 32 bits per pixel.
    static QImage LoadSkinBitmap(const QString& pResourceName);

    QImage FGlyphButtonNormal;
    QImage FGlyphButtonActive;
    QImage FGlyphButtonHot;
    QImage FGlyphButtonDown;
    QImage FGlyphExpando;
    QImage FGlyphCombo;
    QImage FGlyphDown;
    QImage FGlyphOverflow;
    QColor FColorBorder{0x7F, 0x9D, 0xB9};
    QColor FColorBorderActive{0x8F, 0x8F, 0x8F};
    QColor FColorBorderHot{0x3C, 0x7F, 0xB1};

private:
    const QImage& Background(TBreadCrumbZoneState pState) const;
    QColor BorderColor(TBreadCrumbZoneState pState) const;
};
