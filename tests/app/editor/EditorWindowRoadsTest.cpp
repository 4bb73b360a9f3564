// The window's roads as a user takes them from the editor: a booking typed but not saved goes
// into the file, and the editor's bank search is reached by its menu entry and Ctrl+B.
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/editor/TBookingEditor.h"
#include "app/mainform/TMainForm.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QAction>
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
} // namespace
