#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

enum TQuorImageFromCharState : quint8
{
    bsNormal,
    bsHot,
    bsPressed,
    bsDisabled
};

// A picture of one symbol character in the colour of a button state; the history pane and the
// search box draw their button images with it.
class TQuorImageFromChar
{
public:
    explicit TQuorImageFromChar(const QSize& pSize = QSize(16, 16));

    QImage& Bitmap() { return fBitmap; }
    const QImage& Bitmap() const { return fBitmap; }
    QFont& Font() { return fFont; }

    QColor ColorBackground;
    QColor ColorNormal;
    QColor ColorDisabled;
    QColor ColorHot;
    QColor ColorPressed;

    // Fills the whole picture with the background.
    void Clear();
    // Clears and draws the symbol at the top left in the colour of the state.
    void Paint(const QString& pSymbol, TQuorImageFromCharState pState);

private:
    QImage fBitmap;
    QFont fFont;
};
