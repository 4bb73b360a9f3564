// The window's roads as a user takes them from the editor: a booking typed but not saved goes
// into the file, names with letters beyond the bank's set keep them as the import writes them,
// and the editor's bank search is reached by its menu entry and Ctrl+B.
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/editor/TBookingEditor.h"
#include "app/mainform/TMainForm.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>

namespace
{
const QString cIBAN = QStringLiteral("DE48100205002345678901");
const QString cBIC = QStringLiteral("BFSWDE33BER");

class EditorWindowRoadsTest : public TEditorTest
{
protected:
    QString ReadExport()
    {
        QFile file(ExportFolder() + QStringLiteral("sepa.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(EditorWindowRoadsTest, ABookingTypedButNotSavedGoesIntoTheFile)
{
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("12,50"),
                QStringLiteral("Rechnung 4711"));
    ASSERT_TRUE(Editor().TransactionChanged());
    QString dialogCount;
    Window().OnShowExportDialog = [&dialogCount](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        dialogCount = pDialog.CountText();
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    Window().ActionSEPAFileExecute();

    const QString xml = ReadExport();
    ASSERT_FALSE(xml.isEmpty()) << DialogTexts().join(u'\n').toStdString();
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 1"), dialogCount);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Nm>ANNA ABEL</Nm>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<CtrlSum>12.50</CtrlSum>")));
    EXPECT_EQ(0, OpenCount());
}

TEST_F(EditorWindowRoadsTest, TheBankSearchActionOpensTheBankSearch)
{
    Editor().AccountEdit().setFocus();
    Type(cIBAN);
    int asked = 0;
    Editor().OnShowBankSearch = [&asked](bool) {
        ++asked;
        return cBIC;
    };
    QAction* search = Window().findChild<QAction*>(QStringLiteral("ABLZ"));
    ASSERT_NE(nullptr, search);
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_B), search->shortcut());
    Trigger(QStringLiteral("ABLZ"));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(cBIC, Editor().BankEdit().text());
}

// Names whose letters the bank's character set lacks, how the editor shows them (the import's
// spelling) and how the file carries them (in capitals, as this account's file writes names).
struct TForeignName
{
    const char* Typed;
    const char* Shown;
    const char* InFile;
};
const TForeignName cForeignNames[] = {
    {"Elif Şahin", "Elif Sahin", "ELIF SAHIN"},
    {"Aylin Yıldız", "Aylin Yildiz", "AYLIN YILDIZ"},
    {"Zoë Martin", "Zoe Martin", "ZOE MARTIN"},
    {"Łukasz Nowak", "Lukasz Nowak", "LUKASZ NOWAK"},
    {"Søren Østergaard", "Soren Ostergaard", "SOREN OSTERGAARD"}};

class EditorForeignNamesTest : public EditorWindowRoadsTest,
                               public testing::WithParamInterface<bool>
{
protected:
    // Typed key by key, or pasted with Ctrl+V.
    void EnterName(const QString& pName)
    {
        Editor().NameEdit().setFocus();
        if (!GetParam())
        {
            Type(pName);
            return;
        }
        QApplication::clipboard()->setText(pName);
        Press(Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_P(EditorForeignNamesTest, TheEditorShowsAndTheFileCarriesTheImportsSpelling)
{
    Window();
    for (const TForeignName& name : cForeignNames)
    {
        EnterName(QString::fromUtf8(name.Typed));
        EXPECT_EQ(QString::fromUtf8(name.Shown), Editor().NameEdit().text()) << name.Typed;
        Press(Qt::Key_Tab);
        Type(cIBAN);
        Press(Qt::Key_Tab);
        Type(cBIC);
        Editor().AmountEdit().setFocus();
        Type(QStringLiteral("10,00"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("Beitrag"));
        Trigger(QStringLiteral("ACheckAndSave"));
        Trigger(QStringLiteral("ANewBooking"));
    }
    Window().OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    Window().ActionSEPAFileExecute();

    const QString xml = ReadExport();
    ASSERT_FALSE(xml.isEmpty()) << DialogTexts().join(u'\n').toStdString();
    for (const TForeignName& name : cForeignNames)
        EXPECT_TRUE(xml.contains(QStringLiteral("<Nm>%1</Nm>").arg(QString::fromUtf8(name.InFile))))
            << name.InFile << "\n"
            << xml.toStdString();
    EXPECT_EQ(0, fErrorListShown) << fErrorTexts.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, EditorForeignNamesTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& pInfo) {
                             return pInfo.param ? "Pasted" : "Typed";
                         });
} // namespace
