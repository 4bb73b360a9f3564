/*
 * Checks the static TSplashScreen. Show creates a form with the title, status and version, and
 * SetStatusMessage and SetTitle update it. A delayed Hide arms the form's destruction timer, and
 * its timeout deletes the form. Hide(0) removes the form at once, even with a delayed hide
 * pending. The first window shown arms a 150 ms hide, and a modal window removes the splash before
 * its loop runs. The -nosplash switch suppresses everything. TearDown hides at once and resets the
 * parameters so each test starts without a splash.
 */
#include "ui/splash/TSplashScreen.h"

#include "core/cmdline/TProcessParameters.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/forms/TQUORForm.h"
#include "ui/splash/TSplashForm.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
class SplashScreenTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TSplashScreen::Hide(0);
        TProcessParameters::Reset();
    }
};

TEST_F(SplashScreenTest, ShowsTitleStatusAndVersion)
{
    TSplashScreen::Show();
    TSplashForm* form = TSplashScreen::Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Title(), "Remitra");
    EXPECT_EQ(form->StatusMessage(), "Loading...");
    EXPECT_TRUE(form->VersionText().startsWith("Version: "));
    TSplashScreen::SetStatusMessage("wird geladen...");
    TSplashScreen::SetTitle("Remitra 10");
    EXPECT_EQ(form->StatusMessage(), "wird geladen...");
    EXPECT_EQ(form->Title(), "Remitra 10");
}

TEST_F(SplashScreenTest, DelayedHideFreesWhenTheTimeHasPassed)
{
    TSplashScreen::Show();
    TSplashScreen::Hide(150);
    ASSERT_NE(TSplashScreen::Form(), nullptr);
    QTimer* timer = TSplashScreen::Form()->DestructionTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 150);
    // The timeout is fired directly instead of waiting 150 ms. Then the posted deferred deletes
    // are delivered, which destroys the form and leaves Form() null.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TSplashScreen::Form(), nullptr);
    // A second hide finds nothing to do.
    TSplashScreen::Hide(0);
}

TEST_F(SplashScreenTest, HideAtOnceOverridesADelayedHide)
{
    TSplashScreen::Show();
    TSplashScreen::Hide(150);
    TSplashScreen::Hide(0);
    EXPECT_EQ(TSplashScreen::Form(), nullptr);
    // Setting the status with no form must do nothing.
    TSplashScreen::SetStatusMessage("ohne Splash");
}

// The splash gives way to the program's first window: a shown window lets it linger briefly, a
// modal one removes it before its own loop runs.
TEST_F(SplashScreenTest, TheFirstWindowHidesTheSplash)
{
    TSplashScreen::Show();
    TQUORForm window;
    window.show();
    ASSERT_NE(TSplashScreen::Form(), nullptr);
    EXPECT_TRUE(TSplashScreen::Form()->DestructionTimer()->isActive());
    // A plain show arms the same 150 ms delay as the explicit delayed hide.
    EXPECT_EQ(TSplashScreen::Form()->DestructionTimer()->interval(), 150);
    window.hide();

    // Hiding and showing again gives the modal part a fresh splash.
    TSplashScreen::Hide(0);
    TSplashScreen::Show();
    TQUORForm dialog;
    bool splashGone = false;
    // The callback runs once the modal window is up: it notes whether the splash is already gone,
    // then closes the window so ShowModal returns.
    WhenModalShows([&](QWidget* pWindow) {
        splashGone = TSplashScreen::Form() == nullptr;
        pWindow->close();
    });
    dialog.ShowModal();
    EXPECT_TRUE(splashGone);
}

TEST_F(SplashScreenTest, NoSplashSwitchShowsNothing)
{
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("-nosplash")});
    // The switch is set before InitSplashScreen; after that, Show and SetTitle create no form.
    TSplashScreen::InitSplashScreen();
    TSplashScreen::Show();
    TSplashScreen::SetTitle("Remitra");
    EXPECT_EQ(TSplashScreen::Form(), nullptr);
}
} // namespace
