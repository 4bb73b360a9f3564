#pragma once

// Windows rendered to PNG files for a look by eye: scripts/screenshots runs the test programs
// under a virtual display at several scales with REMITRA_SCREENSHOT_DIR naming the folder; without
// it these tests are skipped.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The folder named by REMITRA_SCREENSHOT_DIR, created; empty when the variable is not set.
inline QString ScreenshotFolder()
{
    const QString folder = qEnvironmentVariable("REMITRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Renders pWindow into pFolder/pName.png once pending events (layouts, first paints) are done.
inline void SaveScreenshot(QWidget& pWindow, const QString& pFolder, const QString& pName)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(pWindow.grab().save(pFolder + u'/' + pName + QStringLiteral(".png")))
        << pName.toStdString();
}

// Saves what the screen shows of pWindow and pBeside, a window of its own beside it (a balloon,
// which no grab of pWindow takes in), into pFolder/pName.png, once pBeside is on the screen.
inline void SaveScreenArea(QWidget& pWindow, QWidget& pBeside, const QString& pFolder,
                           const QString& pName)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&pBeside)) << pName.toStdString();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QRect area = pWindow.frameGeometry().united(pBeside.frameGeometry());
    EXPECT_TRUE(pWindow.screen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(pFolder + u'/' + pName + QStringLiteral(".png")))
        << pName.toStdString();
}

// A fixture on TBase that is skipped, with its base never set up, unless the folder is named.
// A derived SetUp calls this one first and returns when IsSkipped(); what must be in place before
// the base is set up goes into BeforeBaseSetUp().
template <class TBase = ::testing::Test>
class TScreenshotTest : public TBase
{
protected:
    void SetUp() override
    {
        fFolder = ScreenshotFolder();
        if (fFolder.isEmpty())
            GTEST_SKIP() << "REMITRA_SCREENSHOT_DIR is not set";
        BeforeBaseSetUp();
        TBase::SetUp();
    }
    void TearDown() override
    {
        if (!fFolder.isEmpty())
            TBase::TearDown();
    }

    virtual void BeforeBaseSetUp() {}

    // Shows pWindow and saves it as <folder>/<pName>.png.
    void Save(QWidget* pWindow, const QString& pName)
    {
        pWindow->show();
        SaveScreenshot(*pWindow, fFolder, pName);
    }

    QString fFolder;
};
