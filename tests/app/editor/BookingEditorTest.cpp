// The booking editor driven as a user drives it: its layout, the purpose lines and the amount
// while typing, and checking, saving, creating, duplicating and deleting bookings.
#include "app/editor/TBookingEditor.h"

#include "app/grid/TXDBGrid.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "tests/support/DatePickerClick.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QtTest/QTest>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
// Tests change options here before calling Editor(), so the editor is built with those settings.
TGlobalOptions& Options()
{
    return *TGlobalOptions::GetInstance();
}

// cIBAN and cBIC are one matching pair: the tests below expect account 2345678901 with bank code
// 10020500 to turn into exactly these two values.
const QString cIBAN = QStringLiteral("DE48100205002345678901");
const QString cBIC = QStringLiteral("BFSWDE33BER");

class BookingEditorTest : public TEditorTest
{
};

// --- Layout

struct TPurposeLinesCase
{
    // AnzVwz is the configured number of purpose lines, SEPA whether the main account stays as it
    // is, and Shown how many purpose edits must be visible.
    const char* Name;
    int AnzVwz;
    bool SEPA;
    int Shown;
};

class PurposeLinesTest : public BookingEditorTest,
                         public ::testing::WithParamInterface<TPurposeLinesCase>
{
};

TEST_P(PurposeLinesTest, TheAccountDecidesHowManyPurposeLinesShow)
{
    const TPurposeLinesCase& row = GetParam();
    Options().SetAnzVwz(row.AnzVwz);
    // Clearing ConvertToIBAN and setting DebitType to -1 makes the main account the kind the case
    // names call DTA.
    if (!row.SEPA)
    {
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ConvertToIBAN"), 0);
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), -1);
    }
    TBookingEditor& editor = Editor();
    int shown = 0;
    // Every edit up to cPurposeLines is counted, so lines hidden beyond the limit add nothing.
    for (int line = 1; line <= TBookingEditor::cPurposeLines; ++line)
        shown += editor.PurposeEdit(line).isVisible() ? 1 : 0;
    EXPECT_EQ(row.Shown, shown);
}

// The SEPA account shows at most five lines even with ten configured, while the DTA account shows
// all that are configured, up to 14 here.
INSTANTIATE_TEST_SUITE_P(Lines, PurposeLinesTest,
                         ::testing::Values(TPurposeLinesCase{"TenOnSEPA", 10, true, 5},
                                           TPurposeLinesCase{"TenOnDTA", 10, false, 10},
                                           TPurposeLinesCase{"OneOnSEPA", 1, true, 1},
                                           TPurposeLinesCase{"FourteenOnDTA", 14, false, 14}),
                         [](const auto& pInfo) { return pInfo.param.Name; });

TEST_F(BookingEditorTest, OnePurposeLineTakesTheRoomOfThree)
{
    Options().SetAnzVwz(1);
    // Heights for one and three lines are equal and the fourth line adds 20, so fewer than four
    // lines still take the room of three.
    const int one = Editor().PanelHeight();
    Options().SetAnzVwz(3);
    EXPECT_EQ(one, Editor().PanelHeight());
    Options().SetAnzVwz(4);
    EXPECT_EQ(one + 20, Editor().PanelHeight());
}

TEST_F(BookingEditorTest, ADebitShowsItsMandateFieldsAndColours)
{
    // The second constructor argument is the amount; 4200 is stored as 420000 further below, so
    // 5000 stands for 50.00.
    TBooking debit(QStringLiteral("Carl Clemens"), 5000);
    debit.Debit = true;
    debit.MandateReference = QStringLiteral("M-CARL-1");
    // The mandate is stored under the booking's IBAN so the editor can find it by the reference on
    // the debit.
    InsertMandate(QStringLiteral("M-CARL-1"), debit.IBAN);
    InsertBooking(debit);
    TBookingEditor& editor = Editor();
    // Index 1 of the type box is the debit type, the same index the disabled-debits test below
    // chooses.
    EXPECT_EQ(1, editor.TypeBox().currentIndex());
    EXPECT_TRUE(editor.MandateReferenceEdit().isVisible());
    EXPECT_EQ(QStringLiteral("M-CARL-1"), editor.MandateReferenceEdit().text());
    // The stored mandate is a recurring one not used yet: its first debit comes next.
    EXPECT_EQ(QStringLiteral("Erst"), editor.DebitTypeBox().currentText());
    // For a debit the name label asks for the payer rather than the payee.
    EXPECT_EQ(QStringLiteral("Zahlungspflichtiger: Name, Vorname / Firma"),
              editor.findChild<QLabel*>(QStringLiteral("lab_empname"))->text());
}

