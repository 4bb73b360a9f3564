/*
 * Builds one sample TAN challenge per kind, filled the way a bank would fill it, for the tests and
 * screenshots of the TAN window. SampleTanChallenge sets a method name and bank text for each kind
 * and adds that kind's payload. The optical chipTAN gets the flicker code, the image kind gets a
 * PNG of QrLikeSquares, and the text and decoupled kinds get none. EncodedImage and QrLikeSquares
 * are also used on their own to make image bytes of other formats and sizes.
 */
#pragma once
// TAN questions as banks send them, for the tests and the screenshots of the TAN window.
#include "platform/bac/TBACTanChallenge.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

// A worked example of a transfer: start code, account, amount.
inline constexpr char TransferChallenge[] = "039870110490631098765432100812345678041,00";

// Saves the image in the given format into an in-memory buffer and returns those bytes, without
// touching the disk.
inline QByteArray EncodedImage(const QImage& pImage, const char* pFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pImage.save(&buffer, pFormat);
    return bytes;
}

// Something like the squares of a QR code, enough to tell a decoded picture on screen.
inline QImage QrLikeSquares(int pSide)
{
    QImage image(pSide, pSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The grid is always 21 by 21 cells. A side of 210 gives cells of 10 pixels and 105 gives 5. A
    // side that is no multiple of 21 leaves a white strip at the right and bottom: 100 gives cells
    // of 4 and 16 white pixels.
    const int cell = qMax(1, pSide / 21);
    // A cell is black by a fixed arithmetic pattern: (0,0) gives 0 and (1,1) gives 7+3+1=11,
    // leaving 1, so both are black, while (2,1) gives 19, leaving 4, and stays white. The top-left
    // 7 by 7 block also gets black cells along its rows and columns 0 and 6.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if ((x * 7 + y * 3 + x * y) % 5 < 2 || (x < 7 && y < 7 && (x % 6 == 0 || y % 6 == 0)))
                painter.fillRect(x * cell, y * cell, cell, cell, Qt::black);
    return image;
}

inline TBACTanChallenge SampleTanChallenge(TBACTanChallenge::TKind pKind)
{
    TBACTanChallenge challenge;
    challenge.Kind = pKind;
    // For a kind the switch does not name, only Kind is set.
    switch (pKind)
    {
    case TBACTanChallenge::TKind::Text:
        challenge.MethodName = QStringLiteral("mobileTAN");
        challenge.Text = QStringLiteral("Die TAN für die Überweisung von <b>1,00 EUR</b> an "
                                        "DE02 1203 0000 0000 2020 51 wurde an Ihr Telefon "
                                        "gesendet.");
        break;
    case TBACTanChallenge::TKind::ChipTanOptical:
        challenge.MethodName = QStringLiteral("chipTAN optisch");
        challenge.Text = QStringLiteral("Bitte „TAN“ drücken, Flickercode übertragen, Daten "
                                        "prüfen und die TAN eingeben.");
        challenge.HhdCode = TransferChallenge;
        break;
    case TBACTanChallenge::TKind::Image:
        challenge.MethodName = QStringLiteral("photoTAN");
        challenge.Text = QStringLiteral("Bitte scannen Sie die Grafik.");
        challenge.Image = EncodedImage(QrLikeSquares(210), "PNG");
        challenge.ImageMimeType = QStringLiteral("image/png");
        break;
    case TBACTanChallenge::TKind::Decoupled:
        challenge.MethodName = QStringLiteral("pushTAN 2.0");
        challenge.Text = QStringLiteral("Sie haben eine Freigabeanfrage erhalten: Überweisung "
                                        "über 1,00 EUR an Müller & Söhne GmbH.");
        break;
    }
    return challenge;
}
