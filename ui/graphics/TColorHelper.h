#pragma once

#include "core/options/TQUORCommonGlobalOptions.h"

#include <QColor>

// Colour arithmetic on stored colour values (0x00BBGGRR; a high byte of 0xFF marks a system
// colour whose low byte is the system colour index, resolved through the application's palette).
// Values keep that encoding, so colours read from the options file go back unchanged.
class TColorHelper
{
public:
    TColorHelper() = delete;

    // 0xRRGGBB written as a colour value (red and blue exchanged).
    static TColor ToColor(quint32 pHexValue);
    static TColor FromRgb(int pRed, int pGreen, int pBlue);
    static void GetRgbValues(TColor pColor, quint8& pRedValue, quint8& pGreenValue,
                             quint8& pBlueValue);
    // round((red + green + blue) / 3) of the resolved colour.
    static quint32 Luminance(TColor pColor);
    static TColor ToGray(TColor pColor);
    // The grey value is 160 or less.
    static bool IsDark(TColor pColor);
    // red * 65536 + green * 256 + blue; 0 for a value that is no colour.
    static qint32 ToRGB(TColor pColor);
    static qint64 ToARGB(TColor pColor, int pAlpha);
    // Each channel plus its amount, limited to 0..255.
    static TColor IncreaseRgbValues(TColor pBaseColor, int pRedValue, int pGreenValue,
                                    int pBlueValue);
    // Each channel minus its amount; 0 where the amount is not below the channel.
    static TColor DecreaseRgbValues(TColor pBaseColor, quint8 pRedValue, quint8 pGreenValue,
                                    quint8 pBlueValue);
    // Brighter by Luminance * pFactor on every channel; a negative factor darkens.
    static TColor ChangeLuminance(TColor pColor, double pFactor);
    // A dark colour a fifth lighter, any other a little darker: a background that sets off
    // a row or panel from the colour it stands on.
    static TColor GetReducedColor(TColor pColor);

    // The resolved colour for painting, and a painted colour as a plain colour value.
    static QColor ToQColor(TColor pColor);
    static TColor FromQColor(const QColor& pColor);
    // The plain value of a system colour index (0..30) in the current palette.
    static TColor SystemColor(quint8 pIndex);
};