TEST_F(BookingEditorTest, WithoutFirstDebitsTheBoxKeepsFolgeWhenRebuilt)
{
    TBooking debit(QStringLiteral("Carl Clemens"), 5000);
    debit.Debit = true;
    InsertBooking(debit);
    TBookingEditor& editor = Editor();
    // Three debit kinds are offered before the account changes.
    ASSERT_EQ(3, editor.DebitTypeBox().count());
    editor.DebitTypeBox().setCurrentIndex(2);
    // A PAINVersionTransaction of 13 on the account is what reduces the box to two kinds once it
    // is rebuilt.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"), 13);
    // The box is rebuilt only when AdjustEditorToBookingType runs, so the account change alone
    // does not alter it.
    editor.AdjustEditorToBookingType(btDebit);
    EXPECT_EQ((QStringList{QStringLiteral("Einzel"), QStringLiteral("Folge")}),
              (QStringList{editor.DebitTypeBox().itemText(0), editor.DebitTypeBox().itemText(1)}));
    EXPECT_EQ(2, editor.DebitTypeBox().count());
    EXPECT_EQ(QStringLiteral("Folge"), editor.DebitTypeBox().currentText());
}

TEST_F(BookingEditorTest, ChoosingDebitsWhileTheyAreOffKeepsTheDefaultType)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), -1);
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    TBookingEditor& editor = Editor();
    // The answer is queued before the switch because the editor asks as soon as debits are chosen
    // while DebitType is -1.
    fDialogs->Answer(mrFirstCustomButton + 1); // "Keine Lastschriften verwenden"
    editor.TypeBox().setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to run the editor's handler.
    emit editor.TypeBox().activated(1);
    // After the user declines, the box falls back to the first type and the stored Lastschrift
    // flag stays 0.
    EXPECT_EQ(0, editor.TypeBox().currentIndex());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Lastschriften deaktiviert"), fDialogs->Calls()[0].Title);
    const TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
    EXPECT_EQ(0, set.AsInteger(QStringLiteral("Lastschrift")));
}

// --- Typing

TEST_F(BookingEditorTest, The28thCharacterFlowsIntoTheNextLine)
{
    Options().SetAnzVwz(3);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("Rechnung 4711 vom 1.2.2030 "));
    ASSERT_EQ(27, editor.PurposeEdit(1).text().size());
    Type(QStringLiteral("Kd"));
    EXPECT_EQ(QStringLiteral("Rechnung 4711 vom 1.2.2030 "), editor.PurposeEdit(1).text());
    EXPECT_EQ(QStringLiteral("Kd"), editor.PurposeEdit(2).text());
    EXPECT_EQ(&editor.PurposeEdit(2), Focused());
}

// Lines are joined with a blank for the bank, so a word torn across two would arrive as two.
TEST_F(BookingEditorTest, TheWordBeingTypedMovesWholeIntoTheNextLine)
{
    Options().SetAnzVwz(3);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("Spende fuer die Jugendabteilung"));
    EXPECT_EQ(QStringLiteral("Spende fuer die"), editor.PurposeEdit(1).text());
    EXPECT_EQ(QStringLiteral("Jugendabteilung"), editor.PurposeEdit(2).text());
    EXPECT_EQ(&editor.PurposeEdit(2), Focused());
    // The record set already holds both lines without any save.
    const TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
    EXPECT_EQ(QStringLiteral("Spende fuer die"), set.AsString(QStringLiteral("Vwz1")));
    EXPECT_EQ(QStringLiteral("Jugendabteilung"), set.AsString(QStringLiteral("Vwz2")));
}

