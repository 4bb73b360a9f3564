/*
 * Checks that the help opens the HTML page for a context number, opens the index page when that
 * page is absent, finds a form's context when asked from a control inside it, and raises when the
 * help file does not exist. TOpenedUrls takes over file URLs, so each page QDesktopServices would
 * open is recorded instead of starting a browser. The fixture writes index.html and 605.html into
 * a temporary folder and puts the previous help file back afterwards.
 */
#include "ui/forms/THelp.h"

#include "core/errors/SysUtilsExceptions.h"
#include "ui/forms/TQUORForm.h"

#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Takes the pages the help would open in the browser.
class TOpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Open is named by a string, so it must stay Q_INVOKABLE and keep this name and signature.
    TOpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Dropping the handler here keeps later tests from calling into a deleted object.
    ~TOpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    Q_INVOKABLE void Open(const QUrl& pUrl) { Urls.append(pUrl); }

    QList<QUrl> Urls;
};

namespace
{
class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The help file is process-wide, so it is saved here for TearDown to restore.
        fSavedHelpFile = THelp::HelpFile();
        WritePage(QStringLiteral("index.html"));
        WritePage(QStringLiteral("605.html"));
        THelp::SetHelpFile(fFolder.filePath(QStringLiteral("index.html")));
    }
    void TearDown() override { THelp::SetHelpFile(fSavedHelpFile); }

    void WritePage(const QString& pName)
    {
        QFile page(fFolder.filePath(pName));
        // A failing ASSERT leaves only this helper, so SetUp carries on, but the test is still
        // marked failed.
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }

    QString Page(const QString& pName) const { return fFolder.filePath(pName); }

    QTemporaryDir fFolder;
    QString fSavedHelpFile;
    // Declared last, so it is destroyed first and the handler is gone before the folder is
    // deleted.
    TOpenedUrls fOpened;
};

TEST_F(HelpTest, AContextOpensItsPageAndAMissingPageTheIndex)
{
    EXPECT_EQ(THelp::ShowHelpContext(605), Page(QStringLiteral("605.html")));
    // Context 70 has no page, so the index is returned and opened, which makes two recorded URLs.
    EXPECT_EQ(THelp::ShowHelpContext(70), Page(QStringLiteral("index.html")));
    ASSERT_EQ(fOpened.Urls.size(), 2);
    EXPECT_EQ(fOpened.Urls.at(0), QUrl::fromLocalFile(Page(QStringLiteral("605.html"))));
}

TEST_F(HelpTest, AFormAsksTheFocusedControlAndThenItsParents)
{
    TQUORForm form;
    THelp::SetHelpContext(&form, 605);
    auto* edit = new QLineEdit(&form);
    form.ShowHelp(edit);
    ASSERT_EQ(fOpened.Urls.size(), 1);
    EXPECT_EQ(fOpened.Urls.at(0), QUrl::fromLocalFile(Page(QStringLiteral("605.html"))));
}

TEST_F(HelpTest, WithoutAHelpFileHelpRaises)
{
    // The test expects a path to a file that was never written to throw before any page is opened.
    THelp::SetHelpFile(Page(QStringLiteral("missing.html")));
    TQUORForm form;
    try
    {
        form.ShowHelp(&form);
        FAIL() << "no exception";
    }
    catch (const EInvalidOpException& pException)
    {
        EXPECT_EQ(pException.Message(),
                  QStringLiteral("There is no help file set for this project"));
    }
    EXPECT_TRUE(fOpened.Urls.isEmpty());
}
} // namespace

#include "THelpTest.moc"
