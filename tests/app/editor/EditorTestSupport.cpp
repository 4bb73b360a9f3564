/*
 * Helpers that drive the main window and its booking editor on the test database the way a user
 * would. Window() builds the form on first use. It hooks the editor's error list so its count and
 * texts land in fields instead of on screen, then shows and activates it; Editor() and Trigger()
 * go through it, so whichever runs first builds the window. Key helpers send press/release pairs
 * to the widget that has focus, so a field must be focused before typing. Templates and lookups
 * use SQL on the connection directly, and the templates window is answered through
 * OnShowTemplates, which must be set before the action that opens it.
 */
#include "tests/app/editor/EditorTestSupport.h"

#include "app/editor/TVorlagenForm.h"
#include "app/grid/TXDBGrid.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/ui/TErrorListForm.h"
#include "files/ui/TErrorListFrame.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/lists/TListViewEx.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeWidget>

void TEditorTest::SetUp()
{
    TAppDatabaseTest::SetUp();
    // The options file outlives a test: a text another test pasted is no taken content here.
    TGlobalOptions::GetInstance()->SetSmartPastedContents({});
}

void TEditorTest::TearDown()
{
    // The window is hidden and destroyed before the base TearDown, because it was built on
    // *fDatamod and must be gone first.
    if (fWindow)
        fWindow->hide();
    fWindow.reset();
    TAppDatabaseTest::TearDown();
}

// The window goes first, then the options instance, so the next Window() or GetInstance builds
// both anew.
void TEditorTest::RestartProgram()
{
    fWindow.reset();
    TGlobalOptions::DestroyInstance();
}

// Built once per test and reused; later calls return the same window.
TMainForm& TEditorTest::Window()
{
    if (!fWindow)
    {
        fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        // Each list shown is counted and its entries summed. Update fills the tree, then every
        // top-level item's first two columns are joined with a space into fErrorTexts.
        fWindow->Editor().OnShowErrorList = [this](TErrorListForm& pList) {
            ++fErrorListShown;
            fErrorListEntries += pList.Count();
            pList.Update();
            QTreeWidget* view = pList.ErrorListFrame()->ErrorListView();
            for (int i = 0; i < view->topLevelItemCount(); ++i)
                fErrorTexts << view->topLevelItem(i)->text(0) + u' ' +
                                   view->topLevelItem(i)->text(1);
        };
        // Shown, made active and events processed, so that focusWidget has a result and keys reach
        // the window.
        fWindow->show();
        QApplication::setActiveWindow(fWindow.get());
        fWindow->activateWindow();
        QApplication::processEvents();
    }
    return *fWindow;
}

void TEditorTest::TypeInto(QWidget& pWidget, const QString& pText)
{
    for (const QChar character : pText)
    {
        // Key code 0 with the character as text: widgets react to the text, not to a key code.
        // Each character gets its own press and release.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&pWidget, &release);
    }
}

// Focus is looked up again for every character, so if input moves focus, later characters go to
// the new widget.
void TEditorTest::Type(const QString& pText)
{
    for (const QChar character : pText)
        TypeInto(*Focused(), QString(character));
}

// Pending events are processed first so focus changes settle. A missing focus widget is recorded
// as a failure, but null is still returned.
QWidget* TEditorTest::Focused()
{
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(nullptr, focused);
    return focused;
}