TEST_F(BookingEditorTest, AFullNextLineTakesNoFlowingCharacter)
{
    Options().SetAnzVwz(3);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(2).setFocus();
    Type(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1"));
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("abcdefghijklmnopqrstuvwxyz1"));
    Type(QStringLiteral("X"));
    EXPECT_EQ(QStringLiteral("abcdefghijklmnopqrstuvwxyz1"), editor.PurposeEdit(1).text());
    EXPECT_EQ(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1"), editor.PurposeEdit(2).text());
}

TEST_F(BookingEditorTest, LineFiveOfASEPAAccountIsTheLast)
{
    Options().SetAnzVwz(10);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(5).setFocus();
    Type(QStringLiteral("abcdefghijklmnopqrstuvwxyz12"));
    EXPECT_EQ(QStringLiteral("abcdefghijklmnopqrstuvwxyz1"), editor.PurposeEdit(5).text());
    EXPECT_TRUE(editor.PurposeEdit(6).text().isEmpty());
}

TEST_F(BookingEditorTest, EnterMovesToTheNextLineAndBackspaceReturns)
{
    Options().SetAnzVwz(3);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(2).setFocus();
    Type(QStringLiteral("Zweite Zeile"));
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("abcdefghijklmnopqrstuvwxyz1"));
    Press(Qt::Key_Return);
    EXPECT_EQ(&editor.PurposeEdit(2), Focused());
    EXPECT_EQ(QStringLiteral("Zweite Zeile"), editor.PurposeEdit(2).text());

    editor.PurposeEdit(3).setFocus();
    Press(Qt::Key_Backspace);
    EXPECT_EQ(&editor.PurposeEdit(2), Focused());
    EXPECT_EQ(QStringLiteral("Zweite Zeile"), editor.PurposeEdit(2).text());

    editor.PurposeEdit(2).setText(QString());
    editor.PurposeEdit(2).setFocus();
    Press(Qt::Key_Backspace);
    EXPECT_EQ(&editor.PurposeEdit(1), Focused());
    EXPECT_EQ(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), editor.PurposeEdit(1).text());
}

TEST_F(BookingEditorTest, ADTAAccountStoresLettersInUpperCase)
{
    // The same two settings as the DTA purpose-line cases make the account DTA.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ConvertToIBAN"), 0);
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), -1);
    TBookingEditor& editor = Editor();
    editor.NameEdit().setFocus();
    Type(QStringLiteral("Müller"));
    // Letters are upper-cased while typed, umlauts included, and the name is limited to 27
    // characters.
    EXPECT_EQ(QStringLiteral("MÜLLER"), editor.NameEdit().text());
    EXPECT_EQ(27, editor.NameEdit().maxLength());
}

struct TAmountCase
{
    // Text is put into the amount field in one step, Shown is what the field holds afterwards, and
    // Complains whether the amount warning appears.
    const char* Name;
    QString Text;
    QString Shown;
    bool Complains;
};

class AmountTest : public BookingEditorTest, public ::testing::WithParamInterface<TAmountCase>
{
};

TEST_P(AmountTest, TheAmountIsCleanedWhileItChanges)
{
    const TAmountCase& row = GetParam();
    TBookingEditor& editor = Editor();
    // Text that reaches the field at once, as a paste or a program puts it there.
    editor.AmountEdit().setText(row.Text);
    EXPECT_EQ(row.Shown, editor.AmountEdit().text());
    EXPECT_EQ(row.Complains,
              DialogTexts().contains(QStringLiteral("Bitte überprüfen Sie den Betrag ")))
        << DialogTexts().join(u'|').toStdString();
}

// "1.234,567" is emptied without a warning, three decimals are cut to two, the euro sign is
// dropped, a single point becomes the decimal comma, and blanks or letters empty the field with a
// warning; {} is an empty string.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmountTest,
    ::testing::Values(
        TAmountCase{"ThousandsAndThreeDecimals", QStringLiteral("1.234,567"), {}, false},
        TAmountCase{"ThreeDecimalsAreCut", QStringLiteral("12,345"), QStringLiteral("12,34"),
                    false},
        TAmountCase{"EuroSignGoes", QStringLiteral("12,50€"), QStringLiteral("12,50"), false},
        TAmountCase{"PointBecomesComma", QStringLiteral("7.5"), QStringLiteral("7,5"), false},
        TAmountCase{"BlankIsRefused", QStringLiteral("12 50"), {}, true},
        TAmountCase{"LettersAreRefused", QStringLiteral("zwölf"), {}, true}),
    [](const auto& pInfo) { return pInfo.param.Name; });

