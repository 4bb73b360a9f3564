#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The flickering code of chipTAN optical: a bank's HHD challenge (version 1.3 or 1.4) turned
// into the byte stream that a TAN generator reads from the screen, and into the frames that
// show it. Each frame lights five bars: bar 0 is the clock, bars 1 to 4 carry one half-byte
// from its lowest bit up.
class TFlickerCode
{
public:
    static constexpr int BarCount = 5;

    // None when the text is no complete HHD challenge. The challenge may also stand inside a
    // bank's free text between "CHLGUC" and "CHLGTEXT", as some banks still send it, or come
    // already as the generator's code in hex (either case), which is taken only with a length
    // byte that counts the rest and both check digits right.
    static std::optional<TFlickerCode> FromChallenge(const QByteArray& pChallenge);

    // Upper-case hex: length byte, start code with its length byte and control bytes, the data
    // elements with their length bytes, then the Luhn and the XOR check digit.
    const QByteArray& Code() const { return fCode; }

    // One round of frames, the sync pattern first; bit i of a frame lights bar i. Every
    // half-byte is shown twice, first with the clock bar lit, then with it dark, so that the
    // generator sees each half-byte change even when two in a row are equal.
    QList<quint8> Frames() const;

private:
    explicit TFlickerCode(QByteArray pCode) : fCode(std::move(pCode)) {}

    QByteArray fCode;
};
