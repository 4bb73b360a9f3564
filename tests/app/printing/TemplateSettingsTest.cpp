/*
 * Tests TTemplateSettings in two parts: the mapping between template display names and file names,
 * and the life of the user's template copies through listing, editing, importing, resetting and
 * exporting, plus TTemplateEditor's preview and save checks. The user templates folder is removed
 * in SetUp and TearDown and TDialog is pointed at a scripted service, so each test starts without
 * user copies and can count and read the messages shown. The static hooks OnEditTemplate,
 * OnChooseImportSource and OnChooseExportTarget stand in for the editor and file dialogs and are
 * cleared in TearDown.
 */
#include "app/printing/TTemplateEditor.h"
#include "app/printing/TTemplateSettings.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace
{
struct TNameCase
{
    const char* Name;
    QString Given;
    QString Expected;
};

class TemplateFileNameTest : public testing::TestWithParam<TNameCase>
{
};

class TemplateDisplayNameTest : public testing::TestWithParam<TNameCase>
{
};
} // namespace

// The lookup ignores case, as buchungsliste shows, and returns a name outside the table unchanged.
TEST_P(TemplateFileNameTest, ByDisplayName)
{
    EXPECT_EQ(GetParam().Expected, TTemplateSettings::GetFileNameByTemplateName(GetParam().Given));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TemplateFileNameTest,
    testing::Values(
        TNameCase{"SmallLetters", QStringLiteral("buchungsliste"), QStringLiteral("Liste.fr3")},
        TNameCase{"Receipt", QStringLiteral("SEPA Basis-Lastschriftmandat - Bondrucker"),
                  QStringLiteral("SepaMandatBasisBon.fr3")},
        TNameCase{"Umlaut", QStringLiteral("SEPA Übersicht"),
                  QStringLiteral("SepaBuchungsübersicht.fr3")},
        TNameCase{"Unknown", QStringLiteral("Mein Brief"), QStringLiteral("Mein Brief")}),
    [](const testing::TestParamInfo<TNameCase>& pInfo) { return pInfo.param.Name; });

TEST_P(TemplateDisplayNameTest, ByFileName)
{
    EXPECT_EQ(GetParam().Expected, TTemplateSettings::GetTemplateNameByFileName(GetParam().Given));
}

// The directory and case are ignored, a name without .fr3 yields an empty string, and a .fr3 name
// outside the table comes back as given.
INSTANTIATE_TEST_SUITE_P(
    Names, TemplateDisplayNameTest,
    testing::Values(
        TNameCase{"CapitalsInAPath", QStringLiteral("/tmp/vorlagen/SEPAMANDATBASISBON.FR3"),
                  QStringLiteral("SEPA Basis-Lastschriftmandat - Bondrucker")},
        TNameCase{"OtherExtension", QStringLiteral("Liste.txt"), QString()},
        TNameCase{"OutsideTheTable", QStringLiteral("Mahnung.fr3"), QStringLiteral("Mahnung.fr3")},
        TNameCase{"Plain", QStringLiteral("Kontouebersicht.fr3"),
                  QStringLiteral("Konten-Übersicht")}),
    [](const testing::TestParamInfo<TNameCase>& pInfo) { return pInfo.param.Name; });

namespace
{
// The user's templates folder lies in the test's HOME; the installed ones are the build's.
class TemplateSettingsTest : public testing::Test
{
protected:
    // ResetPaths runs before the removal so the folder removed is the one the tests then use;
    // fOutside is a fresh folder for import sources and export targets.
    void SetUp() override
    {
        TTemplateSettings::ResetPaths();
        TTestEnvironment::RemoveTree(TTemplateSettings::GetUserTemplatesPath());
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
        fOutside = TTestEnvironment::Home() + QStringLiteral("/outside/");
        TTestEnvironment::RemoveTree(fOutside);
        QDir().mkpath(fOutside);
    }

    // Hooks are cleared so no lambda capturing this fixture or a test's locals outlives it.
    void TearDown() override
    {
        TTemplateSettings::OnChooseExportTarget = nullptr;
        TTemplateSettings::OnChooseImportSource = nullptr;
        TTemplateSettings::OnEditTemplate = nullptr;
        TDialog::SetService(nullptr);
        TTestEnvironment::RemoveTree(TTemplateSettings::GetUserTemplatesPath());
        TTestEnvironment::RemoveTree(fOutside);
        TTemplateSettings::ResetPaths();
    }

