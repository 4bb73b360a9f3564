#pragma once

#include "ui/graphics/TQuorImageList.h"

#include <QObject>

#include <memory>

// The image lists of the actions and grids, created once at start-up after the data module: large
// and small action images with their pale copies for disabled actions, the validation icons
// (valid, invalid, warning) and the booking-type icons (in the order of the booking types).
class TAssetsUI : public QObject
{
    Q_OBJECT

public:
    // The indexes of the action images in both sizes.
    enum TActionImage : quint8
    {
        aiNewBooking,
        aiExportFile,
        aiSend,
        aiPrint,
        aiDelete
    };
    enum TValidationIcon : quint8
    {
        viValid,
        viInvalid,
        viWarning
    };

    explicit TAssetsUI(QObject* pOwner = nullptr);
    ~TAssetsUI() override;

    TQuorImageList& ActionManagerImagesLarge() { return *fActionManagerImagesLarge; }
    TQuorImageList& ActionManagerImagesSmall() { return *fActionManagerImagesSmall; }
    TQuorImageList& ActionManagerImagesLargeDisabled()
    {
        return *fActionManagerImagesLargeDisabled;
    }
    TQuorImageList& ActionManagerImagesSmallDisabled()
    {
        return *fActionManagerImagesSmallDisabled;
    }
    TQuorImageList& ValidationIcons() { return *fValidationIcons; }
    TQuorImageList& BookingTypeIcons() { return *fBookingTypeIcons; }

    // Fills pDisabledList with a pale, washed-out copy of every image of pOriginalList, at the
    // same indexes, so that a disabled action finds its image by its normal index.
    static void FillDisabledImageList(const TQuorImageList& pOriginalList,
                                      TQuorImageList& pDisabledList);

private:
    std::unique_ptr<TQuorImageList> fActionManagerImagesLarge;
    std::unique_ptr<TQuorImageList> fActionManagerImagesSmall;
    std::unique_ptr<TQuorImageList> fActionManagerImagesLargeDisabled;
    std::unique_ptr<TQuorImageList> fActionManagerImagesSmallDisabled;
    std::unique_ptr<TQuorImageList> fValidationIcons;
    std::unique_ptr<TQuorImageList> fBookingTypeIcons;
};
