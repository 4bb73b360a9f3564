/*
 * Fills the image lists that TAssetsUI owns from Qt resource files. The action icons go into
 * 32-pixel and 16-pixel lists, while the validation and booking-type icons go into 16-pixel lists.
 * Pale copies of both action lists are then derived for disabled actions. Each image's index is
 * its position in the name lists below, which follows the order of the enums in the header. A
 * missing resource is logged and its null pixmap is still added, so the later indexes do not
 * shift.
 */
#include "payments/dialogs/TAssetsUI.h"

#include "core/log/TMessageManager.h"

#include <QImage>
#include <QPainter>

namespace
{
// The pale blue-grey the disabled images are washed with, and how strongly (of 255).
const QColor& OverlayColor()
{
    static const QColor color(192, 208, 240);
    return color;
}
constexpr int cOverlayAlpha = 192;

void AddIcon(TQuorImageList& pList, const QString& pName)
{
    // The file name comes from the icon name and the list's width. For example, "action-send" in
    // the 32-pixel list gives ":/icons/action-send-32.png".
    const QString path =
        QStringLiteral(":/icons/%1-%2.png").arg(pName).arg(pList.ImageSize().width());
    const QPixmap image(path);
    if (image.isNull())
        TMessageManager::Write(QStringLiteral("TAssetsUI: image %1 is missing").arg(path), mlError);
    // The image is added even when null, so that each name keeps the index its enum value expects.
    pList.Add(image);
}

void FillActionImages(TQuorImageList& pList)
{
    for (const char* name :
         {"action-newbooking", "action-exportfile", "action-send", "action-print", "action-delete"})
        AddIcon(pList, QString::fromLatin1(name));
}
} // namespace

TAssetsUI::TAssetsUI(QObject* pOwner)
    : QObject(pOwner), fActionManagerImagesLarge(std::make_unique<TQuorImageList>(QSize(32, 32))),
      fActionManagerImagesSmall(std::make_unique<TQuorImageList>(QSize(16, 16))),
      fActionManagerImagesLargeDisabled(std::make_unique<TQuorImageList>(QSize(32, 32))),
      fActionManagerImagesSmallDisabled(std::make_unique<TQuorImageList>(QSize(16, 16))),
      fValidationIcons(std::make_unique<TQuorImageList>(QSize(16, 16))),
      fBookingTypeIcons(std::make_unique<TQuorImageList>(QSize(16, 16)))
{
    setObjectName(QStringLiteral("AssetsUI"));
    FillActionImages(*fActionManagerImagesLarge);
    FillActionImages(*fActionManagerImagesSmall);
    for (const char* name : {"validation-valid", "validation-invalid", "validation-warning"})
        AddIcon(*fValidationIcons, QString::fromLatin1(name));
    // The order of the booking types: transfer, debit, salary, capital-forming payment.
    for (const char* name :
         {"booking-transfer", "booking-debit", "booking-salary", "booking-capitalforming"})
        AddIcon(*fBookingTypeIcons, QString::fromLatin1(name));
    // This must run after the action lists are filled, because FillDisabledImageList copies only
    // the images already in the source list.
    FillDisabledImageList(*fActionManagerImagesSmall, *fActionManagerImagesSmallDisabled);
    FillDisabledImageList(*fActionManagerImagesLarge, *fActionManagerImagesLargeDisabled);
}

TAssetsUI::~TAssetsUI() = default;

void TAssetsUI::FillDisabledImageList(const TQuorImageList& pOriginalList,
                                      TQuorImageList& pDisabledList)
{
    // Clearing first keeps the indexes aligned when a list is filled a second time.
    pDisabledList.Clear();
    for (int index = 0; index < pOriginalList.Count(); ++index)
    {
        // Each copy starts fully transparent at the list's size, so pixels the source image does
        // not paint stay transparent.
        QImage image(pOriginalList.ImageSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, pOriginalList.Image(index));
        // The wash covers only what the image paints, so its outline and transparency stay.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor overlay = OverlayColor();
        // An alpha of 192 out of 255 covers about three quarters, so the original colours only
        // faintly show through the wash.
        overlay.setAlpha(cOverlayAlpha);
        painter.fillRect(image.rect(), overlay);
        painter.end();
        pDisabledList.Add(QPixmap::fromImage(image));
    }
}