    static QString User(const QString& pFile)
    {
        return TTemplateSettings::GetUserTemplatesPath() + pFile;
    }

    // If the file cannot be opened, the ASSERT ends only this helper, while the calling test goes
    // on.
    static void Write(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << pPath.toStdString();
        file.write(pContent);
    }

    // A file that cannot be opened reads as an empty array.
    static QByteArray Read(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::shared_ptr<TScriptedDialogService> fDialogs;
    QString fOutside;
};
} // namespace

// Without user copies the preferred names equal the program's and the preferred path points at the
// installed file; resetting then shows no dialog.
TEST_F(TemplateSettingsTest, WithoutUserCopiesTheInstalledTemplatesAreListedAndUsed)
{
    EXPECT_FALSE(TTemplateSettings::DoesUserTemplatesExist());
    EXPECT_EQ(TTemplateSettings::GetTemplatesNames(tdProgram),
              TTemplateSettings::GetPreferedTemplatesNames());
    EXPECT_EQ(
        TTemplateSettings::GetProgramTemplatesPath() + QStringLiteral("Liste.fr3"),
        TTemplateSettings::GetPreferedTemplateFilePathByFileName(QStringLiteral("Liste.fr3")));
    // Reset does nothing without user copies.
    TTemplateSettings::ResetTemplate(QStringLiteral("Buchungsliste"));
    EXPECT_EQ(0, fDialogs->CallCount());
}

// Editing one template first copies every template into the user folder (16 files) and then hands
// the user copy to the hook; editing a second template must leave the already edited Liste.fr3 as
// it is.
TEST_F(TemplateSettingsTest, EditingCopiesMissingTemplatesAndKeepsEditedOnes)
{
    QString edited;
    // The hook writes into the file it gets, which marks the copy as edited for the second half.
    TTemplateSettings::OnEditTemplate = [&edited](const QString& pPath) {
        edited = pPath;
        Write(pPath, "<report title=\"Meine Liste\"/>");
    };
    TTemplateSettings::EditTemplate(QStringLiteral("Buchungsliste"));
    EXPECT_EQ(User(QStringLiteral("Liste.fr3")), edited);
    EXPECT_EQ(16, TTemplateSettings::GetTemplatesFilePaths(tdUser).size());
    EXPECT_EQ(
        User(QStringLiteral("Liste.fr3")),
        TTemplateSettings::GetPreferedTemplateFilePathByFileName(QStringLiteral("Liste.fr3")));

    TTemplateSettings::OnEditTemplate = [](const QString&) {};
    TTemplateSettings::EditTemplate(QStringLiteral("Konten-Übersicht"));
    EXPECT_EQ(QByteArray("<report title=\"Meine Liste\"/>"),
              Read(User(QStringLiteral("Liste.fr3"))));
}

// A user copy that is not XML is refused before the editor hook runs, with one message asking for
// a reinstall.
TEST_F(TemplateSettingsTest, EditingAnUnreadableTemplateSaysSo)
{
    TTemplateSettings::EnsureThatUserTemplatesExist();
    Write(User(QStringLiteral("Liste.fr3")), "kein XML");
    bool opened = false;
    TTemplateSettings::OnEditTemplate = [&opened](const QString&) { opened = true; };
    TTemplateSettings::EditTemplate(QStringLiteral("Buchungsliste"));
    EXPECT_FALSE(opened);
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(
        QStringLiteral("Die Vorlagen konnten nicht korrekt geladen werden. Bitte Installieren "
                       "Sie die Anwendung erneut."),
        fDialogs->Calls()[0].Text);
}

// An import whose file name matches a user copy asks by display name; no keeps the copy, yes
// replaces it.
TEST_F(TemplateSettingsTest, ImportAsksBeforeReplacingAUserCopy)
{
    TTemplateSettings::EnsureThatUserTemplatesExist();
    Write(fOutside + QStringLiteral("Liste.fr3"), "<report title=\"Importiert\"/>");
    TTemplateSettings::OnChooseImportSource = [this](QWidget*) {
        return fOutside + QStringLiteral("Liste.fr3");
    };
    fDialogs->Answer(mrNo);
    TTemplateSettings::ImportTemplate(nullptr);
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Es ist bereits eine Vorlage mit dem Namen \"Buchungsliste\" "
                             "vorhanden. Möchten Sie diese überschreiben?"),
              fDialogs->Calls()[0].Text);
    EXPECT_NE(QByteArray("<report title=\"Importiert\"/>"),
              Read(User(QStringLiteral("Liste.fr3"))));

    fDialogs->Answer(mrYes);
    TTemplateSettings::ImportTemplate(nullptr);
    EXPECT_EQ(QByteArray("<report title=\"Importiert\"/>"),
              Read(User(QStringLiteral("Liste.fr3"))));
}

