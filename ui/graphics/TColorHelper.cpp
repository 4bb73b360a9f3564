/*
 * Converts and adjusts colour values stored as 0x00BBGGRR, where a high byte of 0xFF marks a
 * system colour. Every read goes through Resolve, which either looks the index up in the
 * application palette via RoleOf or masks off the high byte. Results are rebuilt with FromRgb,
 * which clamps each channel, so arithmetic that overshoots saturates at 0 or 255.
 */
#include "ui/graphics/TColorHelper.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace
{
constexpr quint32 cSystemColorFlag = 0xFF000000u;

quint8 ClampChannel(int pValue)
{
    return static_cast<quint8>(std::clamp(pValue, 0, 255));
}

bool IsSystemColor(TColor pColor)
{
    return (pColor & 0xFF000000u) == cSystemColorFlag;
}

// Plain values and the two palette forms (high byte 1 or 2) name a colour; others do not.
bool IsPlainColor(TColor pColor)
{
    const quint32 high = pColor >> 24;
    return high == 0 || high == 1 || high == 2;
}

// High bytes 1 and 2 are masked off here too, so those values paint as their low 24 bits.
TColor Resolve(TColor pColor)
{
    if (IsSystemColor(pColor))
        return TColorHelper::SystemColor(static_cast<quint8>(pColor & 0xFF));
    return pColor & 0x00FFFFFFu;
}

// Maps a system colour index to a palette role in the Active group, except grey text, which reads
// the Disabled text colour; unlisted indexes fall to Button.
QPalette::ColorRole RoleOf(quint8 pIndex, QPalette::ColorGroup& pGroup)
{
    pGroup = QPalette::Active;
    switch (pIndex)
    {
    case 5: // window
        return QPalette::Base;
    case 24: // info background
        return QPalette::ToolTipBase;
    case 8: // window text
    case 7: // menu text
        return QPalette::Text;
    case 13: // highlight
    case 26: // hot light
    case 29: // menu highlight
        return QPalette::Highlight;
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Mid;
    case 17: // grey text
        pGroup = QPalette::Disabled;
        return QPalette::Text;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
    case 22: // 3-D light
        return QPalette::Light;
    case 21: // 3-D dark shadow
        return QPalette::Shadow;
    case 23: // info text
        return QPalette::ToolTipText;
    case 6: // window frame
    case 9: // caption text
        return QPalette::WindowText;
    default: // button face, menus, captions, borders and the rest
        return QPalette::Button;
    }
}
} // namespace

TColor TColorHelper::ToColor(quint32 pHexValue)
{
    // Swaps the low and high bytes: 0x112233 becomes 0x332211, so red 0x11 lands in the low byte
    // where GetRgbValues reads it.
    return ((pHexValue & 0xFF) << 16) | (pHexValue & 0xFF00) | ((pHexValue >> 16) & 0xFF);
}

TColor TColorHelper::FromRgb(int pRed, int pGreen, int pBlue)
{
    return TColor(ClampChannel(pRed)) | (TColor(ClampChannel(pGreen)) << 8) |
           (TColor(ClampChannel(pBlue)) << 16);
}

void TColorHelper::GetRgbValues(TColor pColor, quint8& pRedValue, quint8& pGreenValue,
                                quint8& pBlueValue)
{
    const TColor color = Resolve(pColor);
    pRedValue = color & 0xFF;
    pGreenValue = (color >> 8) & 0xFF;
    pBlueValue = (color >> 16) & 0xFF;
}

quint32 TColorHelper::Luminance(TColor pColor)
{
    quint8 red = 0, green = 0, blue = 0;
    GetRgbValues(pColor, red, green, blue);
    // Red 200, green 100, blue 0 give 300 / 3 = 100.
    return static_cast<quint32>(std::lround((red + green + blue) / 3.0));
}

TColor TColorHelper::ToGray(TColor pColor)
{
    const int grey = static_cast<int>(Luminance(pColor));
    return FromRgb(grey, grey, grey);
}

bool TColorHelper::IsDark(TColor pColor)
{
    return Luminance(pColor) <= 160;
}

qint32 TColorHelper::ToRGB(TColor pColor)
{
    // A value with high byte 3 to 254 gives 0, the same as black.
    if (!IsSystemColor(pColor) && !IsPlainColor(pColor))
        return 0;
    quint8 red = 0, green = 0, blue = 0;
    GetRgbValues(pColor, red, green, blue);
    // Packs the channels in the opposite order of the stored value: stored 0x0000FF (red 255)
    // gives 0xFF0000.
    return red * 65536 + green * 256 + blue;
}

qint64 TColorHelper::ToARGB(TColor pColor, int pAlpha)
{
    const quint32 argb = (static_cast<quint32>(pAlpha) << 24) + static_cast<quint32>(ToRGB(pColor));
    return static_cast<qint64>(argb);
}

TColor TColorHelper::IncreaseRgbValues(TColor pBaseColor, int pRedValue, int pGreenValue,
                                       int pBlueValue)
{
    quint8 red = 0, green = 0, blue = 0;
    GetRgbValues(pBaseColor, red, green, blue);
    return FromRgb(red + pRedValue, green + pGreenValue, blue + pBlueValue);
}

TColor TColorHelper::DecreaseRgbValues(TColor pBaseColor, quint8 pRedValue, quint8 pGreenValue,
                                       quint8 pBlueValue)
{
    quint8 red = 0, green = 0, blue = 0;
    GetRgbValues(pBaseColor, red, green, blue);
    // Stops at zero instead of a negative difference: channel 30 lowered by 50 gives 0.
    const auto lower = [](quint8 pChannel, quint8 pAmount) {
        return pAmount < pChannel ? pChannel - pAmount : 0;
    };
    return FromRgb(lower(red, pRedValue), lower(green, pGreenValue), lower(blue, pBlueValue));
}

TColor TColorHelper::ChangeLuminance(TColor pColor, double pFactor)
{
    // For luminance 100 and factor -0.04 the amount is -4, taken off every channel; black has
    // luminance 0 and so never changes.
    const int amount = static_cast<int>(std::lround(Luminance(pColor) * pFactor));
    return IncreaseRgbValues(pColor, amount, amount, amount);
}

TColor TColorHelper::GetReducedColor(TColor pColor)
{
    // A grey of 100 becomes 120 on each channel, a grey of 200 becomes 192.
    return ChangeLuminance(pColor, IsDark(pColor) ? 0.2 : -0.04);
}

QColor TColorHelper::ToQColor(TColor pColor)
{
    quint8 red = 0, green = 0, blue = 0;
    GetRgbValues(pColor, red, green, blue);
    return QColor(red, green, blue);
}

TColor TColorHelper::FromQColor(const QColor& pColor)
{
    return FromRgb(pColor.red(), pColor.green(), pColor.blue());
}

TColor TColorHelper::SystemColor(quint8 pIndex)
{
    QPalette::ColorGroup group = QPalette::Active;
    const QPalette::ColorRole role = RoleOf(pIndex, group);
    // The palette is read at each call, so a palette change shows in the next result.
    return FromQColor(QGuiApplication::palette().color(group, role));
}
