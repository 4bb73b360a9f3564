// Templates: stored from the editor, found again, loaded into bookings by the template box, by
// name completion and from the templates window.
#include "app/editor/TBookingEditor.h"
#include "app/editor/TVorlagenForm.h"

#include "app/grid/TXDBGrid.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/editor/EditorTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
// Same IBAN and BIC that StoreTemplate writes by default, so bookings typed with them and
// templates stored by the helper refer to one account, and IsTemplateAlreadyAvail(cIBAN, cBIC,
// ...) can find the helper's templates.
const QString cIBAN = QStringLiteral("DE48100205002345678901");
const QString cBIC = QStringLiteral("BFSWDE33BER");

// Settings changed through the global options here, such as the mandate-reference switch or the
// number of purpose lines, are not reset anywhere in this file.
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

class EditorTemplatesTest : public TEditorTest
{
protected:
    // Counts the account's rows that the program marks as templates through Ausfuehrungsart =
    // 'Vorlage'; Count is left to supply the account for :konto.
    int Templates()
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                    "Ausfuehrungsart = 'Vorlage'"));
    }
};

// The first store is answered No to "delete the valid booking?", leaving one template and one open
// booking. The second store finds a template with the same account, so two answers are queued: Yes
// to overwrite it, Yes to delete the booking. The count stays at one because the template is
// replaced, not added.
TEST_F(EditorTemplatesTest, StoringATemplateTwiceAsksBeforeReplacingIt)
{
    Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("15"),
                QStringLiteral("Miete"));
    // Answers are queued before the action runs, because the dialogs the action opens take the
    // scripted answers in the order they were queued.
    fDialogs->Answer(mrNo); // keep the booking
    Trigger(QStringLiteral("ActionAddTemplate"));
    EXPECT_EQ(1, Templates());
    EXPECT_EQ(1, OpenCount());
    EXPECT_TRUE(DialogTexts().contains(QStringLiteral(
        "Die Vorlage wurde gespeichert.\r\nMöchten Sie die gültige Buchung löschen?")))
        << DialogTexts().join(u'|').toStdString();

    // The order of these two answers must match the order of the questions: the overwrite question
    // comes first, then the delete question.
    fDialogs->Answer(mrYes); // replace
    fDialogs->Answer(mrYes); // and delete the booking
    Trigger(QStringLiteral("ActionAddTemplate"));
    EXPECT_TRUE(DialogTexts().contains(QStringLiteral(
        "Es ist bereits eine Vorlage mit gleicher BLZ und Kontonummer vorhanden. Möchten Sie diese "
        "wirklich überschreiben?")));
    EXPECT_EQ(1, Templates());
    EXPECT_EQ(0, OpenCount());
}

// Account number and bank code are typed in, yet the stored row holds IBAN and BIC in the
// EmpfaengerKtoNr and EmpfaengerBLZ columns, so the editor converts them before storing.
TEST_F(EditorTemplatesTest, ATemplateTypedWithAccountNumberIsStoredWithIBAN)
{
    Editor();
    TypeBooking(QStringLiteral("Anna Abel"), QStringLiteral("2345678901"),
                QStringLiteral("10020500"), QStringLiteral("15"), QStringLiteral("Miete"));
    fDialogs->Answer(mrNo);
    Trigger(QStringLiteral("ActionAddTemplate"));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Ausfuehrungsart = 'Vorlage' AND EmpfaengerKtoNr = "
                                      "'DE48100205002345678901' AND EmpfaengerBLZ = "
                                      "'BFSWDE33BER'")));
}

// With references switched on, a template is identified by IBAN, BIC and reference: -1 means no
// match, 0 or more a found template. So "M-BERGER-2" is missing until a template without reference
// is stored.
TEST_F(EditorTemplatesTest, WithReferencesTwoTemplatesForOneIBANAreKept)
{
    Options().SetSaveAndLoadTemplatesWithMandateReference(true);
    StoreTemplate(QStringLiteral("Hans Berger"), QStringLiteral("Beitrag"),
                  QStringLiteral("M-BERGER-1"));
    TBookingEditor& editor = Editor();
    EXPECT_EQ(-1, editor.IsTemplateAlreadyAvail(cIBAN, cBIC, QStringLiteral("M-BERGER-2")));
    EXPECT_GE(editor.IsTemplateAlreadyAvail(cIBAN, cBIC, QStringLiteral("M-BERGER-1")), 0);
    StoreTemplate(QStringLiteral("Hans Berger"), QStringLiteral("Beitrag"));
    // A template without reference matches any reference.
    EXPECT_GE(editor.IsTemplateAlreadyAvail(cIBAN, cBIC, QStringLiteral("M-BERGER-2")), 0);
}

