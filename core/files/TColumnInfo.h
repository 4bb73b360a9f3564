#pragma once

#include "core/files/TViewType.h"

#include <QObject>

// The output media that size reports are made for; each keeps its own column settings.
enum TMediaType : quint8
{
    cmScreen,
    cmExcel,
    cmText,
    cmPrinter,
    cmHTML,
    cmCSV,
    cmXML,
    cmMail,
    cmTouchUI,
    cmPDF
};
constexpr int cMediaTypeCount = cmPDF + 1;

// The settings of one report column on one medium: shown or not, width and place. Widths are in
// the medium's own units (tenths of a millimetre on paper, pixels elsewhere).
class TColumnInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER fVisible)
    Q_PROPERTY(int Width MEMBER fWidth)
    Q_PROPERTY(int Order MEMBER fOrder)

public:
    Q_INVOKABLE explicit TColumnInfo(QObject* pParent = nullptr);
    TColumnInfo(TViewType pViewType, TMediaType pMedium, QObject* pParent = nullptr);

    // The defaults of the view type on the medium; the place is the view type's ordinal.
    void Init(TViewType pViewType, TMediaType pMedium);
    void Assign(const TColumnInfo& pSource);

    bool Visible() const { return fVisible; }
    void SetVisible(bool pValue) { fVisible = pValue; }
    int Width() const { return fWidth; }
    void SetWidth(int pValue) { fWidth = pValue; }
    int Order() const { return fOrder; }
    void SetOrder(int pValue) { fOrder = pValue; }

private:
    bool fVisible = false;
    int fWidth = 0;
    int fOrder = 0;
};