// Return, Backspace and Tab carry their control character as text. Any other key carries empty
// text, so Ctrl+V, for example, is recognised by key and modifier only.
void TEditorTest::Press(int pKey, Qt::KeyboardModifiers pModifiers)
{
    QWidget* target = Focused();
    const QString text = pKey == Qt::Key_Return      ? QStringLiteral("\r")
                         : pKey == Qt::Key_Backspace ? QStringLiteral("\b")
                         : pKey == Qt::Key_Tab       ? QStringLiteral("\t")
                                                     : QString();
    QKeyEvent press(QEvent::KeyPress, pKey, pModifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, pKey, pModifiers, text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

// An ASSERT here ends only this helper, not the calling test, which goes on after a failed lookup.
void TEditorTest::Trigger(const QString& pAction)
{
    QAction* action = Window().findChild<QAction*>(pAction);
    ASSERT_NE(nullptr, action) << pAction.toStdString();
    ASSERT_TRUE(action->isEnabled()) << pAction.toStdString();
    action->trigger();
    QApplication::processEvents();
}

// Relies on the tab order Name, Account, Bank and then Amount, purpose line; Amount is focused
// directly rather than reached by Tab.
void TEditorTest::TypeBooking(const QString& pName, const QString& pAccount, const QString& pBank,
                              const QString& pAmount, const QString& pPurpose)
{
    Editor().NameEdit().setFocus();
    Type(pName);
    Press(Qt::Key_Tab);
    Type(pAccount);
    Press(Qt::Key_Tab);
    Type(pBank);
    Editor().AmountEdit().setFocus();
    Type(pAmount);
    Press(Qt::Key_Tab);
    Type(pPurpose);
}

// The row is what the editor reads as a template: Offen 0, Vorlage 1, Ausfuehrungsart 'Vorlage',
// account 'Hauptkonto', amount 150000, dated Today(). The BIC stays fixed whatever pIBAN is
// passed, and an empty reference is bound as given.
void TEditorTest::StoreTemplate(const QString& pName, const QString& pPurpose,
                                const QString& pReference, const QString& pIBAN)
{
    TQuorSqlQuery::Execute(
        Connection(),
        QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                       "EmpfaengerBLZ, Betrag, Vwz1, SEPAMandateReference, Offen, Vorlage, "
                       "Ausfuehrungsart, Datum) VALUES ('Hauptkonto', :name, :iban, :bic, "
                       "150000, :vwz, :ref, 0, 1, 'Vorlage', :datum)"),
        {{QStringLiteral("name"), pName},
         {QStringLiteral("iban"), pIBAN},
         {QStringLiteral("bic"), QStringLiteral("BFSWDE33BER")},
         {QStringLiteral("vwz"), pPurpose},
         {QStringLiteral("ref"), pReference},
         {QStringLiteral("datum"), Today()}});
}

// Only installs the answer; it runs later when the editor opens the window, so rows and the flag
// are captured by value. Rows are selected whole via their column-0 index, and Accepted is
// returned.
void TEditorTest::ChooseInWindow(const QList<int>& pRows, bool pOnlyAccountData)
{
    Editor().OnShowTemplates = [pRows, pOnlyAccountData](TVorlagenForm& pForm) {
        pForm.FormShow();
        pForm.SetUseOnlyAccountData(pOnlyAccountData);
        TXDBGrid& grid = pForm.Grid();
        grid.clearSelection();
        for (int row : pRows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pForm.accept();
        return int(QDialog::Accepted);
    };
}

QString TEditorTest::Stored(qint64 pID, const QString& pField)
{
    // Field names come from the tests themselves.
    return TQuorSqlQuery::SelectValue(
               Connection(), QStringLiteral("SELECT %1 FROM Buchungen WHERE ID = :id").arg(pField),
               {{QStringLiteral("id"), pID}})
        .toString();
}

// Relies on new bookings getting the highest ID; on an empty table the NULL result converts to 0.
qint64 TEditorTest::NewestID()
{
    return TQuorSqlQuery::SelectValue(Connection(), QStringLiteral("SELECT Max(ID) FROM Buchungen"))
        .toLongLong();
}

// Templates are excluded, and IFNULL keeps rows with a NULL Ausfuehrungsart in the count.
int TEditorTest::OpenCount()
{
    return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND KontoID = "
                                ":konto AND IFNULL(Ausfuehrungsart, '') <> 'Vorlage'"));
}

// Title and text are joined by a newline, or the text stands alone when the title is empty; tests
// compare whole strings, so expected texts must take this shape.
QStringList TEditorTest::DialogTexts() const
{
    QStringList texts;
    for (const auto& call : fDialogs->Calls())
        texts << (call.Title.isEmpty() ? call.Text : call.Title + u'\n' + call.Text);
    return texts;
}
