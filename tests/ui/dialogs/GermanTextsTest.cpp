// The texts the lower layers keep in English, as the windows show them: German, whatever the
// locale; and the file dialog's rename, which says why it refuses a name.
#include "ui/dialogs/TGermanTexts.h"

#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/ui/FileDialogRename.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/about/TQuorAboutForm.h"
#include "ui/dialogs/TInputQuery.h"
#include "ui/dialogs/TWidgetDialogService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The program installs the German texts at its start; each test here for its own duration, so
// that the tests after it see the English texts of the code.
class GermanTextsTest : public ::testing::Test
{
protected:
    // As a member, fTexts outlives its installation and is removed in TearDown before it is
    // destroyed.
    void SetUp() override { QCoreApplication::installTranslator(&fTexts); }
    void TearDown() override { QCoreApplication::removeTranslator(&fTexts); }

    TGermanTexts fTexts;
};

// Every dialog that asks for a password or a PIN offers "Abbrechen", and it cancels.
struct TPasswordCase
{
    const char* Name;
    // Runs one dialog and returns its result; false means it was cancelled.
    std::function<bool()> Ask;
};

class PasswordDialogs : public GermanTextsTest, public ::testing::WithParamInterface<TPasswordCase>
{
};

TEST_P(PasswordDialogs, CancelIsAbbrechen)
{
    QString cancel;
    // Ask blocks in the dialog's own loop, so the click is scheduled beforehand and runs once the
    // window shows.
    WhenModalShows([&cancel](QWidget* pWindow) {
        // The button is found by its object name Cancel, while its visible text is the translated
        // one checked below.
        auto* button = pWindow->findChild<QPushButton*>(QStringLiteral("Cancel"));
        ASSERT_NE(button, nullptr);
        cancel = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    // Cancelling makes each of the three queries return false.
    EXPECT_FALSE(GetParam().Ask());
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PasswordDialogs,
    ::testing::Values(TPasswordCase{"Password",
                                    [] {
                                        QString pin;
                                        // The mask character hides typed input; pin stays empty
                                        // because the dialog is cancelled.
                                        return TInputQuery::Password("PIN", "PIN:", u'*', pin);
                                    }},
                      TPasswordCase{"UserAndPassword",
                                    [] {
                                        QString user = "anna";
                                        QString password;
                                        return TInputQuery::UserAndPwd(
                                            "Anmeldung am Proxy",
                                            "Benutzername:", "Kennwort:", u'*', user, password);
                                    }},
                      TPasswordCase{"ThreeStrings",
                                    [] {
                                        QString a;
                                        QString b;
                                        QString c;
                                        return TInputQuery::Query3Strings(
                                            "E-Mail-Versand",
                                            "Server:", "Benutzer:", "Kennwort:", u'*', a, b, c);
                                    }}),
    [](const ::testing::TestParamInfo<TPasswordCase>& pInfo) { return pInfo.param.Name; });

TEST_F(GermanTextsTest, AboutBoxSpeaksGerman)
{
    TQuorAboutForm about;
    about.show();
    EXPECT_TRUE(about.windowTitle().startsWith(QStringLiteral("Info über ")))
        << about.windowTitle().toStdString();
    // value(0) gives null instead of failing when the box has no buttons, so the ASSERT below
    // reports it.
    auto* close = about.findChild<QDialogButtonBox*>()->buttons().value(0);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    QStringList labels;
    for (const QLabel* label : about.findChildren<QLabel*>())
        labels << label->text();
    // Joining every label's text lets one search find a phrase in any label.
    const QString all = labels.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("Alle Rechte vorbehalten."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Kontakt"))) << all.toStdString();
    // The English phrase must be absent, so no label kept the untranslated text.
    EXPECT_FALSE(all.contains(QStringLiteral("All rights reserved"))) << all.toStdString();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// The save dialog of a PDF file: its filter is German, and renaming a file to a name that is
// taken is refused with the reason instead of in silence.
class PdfSaveDialog : public GermanTextsTest
{
protected:
    void SetUp() override
    {
        GermanTextsTest::SetUp();
        // The rename below works in this folder, so both files must exist there first.
        fFolder = GetSpecialFolderPath(SF_PERSONAL);
        ASSERT_TRUE(QDir().mkpath(fFolder));
        for (const char* name : {"Mandate.pdf", "Liste.pdf"})
        {
            QFile file(fFolder + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        // The scripted service records each message and answers as told, so the refusal text can
        // be read without a window.
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        // The service is unset first so that no later test reaches this fixture's service.
        TDialog::SetService(nullptr);
        for (const char* name : {"Mandate.pdf", "Liste.pdf"})
            QFile::remove(fFolder + u'/' + QString::fromLatin1(name));
        GermanTextsTest::TearDown();
    }

    QString fFolder;
    std::shared_ptr<TScriptedDialogService> fDialogs;
};

TEST_F(PdfSaveDialog, FilterIsGermanAndATakenNameIsSaid)
{
    QString filter;
    bool renamed = false;
    // Inside the dialog's loop: read the filter, try renaming to a name that is taken, then reject
    // so the prompt returns.
    WhenModalShows([&](QWidget* pWindow) {
        auto* dialog = qobject_cast<QFileDialog*>(pWindow);
        ASSERT_NE(dialog, nullptr);
        filter = dialog->selectedNameFilter();
        renamed = RenameInFileDialog(dialog, fFolder, "Mandate.pdf", "Liste.pdf");
        dialog->reject();
    });
    // This is the answer to the message the refused rename raises.
    fDialogs->Answer(mrOk);
    TWidgetDialogService service;
    // The dialog is rejected, so no file name comes back.
    EXPECT_EQ(service.PromptForFileNames({ffPdf}, ffPdf, "Als PDF-Datei speichern",
                                         {ofOverwritePrompt}, true),
              QString());
    ASSERT_TRUE(renamed);
    EXPECT_EQ(filter, QStringLiteral("PDF-Dateien (*.pdf)"));
    // Exactly one message is expected: the refusal of the rename.
    ASSERT_EQ(fDialogs->Calls().size(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.startsWith(QStringLiteral(
        "\"Mandate.pdf\" kann nicht in \"Liste.pdf\" umbenannt werden: In diesem Ordner gibt es "
        "bereits")))
        << fDialogs->Calls().first().Text.toStdString();
    // Both files are as they were.
    EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("/Mandate.pdf")));
    EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("/Liste.pdf")));
}
} // namespace
