// The main window's road into the settings dialog and what it does after the dialog closed.
#include "app/mainform/TMainForm.h"

#include "app/settings/TSettingsUI.h"
#include "app/wizard/TAccountWizardUI.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/app/mainform/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
class MainFormSettingsTest : public TAppDatabaseTest
{
protected:
    void TearDown() override
    {
        TMainForm::OnRestartProgram = nullptr;
        fWindow.reset();
        TAppDatabaseTest::TearDown();
    }

    TMainForm& Window()
    {
        if (!fWindow)
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        return *fWindow;
    }

    // pAct runs on the settings dialog once it is shown modally.
    static void OnDialog(std::function<void(TSettingsUI&)> pAct)
    {
        QTimer::singleShot(0, [pAct] {
            if (auto* dialog = qobject_cast<TSettingsUI*>(QApplication::activeModalWidget()))
                pAct(*dialog);
        });
    }

    std::unique_ptr<TMainForm> fWindow;
};

TEST_F(MainFormSettingsTest, TheAccountChosenInTheDialogBecomesCurrent)
{
    Window().show();
    bool shown = false;
    OnDialog([&shown](TSettingsUI& pDialog) {
        shown = true;
        auto* box = pDialog.findChild<QComboBox*>(QStringLiteral("AccountSelect_ComboBox"));
        box->setCurrentIndex(box->findText(QStringLiteral("Vereinskonto")));
        emit box->activated(box->currentIndex());
        pDialog.reject();
    });
    Window().FindAction(QStringLiteral("ASettings"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), QStringLiteral("Vereinskonto"));
    EXPECT_EQ(Window().AccountBox().currentText(), QStringLiteral("Vereinskonto"));
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(MainFormSettingsTest, AChangeThatNeedsARestartRestartsTheProgram)
{
    int restarts = 0;
    TMainForm::OnRestartProgram = [&restarts] { ++restarts; };
    // A debit account needs the creditor's address to pass the check of OK.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Address"),
                    QStringLiteral("Hauptstraße 1, 12345 Musterstadt"));
    Window().show();
    OnDialog([](TSettingsUI& pDialog) {
        for (QCheckBox* box : pDialog.findChildren<QCheckBox*>())
            if (box->text().startsWith(QStringLiteral("EC-Chipkarten")))
                box->click();
        pDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Window().FindAction(QStringLiteral("ASettings"))->trigger();
    // Card detection would keep the card reader of later tests busy.
    TGlobalOptions::GetInstance()->SetAutoGiroCardDetectionEnabled(false);
    TGlobalOptions::GetInstance()->WriteOptions();
    EXPECT_EQ(restarts, 1);
    ASSERT_GE(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().last().Text.contains(
        QStringLiteral("erfordert, dass Remitra jetzt neu gestartet wird")));
}
// Once the account wizard is up, a user sets up the account "Sparkonto" in it; or leaves it.
void AnswerTheWizard(bool pFinish)
{
    QTimer::singleShot(0, [pFinish] {
        auto* wizard = qobject_cast<TAccountWizardUI*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        if (!pFinish)
        {
            wizard->reject();
            return;
        }
        const auto type = [wizard](const char* pName, const QString& pText) {
            auto* edit = wizard->findChild<QLineEdit*>(QString::fromLatin1(pName));
            edit->setText(pText);
            emit edit->editingFinished();
        };
        type("EdOwnerName", QStringLiteral("Erika Mustermann"));
        type("EdAccountName", QStringLiteral("Sparkonto"));
        wizard->next();
        type("EdAccountNo", QStringLiteral("DE89370400440532013000"));
        wizard->next();
        wizard->next();
        wizard->button(QWizard::FinishButton)->click();
    });
}

TEST_F(MainFormSettingsTest, AnAccountMadeInTheWizardBecomesCurrent)
{
    Window().show();
    AnswerTheWizard(true);
    Window().FindAction(QStringLiteral("ActionAccountWizard"))->trigger();
    EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), QStringLiteral("Sparkonto"));
    EXPECT_EQ(Window().AccountBox().currentText(), QStringLiteral("Sparkonto"));
}

// A new database starts on a sample account; the window asks for a real one as soon as it is up,
// and the sample account goes only when a real one was made.
TEST_F(MainFormSettingsTest, TheFirstTimeWizardReplacesTheSampleAccount)
{
    for (const bool finish : {false, true})
    {
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("BLZ"),
                        QStringLiteral("99999999"));
        TCurrentAccount::DestroyInstance();
        fWindow.reset();
        Window().show();
        AnswerTheWizard(finish);
        // The window opens the wizard from its event loop, once it is shown.
        QCoreApplication::processEvents();
        const QString expected =
            finish ? QStringLiteral("Sparkonto") : QStringLiteral("Hauptkonto");
        EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), expected) << finish;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE BLZ = '99999999'")),
                  finish ? 0 : 1);
    }
}
} // namespace
