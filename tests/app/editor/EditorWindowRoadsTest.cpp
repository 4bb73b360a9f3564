// The window's roads as a user takes them from the editor: a booking typed but not saved goes
// into the file, names with letters beyond the bank's set keep them as the import writes them,
// and the editor's bank search is reached by its menu entry and Ctrl+B.
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/editor/TBookingEditor.h"
#include "app/mainform/TMainForm.h"
#include "app/wizard/TAccountWizardUI.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/ISettingsAccountData.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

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

// Parentheses belong to the SEPA set and stay on every purpose line, the last one a SEPA account
// shows included; a sign outside it is spelt as the file spells it ("§" as "Par.") instead of
// vanishing.
TEST_F(EditorWindowRoadsTest, PurposesKeepTheSetsSignsAndSpellTheOthersOnEveryLine)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(5);
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("12,50"),
                QStringLiteral("Rg. (4711) § 3"));
    Editor().PurposeEdit(5).setFocus();
    Type(QStringLiteral("Teil (2/3) [x]"));
    EXPECT_EQ(QStringLiteral("Rg. (4711) Par. 3"), Editor().PurposeEdit(1).text());
    EXPECT_EQ(QStringLiteral("Teil (2/3) (x)"), Editor().PurposeEdit(5).text());
    Window().OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    Window().ActionSEPAFileExecute();

    const QString xml = ReadExport();
    ASSERT_FALSE(xml.isEmpty()) << DialogTexts().join(u'\n').toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Rg. (4711) Par. 3"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Teil (2/3) (x)"))) << xml.toStdString();
}

// The holder's name as typed in the account wizard is the payer's name the bank reads, spelt
// out rather than cut.
TEST_F(EditorWindowRoadsTest, TheHolderTypedInTheAccountWizardIsThePayerInTheFile)
{
    Window();
    bool finished = false;
    QString stuck;
    QTimer::singleShot(0, [&finished, &stuck] {
        auto* wizard = qobject_cast<TAccountWizardUI*>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        const auto enter = [wizard](const char* pField, const QString& pText) {
            QLineEdit* edit = wizard->findChild<QLineEdit*>(QString::fromLatin1(pField));
            edit->setFocus();
            edit->selectAll();
            TypeInto(*edit, pText);
            emit edit->editingFinished();
        };
        enter("EdOwnerName", QStringLiteral("Förderverein Grünwald"));
        enter("EdAccountName", QStringLiteral("Foerderkonto"));
        wizard->next();
        enter("EdAccountNo", QStringLiteral("DE89370400440532013000"));
        wizard->next();
        wizard->next();
        wizard->button(QWizard::FinishButton)->click();
        finished = !wizard->isVisible();
        if (!finished)
        {
            // Ended, so that a wizard that did not take the entries fails the test, not hangs it.
            stuck = wizard->currentPage()->objectName();
            wizard->reject();
        }
    });
    Trigger(QStringLiteral("ActionAccountWizard"));
    ASSERT_TRUE(finished) << "stuck on " << stuck.toStdString() << "\n"
                          << DialogTexts().join(u'\n').toStdString();
    // The window is the active one again once the wizard has closed, as on a desktop.
    Window().activateWindow();
    QApplication::processEvents();

    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("12,50"),
                QStringLiteral("Rechnung 4711"));
    Window().OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    Window().ActionSEPAFileExecute();

    // The new account writes where the wizard said its files go.
    const auto account = GetAccountStore()->SelectAccountByName(QStringLiteral("Foerderkonto"));
    ASSERT_NE(account, nullptr);
    QFile file(QDir(account->GetExportPath()).filePath(QStringLiteral("sepa.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << file.fileName().toStdString() << "\n" << DialogTexts().join(u'\n').toStdString();
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<Dbtr><Nm>FOERDERVEREIN GRUENWALD</Nm>")))
        << xml.toStdString();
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