TEST_F(BookingEditorTest, ASecondDecimalSeparatorIsNotTyped)
{
    TBookingEditor& editor = Editor();
    editor.AmountEdit().setFocus();
    // The second comma is refused, and the 5 and 0 around it give "12,50".
    Type(QStringLiteral("12,5,0"));
    EXPECT_EQ(QStringLiteral("12,50"), editor.AmountEdit().text());
}

TEST_F(BookingEditorTest, AnIBANWithoutBICGetsItsBICWhenLeft)
{
    TBookingEditor& editor = Editor();
    editor.NameEdit().setFocus();
    Type(QStringLiteral("Anna Abel"));
    Press(Qt::Key_Tab);
    // The IBAN typed in groups lands in the field without blanks.
    Type(QStringLiteral("DE48 1002 0500 2345 6789 01"));
    EXPECT_EQ(cIBAN, editor.AccountEdit().text());
    // Leaving the account field fills the BIC from the IBAN and sets a bank name other than empty
    // or "---".
    Press(Qt::Key_Tab);
    EXPECT_EQ(cBIC, editor.BankEdit().text());
    EXPECT_FALSE(editor.BankNameLabel().text().isEmpty());
    EXPECT_NE(QStringLiteral("---"), editor.BankNameLabel().text());
}

TEST_F(BookingEditorTest, AnUnknownBankCodeShowsDashesInRed)
{
    TBookingEditor& editor = Editor();
    editor.BankEdit().setFocus();
    // An eight-digit code missing from the directory gives this text.
    Type(QStringLiteral("99999999"));
    EXPECT_EQ(QStringLiteral("Unbekanntes Kreditinstitut"), editor.BankNameLabel().text());
    // The red colour is checked through the label's style sheet.
    EXPECT_TRUE(editor.BankNameLabel().styleSheet().contains(QStringLiteral("255,0,0")));
}

// The bank search answers a BIC for an IBAN and a bank code for an account number, and the
// answer lands in the bank field.
TEST_F(BookingEditorTest, TheBankSearchFillsTheBankFieldWithWhatTheAccountNeeds)
{
    // An IBAN must make the editor ask the search for a BIC, and a plain account number for a bank
    // code.
    const struct
    {
        QString Account;
        bool WantsBIC;
        QString Chosen;
    } cases[] = {{cIBAN, true, cBIC}, {QStringLiteral("2345678901"), false,
                                       QStringLiteral("10020500")}};
    for (const auto& c : cases)
    {
        // Editor() is called on each pass, and the whole account text is selected so the typed
        // value replaces the one from the previous pass.
        TBookingEditor& editor = Editor();
        editor.AccountEdit().setFocus();
        editor.AccountEdit().selectAll();
        Type(c.Account);
        bool asked = false;
        // OnShowBankSearch replaces the dialog: it notes the call, checks which kind of answer the
        // editor wants and returns the chosen value.
        editor.OnShowBankSearch = [&](bool pReturnBIC) {
            asked = true;
            EXPECT_EQ(c.WantsBIC, pReturnBIC) << c.Account.toStdString();
            return c.Chosen;
        };
        // ABLZExecute runs the bank search directly instead of through a click.
        editor.ABLZExecute();
        EXPECT_TRUE(asked);
        EXPECT_EQ(c.Chosen, editor.BankEdit().text());
    }
}

// --- Checking and saving

