/*
 * Translates between AqBanking's and Gwenhywfar's values and the program's own. It names the TAN
 * mechanism from a procedure's id and names, and strips a challenge text down to its plain part.
 * It also fills a TBACTanChallenge from the parameters Gwenhywfar passes with a TAN request, and
 * maps segment names and SEPA sequence types to AqBanking's constants. Every function is
 * independent and returns an empty or "none" value for input it does not know.
 */
#include "platform/bac/aqbanking/AqBankingMapping.h"

#include <aqbanking/types/transaction.h>
#include <gwenhywfar/db.h>
#include <gwenhywfar/gui.h>

namespace
{
// A null node or a missing value gives an empty string.
QString DbText(GWEN_DB_NODE* pDb, const char* pName)
{
    return pDb ? QString::fromUtf8(GWEN_DB_GetCharValue(pDb, pName, 0, "")) : QString();
}

// A missing or empty binary value gives an empty array, the same as a null node.
QByteArray DbBinary(GWEN_DB_NODE* pDb, const char* pName)
{
    if (!pDb)
        return {};
    unsigned int size = 0;
    const void* data = GWEN_DB_GetBinValue(pDb, pName, 0, nullptr, 0, &size);
    if (data && size > 0)
        return QByteArray(static_cast<const char*>(data), int(size));
    return {};
}
} // namespace

QString AqBankingTanMechanism(const QString& pMethodId, const QString& pZkaName,
                              const QString& pName)
{
    // The three texts are searched together, so a match in any of them counts.
    const QString all = pMethodId + u' ' + pZkaName + u' ' + pName;
    // The order of the checks decides: a procedure naming both "photo" and "QR" is taken as
    // photoTan.
    if (all.contains(QLatin1String("photo"), Qt::CaseInsensitive))
        return QStringLiteral("photoTan");
    if (all.contains(QLatin1String("QR"), Qt::CaseInsensitive))
        return QStringLiteral("chipTanQr");
    // For example, id "HHD1.4OPT" or the name "chipTAN optisch" gives chipTanOptic; an unknown
    // procedure gives an empty string.
    if ((pMethodId.startsWith(QLatin1String("HHD"), Qt::CaseInsensitive) &&
         pMethodId.endsWith(QLatin1String("OPT"), Qt::CaseInsensitive)) ||
        pName.contains(QLatin1String("optisch"), Qt::CaseInsensitive))
        return QStringLiteral("chipTanOptic");
    return {};
}

QString AqBankingPlainText(const char* pText)
{
    QString text = QString::fromUtf8(pText ? pText : "");
    // Keeps only the text before the first "<html>"; the search is case-sensitive, so "<HTML>" is
    // kept.
    const qsizetype html = text.indexOf(QLatin1String("<html>"));
    if (html >= 0)
        text.truncate(html);
    return text.trimmed();
}

TBACTanChallenge AqBankingTanChallenge(uint32_t pMethod, const char* pText, GWEN_DB_NODE* pParams)
{
    TBACTanChallenge challenge;
    challenge.Text = AqBankingPlainText(pText);
    challenge.MethodName = DbText(pParams, "methodName");
    // An image takes precedence; a request carrying both an image and an HHD challenge becomes
    // Kind Image.
    const QByteArray image = DbBinary(pParams, "imageData");
    if (!image.isEmpty())
    {
        challenge.Kind = TBACTanChallenge::TKind::Image;
        challenge.Image = image;
        challenge.ImageMimeType = DbText(pParams, "mimeType");
    }
    else if ((pMethod & GWEN_Gui_PasswordMethod_Mask) == GWEN_Gui_PasswordMethod_OpticalHHD &&
             !DbText(pParams, "challenge").isEmpty())
    {
        // Only the password method bits are compared. Without an image or an optical challenge,
        // Kind stays Text, and Decoupled is never chosen here.
        challenge.Kind = TBACTanChallenge::TKind::ChipTanOptical;
        challenge.HhdCode = DbText(pParams, "challenge").toLatin1();
    }
    return challenge;
}

int AqBankingCommand(const QString& pSegment)
{
    if (pSegment == QLatin1String("HKCCS") || pSegment == QLatin1String("HKCCM"))
        return AB_Transaction_CommandSepaTransfer;
    if (pSegment == QLatin1String("HKDSE") || pSegment == QLatin1String("HKDME"))
        return AB_Transaction_CommandSepaDebitNote;
    if (pSegment == QLatin1String("HKDSC") || pSegment == QLatin1String("HKDMC"))
        return AB_Transaction_CommandSepaFlashDebitNote;
    if (pSegment == QLatin1String("HKSAL"))
        return AB_Transaction_CommandGetBalance;
    // Any other segment, including the DTA orders and HKCSE, maps to no command.
    return AB_Transaction_CommandNone;
}

int AqBankingSequence(const QString& pSequenceType)
{
    if (pSequenceType == QLatin1String("FRST"))
        return AB_Transaction_SequenceFirst;
    if (pSequenceType == QLatin1String("RCUR"))
        return AB_Transaction_SequenceFollowing;
    if (pSequenceType == QLatin1String("FNAL"))
        return AB_Transaction_SequenceFinal;
    // Any other value, including an empty one, is treated as a one-off.
    return AB_Transaction_SequenceOnce;
}
