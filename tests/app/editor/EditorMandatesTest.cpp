// The mandate of a debit typed in the editor, also when an import saves it, and bookings made
// from pasted text.
#include "app/editor/TBookingEditor.h"

#include "app/actions/TImportWizardLauncher.h"
#include "app/actions/TMainFormActions.h"
#include "app/grid/TXDBGrid.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/import/TImportSettings.h"
#include "files/import/TImportStarter.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/editor/EditorTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QScopeGuard>

#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

namespace
{
// The IBAN that TypeDebit uses unless told otherwise, and the one each mandate check compares
// against.
const QString cIBAN = QStringLiteral("DE48100205002345678901");
// Differs from cIBAN, so a stored mandate can meet a debit typed with another IBAN, and pasted or
// imported rows can carry a second payee.
const QString cOtherIBAN = QStringLiteral("DE35100205003456789012");
const QString cBIC = QStringLiteral("BFSWDE33BER");

// Builds on the TEditorTest helpers (Editor, Type, TypeBooking, Trigger, Stored, NewestID,
// InsertMandate, fDialogs) and adds queries on the Mandates table plus two ways of typing a
// debit's reference.
class EditorMandatesTest : public TEditorTest
{
protected:
    // Counts the Mandates rows with this reference: 0 shows a mandate was never made or was moved
    // away, 1 shows exactly one exists, so a duplicate would show as 2.
    int Mandates(const QString& pReference)
    {
        return TQuorSqlQuery::SelectValue(
                   Connection(),
                   QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE mandate_ref = :ref"),
                   {{QStringLiteral("ref"), pReference}})
            .toInt();
    }
    // Reads the iban column of the mandate with this reference; the tests compare it with cIBAN
    // after a save.
    QString MandateIBAN(const QString& pReference)
    {
        return TQuorSqlQuery::SelectValue(
                   Connection(),
                   QStringLiteral("SELECT iban FROM Mandates WHERE mandate_ref = :ref"),
                   {{QStringLiteral("ref"), pReference}})
            .toString();
    }
    // A debit typed into a new booking, dated far enough ahead for its lead time.
    void TypeDebit(const QString& pReference, const QString& pIBAN = cIBAN)
    {
        // The amount "30" shows up as 30,00 € in the messages the MovedDebit cases expect.
        TBookingEditor& editor = Editor();
        // Index 1 of the type box is the debit; setCurrentIndex alone does not emit activated,
        // which Qt sends only on user choice, so the next line emits it by hand to run the
        // editor's reaction to a chosen type.
        editor.TypeBox().setCurrentIndex(1);
        emit editor.TypeBox().activated(1);
        TypeBooking(QStringLiteral("Hans Berger"), pIBAN, cBIC, QStringLiteral("30"),
                    QStringLiteral("Beitrag"));
        // Focus first, so the keystrokes of Type land in the reference field; an empty reference
        // types nothing and leaves the field blank.
        editor.MandateReferenceEdit().setFocus();
        Type(pReference);
        // Twelve days ahead passes every lead time the LeadTimeTest cases name (at most 6 bank
        // working days), and the MovedDebit "InTime" case shows such a date is kept unmoved.
        editor.ExecutionDateEdit().setDate(Today().addDays(12));
    }
    // The reference field of the current debit replaced as a user does it.
    void Retype(const QString& pReference)
    {
        TBookingEditor& editor = Editor();
        // Selecting all before typing makes the new reference replace the old one instead of being
        // appended to it.
        editor.MandateReferenceEdit().setFocus();
        editor.MandateReferenceEdit().selectAll();
        Type(pReference);
    }
};

// A save with an empty reference must produce one, store a mandate for it with the typed IBAN, and
// write it back into the field.
TEST_F(EditorMandatesTest, ADebitWithoutReferenceGetsAGeneratedOneAndAMandate)
{
    TypeDebit(QString());
    Trigger(QStringLiteral("ACheckAndSave"));
    const QString reference = Stored(NewestID(), QStringLiteral("SEPAMandateReference"));
    EXPECT_FALSE(reference.isEmpty());
    EXPECT_EQ(1, Mandates(reference));
    EXPECT_EQ(cIBAN, MandateIBAN(reference));
    EXPECT_EQ(reference, Editor().MandateReferenceEdit().text());
    // The error texts are joined with '|' only to show them when the check fails.
    EXPECT_EQ(0, fErrorListShown) << fErrorTexts.join(u'|').toStdString();
}

TEST_F(EditorMandatesTest, ATypedReferenceBecomesAStoredMandate)
{
    TypeDebit(QStringLiteral("M-BERGER-1"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(QStringLiteral("M-BERGER-1"),
              Stored(NewestID(), QStringLiteral("SEPAMandateReference")));
    EXPECT_EQ(1, Mandates(QStringLiteral("M-BERGER-1")));
}

// M-ALT belongs to this booking alone, so saving it under M-NEU moves that mandate: M-ALT goes
// from 1 to 0 rows and M-NEU from 0 to 1.
TEST_F(EditorMandatesTest, ANewReferenceMovesTheMandateOnlyThisBookingUsed)
{
    TypeDebit(QStringLiteral("M-ALT"));
    Trigger(QStringLiteral("ACheckAndSave"));
    ASSERT_EQ(1, Mandates(QStringLiteral("M-ALT")));
    Retype(QStringLiteral("M-NEU"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(0, Mandates(QStringLiteral("M-ALT")));
    EXPECT_EQ(1, Mandates(QStringLiteral("M-NEU")));
    EXPECT_EQ(QStringLiteral("M-NEU"), Stored(NewestID(), QStringLiteral("SEPAMandateReference")));
}

// Here the new reference already has a mandate, so the old one is dropped and the stored one stays
// single: 1 row, not 2.
TEST_F(EditorMandatesTest, AStoredReferenceReplacesTheOldMandate)
{
    InsertMandate(QStringLiteral("M-GESPEICHERT"), cIBAN);
    TypeDebit(QStringLiteral("M-ALT"));
    Trigger(QStringLiteral("ACheckAndSave"));
    Retype(QStringLiteral("M-GESPEICHERT"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(0, Mandates(QStringLiteral("M-ALT")));
    EXPECT_EQ(1, Mandates(QStringLiteral("M-GESPEICHERT")));
}

// The stored mandate carries cOtherIBAN while the debit is typed with cIBAN, so the save asks
// about the mismatch; the scripted answer picks the first custom button.
TEST_F(EditorMandatesTest, AKnownReferenceWithANewIBANIsAskedOnce)
{
    InsertMandate(QStringLiteral("M-UMZUG"), cOtherIBAN);
    fDialogs->Answer(mrFirstCustomButton); // "Das bestehende Mandat ändern."
    TypeDebit(QStringLiteral("M-UMZUG"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(cIBAN, MandateIBAN(QStringLiteral("M-UMZUG")));
    // Calls() keeps every dialog of the test, so each count scans them all; counting dialogs
    // titled "Mandatsverwaltung" gives how often the question came.
    int asked = 0;
    for (const auto& call : fDialogs->Calls())
        asked += call.Title == QLatin1String("Mandatsverwaltung") ? 1 : 0;
    EXPECT_EQ(1, asked);
    // After the first answer the mandate holds cIBAN, so a second save must not ask: the recount
    // still finds 1.
    Trigger(QStringLiteral("ACheckAndSave"));
    asked = 0;
    for (const auto& call : fDialogs->Calls())
        asked += call.Title == QLatin1String("Mandatsverwaltung") ? 1 : 0;
    EXPECT_EQ(1, asked);
}

// Account code 13 is the one the LeadTimeTest case "WithoutFirstDebits" uses; under it index 1 of
// the debit type box reads as recurrent, and asking for a first debit still shows "Folge".
TEST_F(EditorMandatesTest, WithoutFirstDebitsTheSecondItemIsRecurring)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"), 13);
    TypeDebit(QStringLiteral("M-FOLGE"));
    Editor().DebitTypeBox().setCurrentIndex(1);
    EXPECT_EQ(mtRecurrent, Editor().ReadMandateTypeFromEdtiField());
    Editor().SetMandateTypeEdit(mtFirst);
    EXPECT_EQ(QStringLiteral("Folge"), Editor().DebitTypeBox().currentText());
}

// The only mandate for cIBAN is the one this save creates, so the picker has nothing to offer. It
// must call OnOpenMandateManager once and show no dialog, which the unchanged call count proves.
TEST_F(EditorMandatesTest, ThePickerWithOneStoredMandateOpensTheMandateManagement)
{
    int opened = 0;
    Editor().OnOpenMandateManager = [&opened] { ++opened; };
    TypeDebit(QStringLiteral("M-EINZIG"));
    Trigger(QStringLiteral("ACheckAndSave"));
    ASSERT_EQ(1, Mandates(QStringLiteral("M-EINZIG")));
    const int questions = fDialogs->CallCount();
    Editor().BitBtnMandateManagerClick();
    EXPECT_EQ(1, opened);
    EXPECT_EQ(questions, fDialogs->CallCount());
}

// M-ZWEI and M-DREI plus the saved M-EINS make three mandates for cIBAN. The picker must offer
// four buttons: keep M-EINS, the two others, and open the management.
TEST_F(EditorMandatesTest, ThePickerOffersTheOtherMandatesOfTheIBAN)
{
    InsertMandate(QStringLiteral("M-ZWEI"), cIBAN);
    InsertMandate(QStringLiteral("M-DREI"), cIBAN);
    TypeDebit(QStringLiteral("M-EINS"));
    Trigger(QStringLiteral("ACheckAndSave"));
    // mrFirstCustomButton + 1 answers with button index 1, the first of the other mandates.
    fDialogs->Answer(mrFirstCustomButton + 1); // the first of the other mandates
    Editor().BitBtnMandateManagerClick();
    const auto offer = fDialogs->Calls().last();
    EXPECT_EQ(QStringLiteral("Aus vorhandenen Mandatsreferenzen für diese IBAN wählen"),
              offer.Title);
    ASSERT_EQ(4, offer.CustomButtons.size());
    EXPECT_EQ(QStringLiteral("Aktuell ausgewähltes Mandat mit Mandatsreferenz M-EINS beibehalten"),
              offer.CustomButtons[0]);
    EXPECT_EQ(QStringLiteral("Mandatsverwaltung öffnen"), offer.CustomButtons[3]);
    // The label is cut after the "Mandatsreferenz: " prefix: "Mandatsreferenz: M-ZWEI" gives
    // "M-ZWEI". The test does not fix which of the two others comes first, so it compares with
    // whatever label stands there.
    const QString chosen = offer.CustomButtons[1].mid(QStringLiteral("Mandatsreferenz: ").size());
    EXPECT_EQ(chosen, Stored(NewestID(), QStringLiteral("SEPAMandateReference")));
}

// One lead-time row: Name names the generated test, PAINCode goes into the account's
// PAINVersionTransaction, and Text is a fragment that must appear among the dialog texts.
struct TLeadTimeCase
{
    const char* Name;
    int PAINCode;
    QString Text;
};

class LeadTimeTest : public EditorMandatesTest, public ::testing::WithParamInterface<TLeadTimeCase>
{
};

// With ExecutionDateOffset at 1 and a debit dated today, the check fails; mrNo declines the
// offered correction, so the message naming the lead time is what remains to inspect.
TEST_P(LeadTimeTest, ADebitDueTodayNamesTheBanksLeadTime)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ExecutionDateOffset"), 1);
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"),
                    GetParam().PAINCode);
    TypeDebit(QStringLiteral("M-HEUTE"));
    Editor().ExecutionDateEdit().setDate(Today());
    fDialogs->Answer(mrNo);
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_TRUE(DialogTexts().join(u'|').contains(GetParam().Text))
        << DialogTexts().join(u'|').toStdString();
}

// Code 13 expects a single lead time of 2 bank working days. Code 3 expects 3 days for recurring
// debits and 6 for first and one-off ones. The lambda uses each row's Name as the test name.
INSTANTIATE_TEST_SUITE_P(
    Versions, LeadTimeTest,
    ::testing::Values(TLeadTimeCase{"WithoutFirstDebits", 13,
                                    QStringLiteral("Das Ausführungsdatum muss mindestens 2 "
                                                   "Bankarbeitstage in der Zukunft liegen.")},
                      TLeadTimeCase{
                          "WithFirstDebits", 3,
                          QStringLiteral("für Folgelastschriften mindestens 3 "
                                         "Bankarbeitstage in der Zukunft liegen. Bei "
                                         "Erst- und Einzellastschriften muss das "
                                         "Ausführungsdatum mindestens 6 Bankarbeitstage")}),
    [](const auto& pInfo) { return pInfo.param.Name; });

// The debit is typed but not saved when the import starts, which the zero mandate count before the
// import confirms.
TEST_F(EditorMandatesTest, AnImportSavesTheTypedDebitWithItsMandateFirst)
{
    TypeDebit(QStringLiteral("M-BERGER-9"));
    ASSERT_EQ(0, Mandates(QStringLiteral("M-BERGER-9")));
    const QString csv = Folder() + QStringLiteral("/import.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One semicolon-separated data row under a header, with a comma as decimal mark, for a payee
    // other than the typed one.
    file.write("Name;IBAN;Betrag;Verwendungszweck\nAnna Abel;DE35100205003456789012;5,00;Beitrag\n");
    file.close();
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFileType(ftFile);
    settings->SetFilePath(csv);
    settings->SetSelectedAccount(QStringLiteral("Hauptkonto"));
    // The wizard's last page runs the import as the user starts it there.
    TImportWizardLauncher::Install(
        [](QWidget*, const std::shared_ptr<IImportSettings>& pSettings, TImportWizardStart) {
            // Stands in for the wizard: it runs the import at once with the given settings instead
            // of showing pages.
            return TImportStarter(pSettings).StartImport();
        });
    // The guard restores an empty launcher when the test ends, also when an ASSERT leaves it
    // early, so later tests get the normal wizard again.
    const auto uninstall = qScopeGuard([] { TImportWizardLauncher::Install({}); });

    // The import must first save the typed debit through the editor's own check and save: its
    // mandate exists afterwards, and exactly one booking row has its name and reference.
    ASSERT_TRUE(Window().Actions().ImportWithStoredSettings(settings));
    // The debit went the editor's own way into the database: checked, with its mandate.
    EXPECT_EQ(1, Mandates(QStringLiteral("M-BERGER-9")));
    EXPECT_EQ(1, TQuorSqlQuery::SelectValue(
                     Connection(),
                     QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerName = "
                                    "'Hans Berger' AND SEPAMandateReference = 'M-BERGER-9'"))
                     .toInt());
    // Two: the saved debit plus the one imported row.
    EXPECT_EQ(2, OpenCount());
}

// Saving a debit whose date could not be read never gives it the first possible day: it stays
// faulty until the user types a date.
TEST_F(EditorMandatesTest, SavingADebitWhoseDateCouldNotBeReadKeepsTheDateOpen)
{
    // The debit's mandate exists beforehand, so only the unreadable date can make the check fail.
    InsertMandate(QStringLiteral("M-BERGER-2"), cIBAN);
    TBooking debit(QStringLiteral("Hans Berger"), 3000);
    debit.Debit = true;
    debit.MandateReference = QStringLiteral("M-BERGER-2");
    const qint64 id = InsertBooking(debit);
    // The date is overwritten through SQL, past the record layer, with a value the editor cannot
    // take as an execution date.
    TQuorSqlQuery::Execute(
        Connection(), QStringLiteral("UPDATE Buchungen SET Datum = '1800-01-01' WHERE ID = :id"),
        {{QStringLiteral("id"), id}});
    TBookingEditor& editor = Editor();
    // Confirms the editor opened on this booking before the save is tried.
    ASSERT_EQ(QStringLiteral("Hans Berger"), editor.NameEdit().text());
    Trigger(QStringLiteral("ACheckAndSave"));
    // Only the first ten characters are compared, so a time part in the stored value does not
    // matter; the date must be unchanged.
    EXPECT_EQ(QStringLiteral("1800-01-01"), Stored(id, QStringLiteral("Datum")).left(10));
}

// --- Smart paste

TEST_F(EditorMandatesTest, PastingAnInvoiceMakesABooking)
{
    TBookingEditor& editor = Editor();
    // The hook stands in for the system clipboard. The IBAN has blanks, and no BIC is given.
    editor.ClipboardText = [] {
        return QStringLiteral("Empfänger: Malerbetrieb Krause GmbH\nIBAN: DE48 1002 0500 2345 "
                              "6789 01\nBetrag: 1.250,00 EUR\nVerwendungszweck: RE 2030-117\n"
                              "Grüße & Dank");
    };
    Trigger(QStringLiteral("ActionSmartPaste"));
    const qint64 id = NewestID();
    EXPECT_EQ(QStringLiteral("Malerbetrieb Krause GmbH"),
              Stored(id, QStringLiteral("EmpfaengerName")));
    // The blanks are dropped from the IBAN, and the BIC is filled in even though the text has
    // none.
    EXPECT_EQ(cIBAN, Stored(id, QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_EQ(cBIC, Stored(id, QStringLiteral("EmpfaengerBLZ")));
    // "1.250,00" is read with a dot for thousands and a comma for decimals, then stored in
    // ten-thousandths: 1250.00 × 10000 = 12500000.
    EXPECT_EQ(QStringLiteral("12500000"), Stored(id, QStringLiteral("Betrag")));
    EXPECT_EQ(QStringLiteral("RE 2030-117"), Stored(id, QStringLiteral("Vwz1")));
    // The greeting below the purpose is no purpose.
    EXPECT_EQ(QString(), Stored(id, QStringLiteral("Vwz2")));
    EXPECT_EQ(0, fErrorListShown);
    EXPECT_EQ(1, OpenCount());
}

// The copied text is taken on the return to the program, only once per content, and never while a
// modal dialog is open.
TEST_F(EditorMandatesTest, ComingBackToTheProgramOffersACopiedTextOnce)
{
    TBookingEditor& editor = Editor();
    QString clipboard = QStringLiteral("Empfänger: Malerbetrieb Krause GmbH\nIBAN: "
                                       "DE48100205002345678901\nBetrag: 80,00 EUR");
    editor.ClipboardText = [&clipboard] { return clipboard; };
    // What the platform reports when the user switches back from another program.
    const auto comeBack = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };

    comeBack();
    ASSERT_EQ(1, OpenCount());
    EXPECT_EQ(QStringLiteral("Malerbetrieb Krause GmbH"),
              Stored(NewestID(), QStringLiteral("EmpfaengerName")));
    // The same text again makes no second booking.
    comeBack();
    EXPECT_EQ(1, OpenCount());

    // Never over a dialog the user is answering; the text waits for the next return.
    clipboard = QStringLiteral("Name: Anna Abel\nIBAN: DE35100205003456789012\nBetrag: 5,00");
    {
        // While this modal dialog is shown, the return must not paste; when the block ends the
        // dialog is destroyed, and the next return takes the text that waited.
        QDialog dialog(&Window());
        dialog.setModal(true);
        dialog.show();
        comeBack();
        EXPECT_EQ(1, OpenCount());
    }
    comeBack();
    EXPECT_EQ(2, OpenCount());
    EXPECT_EQ(QStringLiteral("Anna Abel"), Stored(NewestID(), QStringLiteral("EmpfaengerName")));

    // An empty clipboard offers nothing.
    clipboard = QStringLiteral("  ");
    // Blanks alone count as empty, so nothing is offered.
    comeBack();
    EXPECT_EQ(2, OpenCount());
}

TEST_F(EditorMandatesTest, PastedPurposesGoIntoTheEmptyLinesAfterKeptOnes)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(4);
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("Behalten"));
    editor.ParseClipboard(QStringLiteral("Name: Max Meier\r\nIBAN: DE48100205002345678901\r\n"
                                         "Betrag: 12,00 EUR\r\nVwz: Eine Zeile von mehr als "
                                         "siebenundzwanzig Zeichen Laenge"));
    EXPECT_EQ(QStringLiteral("Behalten"), editor.PurposeEdit(1).text());
    // Cut at blanks, so every word stays whole in one line.
    EXPECT_EQ(QStringLiteral("Eine Zeile von mehr als"), editor.PurposeEdit(2).text());
    EXPECT_EQ(QStringLiteral("siebenundzwanzig Zeichen"), editor.PurposeEdit(3).text());
    EXPECT_EQ(QStringLiteral("Laenge"), editor.PurposeEdit(4).text());
}

// Without an IBAN the text makes no booking and does not touch the booking shown, but it is still
// kept as the last pasted text.
TEST_F(EditorMandatesTest, TextWithoutBankDataChangesNothing)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    TBookingEditor& editor = Editor();
    editor.ParseClipboard(QStringLiteral("Name: Max Meier\r\nBetrag: 12,00 EUR"));
    EXPECT_EQ(1, OpenCount());
    EXPECT_EQ(QStringLiteral("Anna Abel"), editor.NameEdit().text());
    EXPECT_EQ(QStringLiteral("Name: Max Meier\r\nBetrag: 12,00 EUR"), editor.LastSmartPastedText());
}

TEST_F(EditorMandatesTest, NothingIsParsedDuringAnExportOrInTheBackground)
{
    TBookingEditor& editor = Editor();
    // Pass 0 leaves the window inactive and not exporting; pass 1 makes it active but exporting.
    // Each condition alone must block the parse, with no booking and no remembered text.
    for (int blocked = 0; blocked < 2; ++blocked)
    {
        editor.IsActiveWindow = [blocked] { return blocked != 0; };
        editor.IsExporting = [blocked] { return blocked != 0; };
        editor.ParseClipboard(QStringLiteral("IBAN: DE48100205002345678901"));
        EXPECT_EQ(0, OpenCount());
        EXPECT_TRUE(editor.LastSmartPastedText().isEmpty());
    }
}

// A pasted debit without reference offers the stored mandates of its IBAN; "Abbrechen" takes
// nothing, neither the booking nor a mandate.
struct TMandateOfferCase
{
    const char* Name;
    // The scripted answer to the offer of stored mandates.
    TModalResult Answer;
    // The reference the booking is stored with: "generated", a stored one, or none (no booking).
    const char* Reference;
};

class PastedDebitMandateTest : public EditorMandatesTest,
                               public ::testing::WithParamInterface<TMandateOfferCase>
{
};

// M-VORHANDEN is the one stored mandate for cIBAN. The pasted debit has no reference, so the offer
// has two buttons: a generated reference at index 0 and the stored one at index 1.
TEST_P(PastedDebitMandateTest, OffersTheStoredMandatesAndCancelLeavesNothing)
{
    const TMandateOfferCase& row = GetParam();
    InsertMandate(QStringLiteral("M-VORHANDEN"), cIBAN);
    // The count before the paste lets the generated case show exactly one new mandate and the
    // cancelled cases show none.
    const int mandatesBefore =
        TQuorSqlQuery::SelectValue(Connection(), QStringLiteral("SELECT COUNT(*) FROM Mandates"))
            .toInt();
    TBookingEditor& editor = Editor();
    fDialogs->Answer(row.Answer);
    const QString text = QStringLiteral("Buchungstyp: Lastschrift\r\nName: Hans Berger\r\nIBAN: "
                                        "DE48100205002345678901\r\nBetrag: 30,00 EUR");
    editor.ClipboardText = [&text] { return text; };
    Trigger(QStringLiteral("ActionSmartPaste"));
    const auto calls = fDialogs->Calls();
    ASSERT_FALSE(calls.isEmpty());
    const auto& offer = calls.last();
    EXPECT_EQ(QStringLiteral("Beim Einlesen der Lastschrift aus der Zwischenablage wurde keine "
                             "Mandatsreferenz gefunden"),
              offer.Title);
    ASSERT_EQ(2, offer.CustomButtons.size());
    EXPECT_EQ(QStringLiteral("Mandatsreferenz: M-VORHANDEN"), offer.CustomButtons[1]);
    const int mandates =
        TQuorSqlQuery::SelectValue(Connection(), QStringLiteral("SELECT COUNT(*) FROM Mandates"))
            .toInt();
    // An empty Reference marks the answers that take nothing: no booking, no new mandate, an empty
    // name field.
    if (QLatin1String(row.Reference).isEmpty())
    {
        EXPECT_EQ(0, OpenCount());
        EXPECT_EQ(mandatesBefore, mandates);
        EXPECT_TRUE(editor.NameEdit().text().isEmpty());
        // Cancelled, not taken: asking again offers it again.
        Trigger(QStringLiteral("ActionSmartPaste"));
        // calls was copied before this paste, so exactly one more dialog shows the content was not
        // remembered as taken.
        EXPECT_EQ(calls.size() + 1, fDialogs->CallCount());
        return;
    }
    ASSERT_EQ(1, OpenCount());
    const QString reference = Stored(NewestID(), QStringLiteral("SEPAMandateReference"));
    if (QLatin1String(row.Reference) == QLatin1String("generated"))
    {
        // The label of the first button carries the reference the booking is then stored with.
        EXPECT_TRUE(offer.CustomButtons[0].contains(reference)) << reference.toStdString();
        EXPECT_EQ(1, Mandates(reference));
        EXPECT_EQ(mandatesBefore + 1, mandates);
    }
    else
        EXPECT_EQ(QString::fromLatin1(row.Reference), reference);
}

// Cancel and Close take nothing, the first button generates a reference, and the second takes
// M-VORHANDEN.
INSTANTIATE_TEST_SUITE_P(
    Answers, PastedDebitMandateTest,
    ::testing::Values(TMandateOfferCase{"Cancel", mrCancel, ""},
                      TMandateOfferCase{"Closed", mrClose, ""},
                      TMandateOfferCase{"GeneratedReference", mrFirstCustomButton, "generated"},
                      TMandateOfferCase{"StoredMandate", mrFirstCustomButton + 1, "M-VORHANDEN"}),
    [](const auto& pInfo) { return pInfo.param.Name; });

// One copied content makes one booking, also after the program was started again; the user who
// asks for it again is told so.
TEST_F(EditorMandatesTest, ACopiedContentMakesOneBookingAcrossRestarts)
{
    // Each start of the program must find the content already taken: the count stays 1 after the
    // restart.
    const QString text = QStringLiteral("Empfänger: Malerbetrieb Krause GmbH\nIBAN: "
                                        "DE48100205002345678901\nBetrag: 77,50 EUR\n"
                                        "Verwendungszweck: RE 2030-119");
    const auto comeBack = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };
    for (int start = 0; start < 2; ++start)
    {
        // Set again on each pass, since the hook belongs to the Editor() of that run of the
        // program.
        Editor().ClipboardText = [&text] { return text; };
        comeBack();
        EXPECT_EQ(1, OpenCount()) << "start " << start;
        RestartProgram();
    }
    Editor().ClipboardText = [&text] { return text; };
    // An explicit paste of the same content makes no booking and shows exactly one dialog, which
    // says it was already taken.
    const int shown = fDialogs->CallCount();
    Trigger(QStringLiteral("ActionSmartPaste"));
    EXPECT_EQ(1, OpenCount());
    ASSERT_EQ(shown + 1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Dieser Inhalt der Zwischenablage wurde bereits als Buchung "
                             "übernommen."),
              fDialogs->Calls().last().Text);
    // The options keep a fingerprint, never the text with its names and IBANs.
    const QStringList kept = TGlobalOptions::GetInstance()->SmartPastedContents();
    // One kept entry for the one content; it must hold neither the payee's name nor part of the
    // IBAN.
    ASSERT_EQ(1, kept.size());
    EXPECT_FALSE(kept[0].contains(QStringLiteral("Krause")));
    EXPECT_FALSE(kept[0].contains(QStringLiteral("DE48")));
}

TEST_F(EditorMandatesTest, AskingToPasteAnIncompletePaymentSaysWhatIsMissing)
{
    // Amount and IBAN are there but no recipient, so no booking is made and one dialog names the
    // required fields.
    Editor().ClipboardText = [] {
        return QStringLiteral("Hallo,\nbitte 45,00 EUR an IBAN DE48100205002345678901.\nDanke");
    };
    Trigger(QStringLiteral("ActionSmartPaste"));
    EXPECT_EQ(0, OpenCount());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_TRUE(
        fDialogs->Calls().last().Text.contains(QStringLiteral("Empfänger, IBAN und Betrag")));
}

// A debit dated too early is moved by the account's automatic correction; the user is told which
// booking moved and to which day, and a debit dated in time is not mentioned.
struct TMovedDebitCase
{
    const char* Name;
    // Days from today of the typed execution date; negative is in the past.
    int DaysAhead;
    // The wording expected for the move; nullptr means the date is in time and no move may be
    // reported.
    const char* Reason;
};

class MovedDebit : public EditorMandatesTest, public ::testing::WithParamInterface<TMovedDebitCase>
{
};

// With automatic correction on, a date that is too early is moved to a later day. The message must
// name the typed date, the payee, the amount, the reason and the new date, each date in
// dd.MM.yyyy.
TEST_P(MovedDebit, IsSaidWithTheBookingAndTheNewDate)
{
    const TMovedDebitCase& row = GetParam();
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ExecutionDateAutoCorrection"), 1);
    TypeDebit(QStringLiteral("M-BERGER-9"));
    const QDate typed = Today().addDays(row.DaysAhead);
    Editor().ExecutionDateEdit().setDate(typed);
    Trigger(QStringLiteral("ACheckAndSave"));

    // The stored date is read from its first ten characters as an ISO date, to compare it with the
    // typed one.
    const QDate stored =
        QDate::fromString(Stored(NewestID(), QStringLiteral("Datum")).left(10), Qt::ISODate);
    const QString said = DialogTexts().join(u'|');
    if (!row.Reason)
    {
        EXPECT_EQ(typed, stored);
        EXPECT_FALSE(said.contains(QStringLiteral("verschoben"))) << said.toStdString();
        return;
    }
    ASSERT_GT(stored, typed);
    EXPECT_TRUE(said.contains(
        QStringLiteral(
            "Das Ausführungsdatum %1 der Lastschrift an \"Hans Berger\" über 30,00 € %2. "
            "Die Buchung wurde auf den %3 verschoben")
            .arg(typed.toString(QStringLiteral("dd.MM.yyyy")), QString::fromUtf8(row.Reason),
                 stored.toString(QStringLiteral("dd.MM.yyyy")))))
        << said.toStdString();
}

// Minus 3 days is past, plus 1 is not a day the bank can execute, and plus 12 is in time.
INSTANTIATE_TEST_SUITE_P(
    Dates, MovedDebit,
    ::testing::Values(TMovedDebitCase{"InThePast", -3, "liegt in der Vergangenheit"},
                      TMovedDebitCase{"Tomorrow", 1,
                                      "ist kein Tag, an dem die Bank sie ausführen kann"},
                      TMovedDebitCase{"InTime", 12, nullptr}),
    [](const ::testing::TestParamInfo<TMovedDebitCase>& pInfo) { return pInfo.param.Name; });
} // namespace
