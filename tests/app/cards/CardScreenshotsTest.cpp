// Renders the stripe-card dialog and the card-error balloon over the main window to PNG files for
// a look by eye (scripts/screenshots). Skipped unless REMITRA_SCREENSHOT_DIR names the folder.
#include "app/cards/TMainFormCards.h"
#include "app/cards/TecForm.h"
#include "app/mainform/TMainForm.h"
#include "payments/storage/TDatamodBookings.h"
#include "tests/app/cards/TScriptedConnector.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "ui/controls/TBalloonHint.h"

#include <QApplication>

namespace
{
class CardScreenshots : public TScreenshotTest<TAppDatabaseTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        if (IsSkipped())
            return;
        InsertBooking(TBooking(QStringLiteral("Bäckerei Sonnenschein"), 1999));
        InsertBooking(TBooking(QStringLiteral("Stadtwerke Musterstadt"), 12345));
    }

    void Save(const QPixmap& pPicture, const QString& pName)
    {
        EXPECT_TRUE(pPicture.save(fFolder + u'/' + pName + QStringLiteral(".png")))
            << pName.toStdString();
    }
};

TEST_F(CardScreenshots, StripeCardDialog)
{
    TMainForm window(*fDatamod, *fAssets);
    TecForm dialog(&window);
    dialog.show();
    QApplication::processEvents();
    Save(dialog.grab(), QStringLiteral("cards-stripedialog"));
    dialog.reject();
}

TEST_F(CardScreenshots, CardErrorBalloon)
{
    TScriptedCards cards;
    TMainForm window(*fDatamod, *fAssets);
    window.show();
    QApplication::processEvents();
    window.Cards().DoReadGiroCardError();
    QApplication::processEvents();
    TBalloonHint* balloon = window.Cards().BalloonHint();
    ASSERT_TRUE(balloon);
    Save(balloon->grab(), QStringLiteral("cards-balloon"));
    // The balloon is a window of its own: the screen shows where it stands.
    SaveScreenArea(window, *balloon, fFolder, QStringLiteral("cards-balloon-mainwindow"));
}
} // namespace