// One booking type per case. Name names the test instance, BoxIndex is the entry picked in the
// type box, and Key and Debit are the Zahlungsschluessel and Lastschrift the resulting booking
// must carry.
struct TTypeCase
{
    const char* Name;
    int BoxIndex;
    QString Key;
    int Debit;
};

class TemplateTypeTest : public EditorTemplatesTest, public ::testing::WithParamInterface<TTypeCase>
{
};

TEST_P(TemplateTypeTest, ABookingFromATemplateHasTheTypeTheBoxShows)
{
    StoreTemplate(QStringLiteral("Hans Berger"), QStringLiteral("Beitrag"));
    TBookingEditor& editor = Editor();
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // editor's handler as a user's pick would.
    editor.TypeBox().setCurrentIndex(GetParam().BoxIndex);
    emit editor.TypeBox().activated(GetParam().BoxIndex);
    // The template box is refilled after the type changed; the single stored template must be
    // listed for both types.
    editor.VorlagenLaden();
    ASSERT_EQ(1, editor.TemplateBox().count());
    editor.TemplateBox().setCurrentIndex(0);
    // Activating the entry creates a new booking from the template, which NewestID finds as the
    // row with the highest ID.
    emit editor.TemplateBox().activated(0);
    const qint64 id = NewestID();
    EXPECT_EQ(QStringLiteral("Hans Berger"), Stored(id, QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(QStringLiteral("Beitrag"), Stored(id, QStringLiteral("Vwz1")));
    // The amount arrives as StoreTemplate wrote it, 150000, so nothing is recomputed on the way.
    EXPECT_EQ(QStringLiteral("150000"), Stored(id, QStringLiteral("Betrag")));
    EXPECT_EQ(GetParam().Key, Stored(id, QStringLiteral("Zahlungsschluessel")));
    EXPECT_EQ(QString::number(GetParam().Debit), Stored(id, QStringLiteral("Lastschrift")));
    EXPECT_EQ(1, OpenCount());
}

// Each instance is named after TTypeCase::Name, giving the suffixes Transfer and Debit.
INSTANTIATE_TEST_SUITE_P(Types, TemplateTypeTest,
                         ::testing::Values(TTypeCase{"Transfer", 0, QStringLiteral("51000"), 0},
                                           TTypeCase{"Debit", 1, QStringLiteral("05000"), 1}),
                         [](const auto& pInfo) { return pInfo.param.Name; });

// Each of the three templates has its own IBAN. ChooseInWindow only installs the answer, so it
// must come before ATemplates, which opens the window.
TEST_F(EditorTemplatesTest, ThreeTemplatesChosenMakeThreeBookings)
{
    StoreTemplate(QStringLiteral("Anna Abel"), QStringLiteral("Miete"));
    StoreTemplate(QStringLiteral("Bernd Bauer"), QStringLiteral("Strom"), {},
                  QStringLiteral("DE35100205003456789012"));
    StoreTemplate(QStringLiteral("Carla Claus"), QStringLiteral("Wasser"), {},
                  QStringLiteral("DE14100205001234567890"));
    Editor();
    ChooseInWindow({0, 1, 2});
    Trigger(QStringLiteral("ATemplates"));
    EXPECT_EQ(3, OpenCount());
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND Vwz1 IN ('Miete', 'Strom', 'Wasser')")));
}

// With only account data taken, both new bookings keep name and account but have an empty Vwz1 and
// a Betrag of 0; Bernd Bauer's booking proves the name still comes over.
TEST_F(EditorTemplatesTest, OnlyAccountDataLeavesPurposeAndAmount)
{
    StoreTemplate(QStringLiteral("Anna Abel"), QStringLiteral("Miete"));
    StoreTemplate(QStringLiteral("Bernd Bauer"), QStringLiteral("Strom"), {},
                  QStringLiteral("DE35100205003456789012"));
    Editor();
    ChooseInWindow({0, 1}, true);
    Trigger(QStringLiteral("ATemplates"));
    EXPECT_EQ(2, OpenCount());
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND (Vwz1 <> '' OR Betrag <> 0)")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND EmpfaengerName = 'Bernd Bauer'")));
}