TEST_F(BookingEditorTest, CheckAndSaveStoresATypedBooking)
{
    TBookingEditor& editor = Editor();
    // TypeBooking enters name, account, bank, amount and purpose as a user would, so the editor
    // counts the booking as changed.
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("12,50"),
                QStringLiteral("Rechnung 4711"));
    EXPECT_TRUE(editor.TransactionChanged());
    // Actions are triggered by their object name.
    Trigger(QStringLiteral("ACheckAndSave"));
    const qint64 id = NewestID();
    EXPECT_EQ(QStringLiteral("Anna Abel"), Stored(id, QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(cIBAN, Stored(id, QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_EQ(cBIC, Stored(id, QStringLiteral("EmpfaengerBLZ")));
    // "12,50" is stored as 125000, with four decimal places implied.
    EXPECT_EQ(QStringLiteral("125000"), Stored(id, QStringLiteral("Betrag")));
    EXPECT_EQ(QStringLiteral("Rechnung 4711"), Stored(id, QStringLiteral("Vwz1")));
    // The type left at its default gives payment key 51000; type index 2 gives 53000 further
    // below.
    EXPECT_EQ(QStringLiteral("51000"), Stored(id, QStringLiteral("Zahlungsschluessel")));
    // A successful save clears the changed flag, shows no error list and leaves exactly one open
    // booking.
    EXPECT_FALSE(editor.TransactionChanged());
    EXPECT_EQ(0, fErrorListShown) << fErrorTexts.join(u'|').toStdString();
    EXPECT_EQ(1, OpenCount());
}

TEST_F(BookingEditorTest, AccountNumberAndBankCodeAreWrittenBackAsIBANAndBIC)
{
    Editor();
    // Account number and bank code are typed; the save must store the matching IBAN and BIC
    // instead.
    TypeBooking(QStringLiteral("Anna Abel"), QStringLiteral("2345678901"),
                QStringLiteral("10020500"), QStringLiteral("10"), QStringLiteral("Miete"));
    Trigger(QStringLiteral("ACheckAndSave"));
    const qint64 id = NewestID();
    EXPECT_EQ(cIBAN, Stored(id, QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_EQ(cBIC, Stored(id, QStringLiteral("EmpfaengerBLZ")));
}

TEST_F(BookingEditorTest, AFaultyBookingIsStoredListedAndMarked)
{
    TBookingEditor& editor = Editor();
    // Only the last digit of the IBAN differs from cIBAN, so its check fails.
    TypeBooking(QStringLiteral("Anna Abel"), QStringLiteral("DE48100205002345678902"), cBIC,
                QStringLiteral("10"), QStringLiteral("Miete"));
    Trigger(QStringLiteral("ACheckAndSave"));
    // The faulty booking is still stored as typed, the error list appears once, the account field
    // is marked by its object name and the booking counts as changed.
    EXPECT_EQ(1, fErrorListShown);
    EXPECT_GT(fErrorListEntries, 0);
    EXPECT_TRUE(editor.MarkedFields().contains(QStringLiteral("edt_empkto")))
        << editor.MarkedFields().join(u',').toStdString();
    EXPECT_TRUE(editor.TransactionChanged());
    EXPECT_EQ(QStringLiteral("DE48100205002345678902"),
              Stored(NewestID(), QStringLiteral("EmpfaengerKtoNr")));
}

TEST_F(BookingEditorTest, CheckAndSaveOnAnEmptyEditorDeletesTheRow)
{
    // With name, IBAN, BIC and purpose empty and the amount 0, the booking is empty, and
    // check-and-save removes the row instead of storing it.
    TBooking empty(QString(), 0);
    empty.IBAN.clear();
    empty.BIC.clear();
    empty.Purpose.clear();
    const qint64 id = InsertBooking(empty);
    Editor();
    ASSERT_EQ(1, OpenCount());
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(0, OpenCount());
    EXPECT_TRUE(Stored(id, QStringLiteral("ID")).isEmpty());
}

TEST_F(BookingEditorTest, EndToEndNotProvidedIsNotWrittenBack)
{
    // With EndToEndIdEditable set the field is shown; left empty, nothing is written to EndToEndId
    // and the field stays empty after saving.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EndToEndIdEditable"), 1);
    TBookingEditor& editor = Editor();
    EXPECT_TRUE(editor.EndToEndIdEdit().isVisible());
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Miete"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(QString(), Stored(NewestID(), QStringLiteral("EndToEndId")));
    EXPECT_EQ(QString(), editor.EndToEndIdEdit().text());
}

struct TDateQuestionCase
{
    // Answer is the reply to the execution-date question, Remembered stores it in the
    // do-not-ask-again list instead of queuing it, and Corrected whether the stored date moves off
    // the Saturday.
    const char* Name;
    TModalResult Answer;
    bool Remembered;
    bool Corrected;
};

class SaturdayTest : public BookingEditorTest,
                     public ::testing::WithParamInterface<TDateQuestionCase>
{
};

TEST_P(SaturdayTest, ASaturdayIsCorrectedOnlyWithTheUsersYes)
{
    const TDateQuestionCase& row = GetParam();
    if (row.Remembered)
        Options().DoNotAskAgainList()->AddOrSetValue(QStringLiteral("ExecutionDateAutoCorrection"),
                                                     row.Answer);
    else
        fDialogs->Answer(row.Answer);
    TBookingEditor& editor = Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Miete"));
    const QDate saturday = Today().addDays(3);
    // The assert stops the test unless the fixture's today lies three days before a Saturday.
    ASSERT_EQ(6, saturday.dayOfWeek());
    editor.ExecutionDateEdit().setDate(saturday);
    Trigger(QStringLiteral("ACheckAndSave"));
    const QDate stored =
        QDate::fromString(Stored(NewestID(), QStringLiteral("Datum")).left(10), Qt::ISODate);
    if (row.Corrected)
    {
        // A corrected date is later than the Saturday and falls on a weekday.
        EXPECT_GT(stored, saturday);
        EXPECT_LT(stored.dayOfWeek(), 6);
        // A new current-account instance still reports auto-correction on, so the Yes was kept as
        // the account's setting.
        TCurrentAccount::DestroyInstance();
        EXPECT_TRUE(TCurrentAccount::GetInstance()->GetExecutionDateAutoCorrection());
        EXPECT_EQ(0, fErrorListShown);
    }
    else
    {
        // Without correction the Saturday is stored as typed and reported in the error list.
        EXPECT_EQ(saturday, stored);
        EXPECT_EQ(1, fErrorListShown);
    }
    // The question text is checked only when the answer was queued for a live question.
    if (!row.Remembered)
    {
        EXPECT_TRUE(DialogTexts().join(u'|').contains(
            QStringLiteral("Das Ausführungsdatum darf nicht in der Vergangheit liegen oder auf ein "
                           "Wochenende oder einen Feiertag fallen.")));
    }
}

// Only a live Yes corrects; a live No and a remembered No both keep the Saturday.
INSTANTIATE_TEST_SUITE_P(Answers, SaturdayTest,
                         ::testing::Values(TDateQuestionCase{"Yes", mrYes, false, true},
                                           TDateQuestionCase{"No", mrNo, false, false},
                                           TDateQuestionCase{"RememberedNo", mrNo, true, false}),
                         [](const auto& pInfo) { return pInfo.param.Name; });

// The date typed as the user reads it, after one click on the day of the date picker.
TEST_F(BookingEditorTest, OneClickOnTheDayAndTheTypedDateIsStored)
{
    TBookingEditor& editor = Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Miete"));
    // A Thursday two weeks after the editor's today, a Wednesday.
    const QDate date = Today().addDays(15);
    // Section 0 of the date edit is the day; after one click there the full date is typed into the
    // focused widget as dd.MM.yyyy.
    ClickDatePart(editor.ExecutionDateEdit(), 0);
    QTest::keyClicks(Focused(), date.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(date, editor.ExecutionDateEdit().date());
    Trigger(QStringLiteral("ACheckAndSave"));
    // Datum is stored as text starting with the ISO date, so only its first ten characters are
    // compared.
    EXPECT_EQ(date.toString(Qt::ISODate), Stored(NewestID(), QStringLiteral("Datum")).left(10));
}

struct TNumericsCase
{
    const char* Name;
    // Amount is the typed text, which the field keeps unchanged, and Passes is what
    // ValidateNumerics must answer.
    QString Amount;
    bool Passes;
};

class NumericsTest : public BookingEditorTest, public ::testing::WithParamInterface<TNumericsCase>
{
};

TEST_P(NumericsTest, TheLargestAmountIsJustBelowOneBillion)
{
    TBookingEditor& editor = Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, GetParam().Amount,
                QStringLiteral("Miete"));
    EXPECT_EQ(GetParam().Amount, editor.AmountEdit().text());
    // 1000000000 is refused and 999999999,99 passes.
    EXPECT_EQ(GetParam().Passes, editor.ValidateNumerics());
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, NumericsTest,
    ::testing::Values(TNumericsCase{"OneBillion", QStringLiteral("1000000000"), false},
                      TNumericsCase{"JustBelow", QStringLiteral("999999999,99"), true}),
    [](const auto& pInfo) { return pInfo.param.Name; });

// --- Leaving a booking

TEST_F(BookingEditorTest, MovingToAnotherRowSavesTheTypedChangeSilently)
{
    const qint64 anna = InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    InsertBooking(TBooking(QStringLiteral("Bernd Bauer")));
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    editor.PurposeEdit(1).selectAll();
    Type(QStringLiteral("Neuer Zweck"));
    // Row 1 of the grid is the second booking inserted.
    Window().Grid().selectRow(1);
    // Events are processed so that the selection change reaches the editor before the checks.
    QApplication::processEvents();
    // The first booking gets the typed purpose without a dialog, and the editor now shows the
    // second booking.
    EXPECT_EQ(QStringLiteral("Neuer Zweck"), Stored(anna, QStringLiteral("Vwz1")));
    EXPECT_EQ(QStringLiteral("Bernd Bauer"), editor.NameEdit().text());
    EXPECT_EQ(0, fDialogs->CallCount());
}

TEST_F(BookingEditorTest, ClosingTheWindowKeepsATypedBooking)
{
    Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Miete"));
    // Closing the window stores the typed booking, and it stays open.
    Window().close();
    EXPECT_EQ(1, OpenCount());
    EXPECT_EQ(QStringLiteral("Miete"), Stored(NewestID(), QStringLiteral("Vwz1")));
}

TEST_F(BookingEditorTest, SwitchingTheAccountKeepsATypedBooking)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    editor.PurposeEdit(1).selectAll();
    Type(QStringLiteral("Geaendert"));
    // The booking is saved under its old account, not under the account switched to.
    Window().SwitchAccount(QStringLiteral("Vereinskonto"));
    EXPECT_EQ(QStringLiteral("Geaendert"), Stored(NewestID(), QStringLiteral("Vwz1")));
    EXPECT_EQ(QStringLiteral("Hauptkonto"), Stored(NewestID(), QStringLiteral("KontoID")));
}

TEST_F(BookingEditorTest, CardDataWithoutEarlierBookingNameTheCustomerByIBAN)
{
    TBookingEditor& editor = Editor();
    // Card data give account number and bank code, which become the IBAN and BIC; with no earlier
    // booking for that account the name is "Kunde " followed by the IBAN.
    editor.ApplyECCardData(QStringLiteral("2345678901"), QStringLiteral("10020500"));
    EXPECT_EQ(cIBAN, editor.AccountEdit().text());
    EXPECT_EQ(cBIC, editor.BankEdit().text());
    EXPECT_EQ(QStringLiteral("Kunde ") + cIBAN, editor.NameEdit().text());
}

TEST_F(BookingEditorTest, CardDataTakeTheNameOfTheNewestBookingWithThatAccount)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    TBookingEditor& editor = Editor();
    editor.ApplyECCardData(QStringLiteral("2345678901"), QStringLiteral("10020500"));
    // The name comes from the earlier booking that shares the account.
    EXPECT_EQ(QStringLiteral("Anna Abel"), editor.NameEdit().text());
    editor.AmountEdit().setFocus();
    Type(QStringLiteral("20"));
    Trigger(QStringLiteral("ACheckAndSave"));
    // After saving, the earlier booking and the new one are both open.
    EXPECT_EQ(2, OpenCount());
}

// --- New, duplicate, delete

TEST_F(BookingEditorTest, ANewBookingKeepsTheTypeOfTheOneBefore)
{
    TBookingEditor& editor = Editor();
    editor.TypeBox().setCurrentIndex(2);
    // As with debits above, activated is emitted by hand so the editor takes index 2 as the
    // booking type.
    emit editor.TypeBox().activated(2);
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Lohn Januar"));
    // The new booking keeps type 2 and starts with an empty name; the newest stored row carries
    // payment key 53000.
    Trigger(QStringLiteral("ANewBooking"));
    EXPECT_EQ(2, editor.TypeBox().currentIndex());
    EXPECT_TRUE(editor.NameEdit().text().isEmpty());
    EXPECT_EQ(QStringLiteral("53000"), Stored(NewestID(), QStringLiteral("Zahlungsschluessel")));
}

struct TKeepCase
{
    const char* Name;
    bool OnlyPurpose;
    QString Amount;
    bool KeepsDate;
};

class KeepTest : public BookingEditorTest, public ::testing::WithParamInterface<TKeepCase>
{
};

TEST_P(KeepTest, TheFixBoxCarriesOverWhatTheOptionSays)
{
    // The option decides what the checked fix box carries into a new booking: false keeps purpose,
    // amount and date, while true keeps only the purpose, empties the amount and resets the date
    // to today.
    Options().SetOnlyKeepPurposeInsteadOfPurposeAmountAndDate(GetParam().OnlyPurpose);
    TBookingEditor& editor = Editor();
    editor.KeepPurposeBox().setChecked(true);
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("12,50"),
                QStringLiteral("Beitrag 2030"));
    const QDate date = Today().addDays(20);
    editor.ExecutionDateEdit().setDate(date);
    Trigger(QStringLiteral("ANewBooking"));
    EXPECT_EQ(QStringLiteral("Beitrag 2030"), editor.PurposeEdit(1).text());
    EXPECT_EQ(GetParam().Amount, editor.AmountEdit().text());
    EXPECT_EQ(GetParam().KeepsDate ? date : Today(), editor.ExecutionDateEdit().date());
    // The name is emptied in both cases.
    EXPECT_TRUE(editor.NameEdit().text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, KeepTest,
                         ::testing::Values(TKeepCase{"PurposeAmountAndDate", false,
                                                     QStringLiteral("12,50"), true},
                                           TKeepCase{"OnlyPurpose", true, QString(), false}),
                         [](const auto& pInfo) { return pInfo.param.Name; });

TEST_F(BookingEditorTest, DuplicateMakesASecondEqualBooking)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel"), 4200));
    Editor();
    Trigger(QStringLiteral("DuplicateBuchungAction"));
    EXPECT_EQ(2, OpenCount());
    // 4200 is stored as 420000, so the duplicate matches the original in name, amount and account.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerName = 'Anna "
                                      "Abel' AND Betrag = 420000 AND KontoID = :konto")));
}

