/*
 * Tests the about window. By default it shows the program name and version and hides the product
 * page, extra notices and the outdated mark. The mark appears when the update options report a
 * higher online version. Link tests pass an opener function, so no mail client or browser starts,
 * and they check the addresses built for mail, support and the product page. TAboutAction's test
 * checks that settings reach its about box and what the action reports once that box is deleted.
 */
#include "ui/about/TQuorAboutForm.h"

#include "core/log/TApplicationHelper.h"
#include "core/options/TCheckForUpdateOptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/TVersion.h"
#include "ui/about/TAboutAction.h"
#include "ui/about/TQuorAboutBox.h"
#include "ui/product/QuorProduct.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace
{
TEST(AboutForm, ShowsNameVersionAndNoProductPageByDefault)
{
    TQuorAboutForm form;
    EXPECT_EQ(form.windowTitle(), "About Remitra");
    EXPECT_EQ(form.ProductNameLabel()->text(), "Remitra");
    EXPECT_TRUE(form.VersionLabel()->text().startsWith("Version "));
    EXPECT_TRUE(form.ProductHomeLabel()->isHidden());
    EXPECT_TRUE(form.ProductHomeLink()->isHidden());
    EXPECT_TRUE(form.AdditionalCopyrightsMemo()->isHidden());
    EXPECT_TRUE(form.OutDatedLabel()->isHidden());
}

TEST(AboutForm, MarksAnOutdatedVersion)
{
    // The online version is set before the form is built, and 999.0 is above the running version,
    // so the test expects the outdated mark.
    TQUORCommonGlobalOptions options(nullptr, sbdNever, false, QString(), 0, false);
    options.CheckForUpdateOptions()->SetLatestOnlineVersion(999.0);
    TQuorAboutForm form;
    EXPECT_FALSE(form.OutDatedLabel()->isHidden());
    EXPECT_EQ(form.OutDatedLabel()->text(), "OUTDATED");
    EXPECT_TRUE(form.OutDatedLabel()->font().bold());
}

TEST(AboutForm, LinksOpenTheirAddresses)
{
    QStringList opened;
    // The lambda receives each address the form would open, so nothing is launched.
    TQuorAboutForm form(nullptr, [&](const QString& pUrl) { opened << pUrl; });
    form.SetEMail("hilfe@remitra.example");
    form.SetProductHomeLink("remitra.example", "https://remitra.example/produkt");
    form.SetShowBitness(true);
    EXPECT_FALSE(form.ProductHomeLink()->isHidden());
    // With bitness shown, the version label ends with three blanks and the edition text.
    EXPECT_TRUE(form.VersionLabel()->text().endsWith("   " + TApplicationHelper::GetEditionText()));
    const QString version = TVersion::GetFileInfo(fiFileVersion, QString(), false);
    // The mail link carries the address, a subject and the file version read from TVersion.
    EXPECT_EQ(form.LinkAddress(form.EMailLink()),
              "mailto:hilfe@remitra.example?subject=Help request for Remitra version " + version);
    EXPECT_EQ(form.LinkAddress(form.SupportLink()),
              MakerWebSite() + "/customers/contact.php?language=EN&article_no=" +
                  QString::number(GetProductId()) + "&version_no=" + version);
    EXPECT_EQ(form.LinkAddress(form.ProductHomeLink()), "https://remitra.example/produkt");

    // For the mail link, the remembered target is the bare address and the command is the mailto
    // URL.
    form.RememberLink(form.EMailLink());
    EXPECT_EQ(form.LastLinkTarget(), "hilfe@remitra.example");
    EXPECT_TRUE(form.LastLinkOpenCommand().startsWith("mailto:"));
}

TEST(AboutForm, AdditionalNoticeShowsOnlyWithText)
{
    TQuorAboutForm form;
    // Text of blanks counts as empty and keeps the notice hidden.
    form.SetAdditionalCopyRightText("   ");
    EXPECT_TRUE(form.AdditionalCopyrightsMemo()->isHidden());
    form.SetAdditionalCopyRightText("Qt: LGPL v3");
    EXPECT_FALSE(form.AdditionalCopyrightsMemo()->isHidden());
    EXPECT_EQ(form.AdditionalCopyrightsMemo()->toPlainText(), "Qt: LGPL v3");
}

TEST(AboutAction, CarriesItsAboutBox)
{
    TAboutAction action;
    EXPECT_EQ(action.text(), "&About...");
    EXPECT_TRUE(action.isEnabled());
    action.SetShowBitness(true);
    action.SetAdditionalCopyRightText("Hinweis");
    EXPECT_TRUE(action.AboutBox()->ShowBitness());
    EXPECT_EQ(action.AboutBox()->AdditionalCopyRightText(), "Hinweis");
    // Once the box is deleted from outside, the action reports ShowBitness as false instead of the
    // true set earlier.
    delete action.AboutBox();
    EXPECT_FALSE(action.ShowBitness());
}
} // namespace
