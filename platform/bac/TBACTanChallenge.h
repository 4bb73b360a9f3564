#pragma once
#include <QByteArray>
#include <QString>

// What a bank asks for when it wants a TAN. German banks offer several procedures; the
// question carries what each needs to be shown, and the user interface decides how to show it.
struct TBACTanChallenge
{
    enum class TKind
    {
        // A TAN typed from a text challenge (mobileTAN, manual chipTAN).
        Text,
        // chipTAN optical: the flickering code is drawn from the HHD challenge.
        ChipTanOptical,
        // photoTAN or QR-TAN: an image the bank sends, scanned by the user's app or reader.
        Image,
        // Confirmation in the bank's app (pushTAN, decoupled): no TAN is typed; the answer
        // only says that the user confirmed, and the bank is asked again.
        Decoupled,
    };
    TKind Kind = TKind::Text;
    // The bank's challenge text, shown as the bank sent it.
    QString Text;
    // The name of the procedure as the bank calls it, e.g. "chipTAN optisch".
    QString MethodName;
    // For ChipTanOptical: the HHD challenge as the bank sent it, or the flicker code already
    // made of it (hex: length byte, start code, data elements, check digits), as AqBanking
    // hands it on.
    QByteArray HhdCode;
    // The image for Kind Image, with its MIME type ("image/png").
    QByteArray Image;
    QString ImageMimeType;
};