TEST_F(BookingEditorTest, DeletingThreeSelectedRowsAsksOnceWithTheirNumber)
{
    // Four bookings are inserted, and the first three rows are then selected as whole rows.
    for (const char* name : {"Anna Abel", "Bernd Bauer", "Carla Claus", "Doris Dorn"})
        InsertBooking(TBooking(QString::fromUtf8(name)));
    Editor();
    TXDBGrid& grid = Window().Grid();
    grid.clearSelection();
    for (int row = 0; row < 3; ++row)
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    fDialogs->Answer(mrYes);
    // One question names the count of 3, and after the Yes only the fourth booking is left open.
    Trigger(QStringLiteral("ADeleteBooking"));
    EXPECT_TRUE(DialogTexts().contains(QStringLiteral("Wollen Sie diese 3 Buchungen wirklich "
                                                      "löschen?")))
        << DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(1, OpenCount());
}

TEST_F(BookingEditorTest, ARememberedNoDoesNotSilenceTheDeleteQuestion)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    // A remembered No under DeleteSingleBooking does not silence the question; the queued Yes then
    // deletes the only booking.
    Options().DoNotAskAgainList()->AddOrSetValue(QStringLiteral("DeleteSingleBooking"), mrNo);
    Editor();
    fDialogs->Answer(mrYes);
    Trigger(QStringLiteral("ADeleteBooking"));
    EXPECT_TRUE(DialogTexts().contains(QStringLiteral("Wollen Sie diese Überweisung wirklich "
                                                      "löschen?")))
        << DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(0, OpenCount());
}
} // namespace
