// Renders the main window with the booking editor, once on a transfer and once on a debit, each
// after "Kontrollieren und speichern" marked a faulty field, and the templates window, to PNG
// files for a look by eye; scripts/screenshots runs it under a virtual display. Skipped unless
// REMITRA_SCREENSHOT_DIR names the folder.
#include "app/cards/TMainFormCards.h"
#include "app/editor/TBookingEditor.h"
#include "app/editor/TVorlagenForm.h"
#include "app/mainform/TMainForm.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/input/TCapsLockState.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QMessageBox>

#include "ui/controls/TQuorDBFilterEdit.h"


namespace
{
class EditorScreenshots : public TScreenshotTest<TEditorTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        if (IsSkipped())
            return;
        TGlobalOptions::GetInstance()->SetAnzVwz(4);
        for (const char* name : {"Bäckerei Sonnenschein", "Stadtwerke Musterstadt",
                                 "Büroservice Köhler", "Gärtnerei Blümchen"})
            InsertBooking(TBooking(QString::fromUtf8(name), 4590));
    }

    void TearDown() override
    {
        TCapsLockState::SetKeyboardStateQuery({});
        TScreenshotTest::TearDown();
    }

    void Save(QWidget& pWindow, const QString& pName)
    {
        pWindow.resize(1280, 760);
        SaveScreenshot(pWindow, fFolder, pName);
    }
    // A new debit of the club's member under the mandate pReference, typed in, not saved.
    TBookingEditor& TypeDebit(const QString& pReference)
    {
        TBookingEditor& editor = Editor();
        Trigger(QStringLiteral("ANewBooking"));
        editor.TypeBox().setCurrentIndex(1);
        emit editor.TypeBox().activated(1);
        TypeBooking(QStringLiteral("Turnverein Jahn e.V."),
                    QStringLiteral("DE48100205002345678901"), QStringLiteral("BFSWDE33BER"),
                    QStringLiteral("25,00"), QStringLiteral("Mitgliedsbeitrag 2030"));
        editor.MandateReferenceEdit().setFocus();
        Type(pReference);
        return editor;
    }
};

TEST_F(EditorScreenshots, EditorTransferWithFaultyIBAN)
{
    TBookingEditor& editor = Editor();
    Trigger(QStringLiteral("ANewBooking"));
    TypeBooking(QStringLiteral("Malerbetrieb Krause GmbH"),
                QStringLiteral("DE48100205002345678902"), QStringLiteral("BFSWDE33BER"),
                QStringLiteral("1250,00"), QStringLiteral("Rechnung 2030-117"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_TRUE(editor.MarkedFields().contains(QStringLiteral("edt_empkto")));
    Save(Window(), QStringLiteral("editor-transfer"));
}

TEST_F(EditorScreenshots, EditorDebitWithFaultyDate)
{
    TBookingEditor& editor = TypeDebit(QStringLiteral("TVJ-2030-0017"));
    fDialogs->Answer(mrNo); // no correction of the execution date
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_TRUE(editor.MarkedFields().contains(QStringLiteral("dtp_termin")))
        << editor.MarkedFields().join(u',').toStdString();
    Save(Window(), QStringLiteral("editor-debit"));
}

// The message after the account's automatic correction moved a debit dated in the past.
TEST_F(EditorScreenshots, MovedDebitMessage)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ExecutionDateAutoCorrection"), 1);
    TBookingEditor& editor = TypeDebit(QStringLiteral("TVJ-2030-0018"));
    editor.ExecutionDateEdit().setDate(Today().addDays(-3));
    TWidgetDialogService::InstallPlatformTranslation();
    TDialog::SetService(std::make_shared<TWidgetDialogService>([](const QString&) {}));
    bool saved = false;
    WhenModalShows([this, &saved](QWidget* pWindow) {
        SaveScreenshot(*pWindow, fFolder, QStringLiteral("editor-debit-moved"));
        saved = true;
        if (auto* box = qobject_cast<QMessageBox*>(pWindow))
            box->done(QMessageBox::Ok);
    });
    Trigger(QStringLiteral("ACheckAndSave"));
    TDialog::SetService(fDialogs);
    EXPECT_TRUE(saved);
}

TEST_F(EditorScreenshots, TemplatesWindow)
{
    TQuorSqlQuery::Execute(
        Connection(),
        QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                       "EmpfaengerBLZ, Betrag, Vwz1, Offen, Vorlage, Ausfuehrungsart) VALUES "
                       "('Hauptkonto', 'Stadtwerke Musterstadt', 'DE48100205002345678901', "
                       "'BFSWDE33BER', 890000, 'Abschlag Strom', 0, 1, 'Vorlage')"));
    Editor();
    TVorlagenForm form(*fDatamod, &Window());
    form.show();
    Save(form, QStringLiteral("templates-window"));
}

// The Caps Lock notice at the amount, as the screen shows it: the balloon is a window of its own.
TEST_F(EditorScreenshots, AmountCapsLockNotice)
{
    Trigger(QStringLiteral("ANewBooking"));
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(true); });
    QWidget& amount = Editor().AmountEdit();
    amount.setFocus();
    QTest::keyClick(&amount, Qt::Key_5);
    TBalloonHint* balloon = Window().Cards().BalloonHint();
    ASSERT_TRUE(balloon && balloon->isVisible());
    SaveScreenArea(Window(), *balloon, fFolder, QStringLiteral("editor-amount-capslock"));
}
} // namespace
