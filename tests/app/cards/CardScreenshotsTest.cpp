// Renders the stripe-card dialog and the card-error balloon over the main window to PNG files for
// a look by eye (scripts/screenshots). Skipped unless REMITRA_SCREENSHOT_DIR names the folder.
#include "app/cards/TBalloonHint.h"
#include "app/cards/TMainFormCards.h"
#include "app/cards/TecForm.h"
#include "app/mainform/TMainForm.h"
#include "payments/storage/TDatamodBookings.h"
#include "tests/app/cards/TScriptedConnector.h"
#include "tests/app/mainform/AppTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cstdlib>

namespace
{
class CardScreenshots : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("REMITRA_SCREENSHOT_DIR");
        if (!folder || !*folder)
            GTEST_SKIP() << "REMITRA_SCREENSHOT_DIR not set";
        fOutput = QString::fromLocal8Bit(folder);
        QDir().mkpath(fOutput);
        TAppDatabaseTest::SetUp();
        InsertBooking(TBooking(QStringLiteral("Bäckerei Sonnenschein"), 1999));
        InsertBooking(TBooking(QStringLiteral("Stadtwerke Musterstadt"), 12345));
    }

    void Save(const QPixmap& pPicture, const QString& pName)
    {
        EXPECT_TRUE(pPicture.save(fOutput + u'/' + pName + QStringLiteral(".png")))
            << pName.toStdString();
    }

    QString fOutput;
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
    const QRect area = window.frameGeometry().united(balloon->frameGeometry());
    Save(window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
         QStringLiteral("cards-balloon-mainwindow"));
}
} // namespace