// With one purpose line shown, "garage" finds Anna's Vwz1 "Miete Garage" but not Bernd's Vwz2;
// "bau" finds Bernd Bauer by name. Both matches ignore case, and clearing the filter lists both
// templates again.
TEST_F(EditorTemplatesTest, TheFilterLooksAtNameAndShownPurposeLines)
{
    Options().SetAnzVwz(1);
    StoreTemplate(QStringLiteral("Anna Abel"), QStringLiteral("Miete Garage"));
    StoreTemplate(QStringLiteral("Bernd Bauer"), QStringLiteral("Strom"), {},
                  QStringLiteral("DE35100205003456789012"));
    // Written straight into Vwz2 to place a match on a line the window does not show.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Buchungen SET Vwz2 = 'Garage' "
                                                        "WHERE EmpfaengerName = 'Bernd Bauer'"));
    Editor();
    TVorlagenForm form(*fDatamod);
    form.FormShow();
    form.Filter().setText(QStringLiteral("garage"));
    // The record count is read right after setText with no event processing, so the filter has to
    // apply at once.
    EXPECT_EQ(1, fDatamod->BetterADODataSetVorlagen().RecordCount());
    form.Filter().setText(QStringLiteral("bau"));
    EXPECT_EQ(1, fDatamod->BetterADODataSetVorlagen().RecordCount());
    form.Filter().clear();
    EXPECT_EQ(2, fDatamod->BetterADODataSetVorlagen().RecordCount());
}

// The only stored template is selected and deleted through the window, leaving the table with no
// template.
TEST_F(EditorTemplatesTest, DeletingInTheWindowRemovesTheTemplate)
{
    StoreTemplate(QStringLiteral("Anna Abel"), QStringLiteral("Miete"));
    Editor();
    TVorlagenForm form(*fDatamod);
    form.FormShow();
    form.SelectAll();
    form.ActionDeleteExecute();
    EXPECT_EQ(0, Templates());
}

TEST_F(EditorTemplatesTest, TypingANameCompletesItFromTheTemplates)
{
    StoreTemplate(QStringLiteral("Stadtwerke Musterstadt"), QStringLiteral("Abschlag"));
    TBookingEditor& editor = Editor();
    // Completion draws on the loaded templates, so VorlagenLaden must run before typing.
    editor.VorlagenLaden();
    editor.NameEdit().setFocus();
    Type(QStringLiteral("Stadtw"));
    EXPECT_EQ(QStringLiteral("Stadtwerke Musterstadt"), editor.NameEdit().text());
    EXPECT_EQ(QStringLiteral("erke Musterstadt"), editor.NameEdit().selectedText());
    // Enter takes the template's other data.
    Press(Qt::Key_Return);
    EXPECT_EQ(cIBAN, editor.AccountEdit().text());
    EXPECT_EQ(QStringLiteral("Abschlag"), editor.PurposeEdit(1).text());
}

// A name with an apostrophe, an ampersand and double quotes must be stored and then be found and
// deleted by the window.
TEST_F(EditorTemplatesTest, NamesWithQuotesAreStoredAsTyped)
{
    Editor();
    TypeBooking(QStringLiteral("O'Neill & \"Partner\""), cIBAN, cBIC, QStringLiteral("15"),
                QStringLiteral("Beratung"));
    fDialogs->Answer(mrNo);
    Trigger(QStringLiteral("ActionAddTemplate"));
    EXPECT_EQ(1, Templates());
    TVorlagenForm form(*fDatamod);
    form.FormShow();
    form.SelectAll();
    form.ActionDeleteExecute();
    EXPECT_EQ(0, Templates());
}
// The sort ignores case: "anna Abel" comes first on the first click, and a second click reverses
// the order. FormShow reads the data again and keeps the descending order.
TEST_F(EditorTemplatesTest, AColumnTitleOrdersTheTemplatesAndTheOrderOutlivesShowingAgain)
{
    StoreTemplate(QStringLiteral("Bernd Bauer"), QStringLiteral("Strom"));
    StoreTemplate(QStringLiteral("anna Abel"), QStringLiteral("Miete"),
                  {}, QStringLiteral("DE35100205003456789012"));
    Editor();
    TVorlagenForm form(*fDatamod);
    form.FormShow();
    TRecordSet& templates = fDatamod->BetterADODataSetVorlagen();
    // The same index is used as the header section, so grid columns are taken to follow the record
    // set's field order.
    const int name = templates.FieldIndex(QStringLiteral("EmpfaengerName"));
    const auto names = [&] {
        QStringList result;
        for (int row = 0; row < templates.RecordCount(); ++row)
            result << templates.RowValue(row, name).toString();
        return result;
    };
    // Emitting sectionClicked stands in for a click on the column title.
    form.Grid().horizontalHeader()->sectionClicked(name);
    EXPECT_EQ(QStringList({"anna Abel", "Bernd Bauer"}), names());
    form.Grid().horizontalHeader()->sectionClicked(name);
    EXPECT_EQ(QStringList({"Bernd Bauer", "anna Abel"}), names());
    // Showing the window reads the templates again; the order chosen in the grid stays.
    form.FormShow();
    EXPECT_EQ(QStringList({"Bernd Bauer", "anna Abel"}), names());
}
} // namespace