// A template the program lacks can be imported without existing user copies and is listed by its
// file name; resetting it fails because no installed file exists, and the failure is the second
// recorded call.
TEST_F(TemplateSettingsTest, ResettingAnImportedTemplateTheProgramLacksFails)
{
    Write(fOutside + QStringLiteral("Mahnung.fr3"), "<report/>");
    TTemplateSettings::OnChooseImportSource = [this](QWidget*) {
        return fOutside + QStringLiteral("Mahnung.fr3");
    };
    TTemplateSettings::ImportTemplate(nullptr);
    EXPECT_TRUE(
        TTemplateSettings::GetTemplatesNames(tdUser).contains(QStringLiteral("Mahnung.fr3")));
    TTemplateSettings::ResetTemplate(QStringLiteral("Mahnung.fr3"));
    ASSERT_EQ(2, fDialogs->CallCount());
    EXPECT_TRUE(fDialogs->Calls()[1].Text.startsWith(
        QStringLiteral("Die Vorlage \"Mahnung.fr3\" konnte nicht zurückgesetzt werden.\r\n")))
        << fDialogs->Calls()[1].Text.toStdString();
}

// Reset overwrites the user copy with the installed file's bytes.
TEST_F(TemplateSettingsTest, ResetBringsBackTheInstalledTemplate)
{
    TTemplateSettings::EnsureThatUserTemplatesExist();
    Write(User(QStringLiteral("Liste.fr3")), "<report/>");
    TTemplateSettings::ResetTemplate(QStringLiteral("Buchungsliste"));
    EXPECT_EQ(Read(TTemplateSettings::GetProgramTemplatesPath() + QStringLiteral("Liste.fr3")),
              Read(User(QStringLiteral("Liste.fr3"))));
}

// Without user copies the export dialog is offered the installed file as its starting point, and a
// target without extension gets .fr3 added.
TEST_F(TemplateSettingsTest, ExportWithoutExtensionWritesATemplateFile)
{
    QString offered;
    TTemplateSettings::OnChooseExportTarget = [this, &offered](QWidget*, const QString& pInitial) {
        offered = pInitial;
        return fOutside + QStringLiteral("meine-liste");
    };
    TTemplateSettings::ExportTemplate(nullptr, QStringLiteral("Buchungsliste"));
    EXPECT_EQ(TTemplateSettings::GetProgramTemplatesPath() + QStringLiteral("Liste.fr3"), offered);
    EXPECT_EQ(Read(offered), Read(fOutside + QStringLiteral("meine-liste.fr3")));
}

// The installed list previews as one page with no problems. A broken expression is reported under
// its object's name, T, yet still saves, while text that is not well-formed XML is refused, so the
// file keeps the last saved text.
TEST_F(TemplateSettingsTest, EditorPreviewsAndRefusesToSaveBrokenText)
{
    TTemplateSettings::EnsureThatUserTemplatesExist();
    TTemplateEditor editor(User(QStringLiteral("Liste.fr3")));
    EXPECT_EQ(1, editor.PreviewPages());
    EXPECT_EQ(QStringLiteral("Die Vorlage ist in Ordnung."), editor.ProblemsText());

    editor.Editor().setPlainText(QStringLiteral("<report><band kind=\"title\" height=\"10\">"
                                                "<text name=\"T\" x=\"0\" y=\"0\" width=\"50\" "
                                                "height=\"5\">[1 +]</text></band></report>"));
    editor.RefreshPreview();
    EXPECT_TRUE(editor.ProblemsText().startsWith(QStringLiteral("T: Fehler im Ausdruck")))
        << editor.ProblemsText().toStdString();
    EXPECT_TRUE(editor.Save());

    editor.Editor().setPlainText(QStringLiteral("<report><band>"));
    EXPECT_FALSE(editor.Save());
    EXPECT_TRUE(Read(User(QStringLiteral("Liste.fr3"))).contains("[1 +]"));
}
