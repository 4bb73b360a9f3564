/*
 * Checks the error list window: account or mandate records with fault sets, and loose entries with
 * their own column texts, are added to a form, and Update rebuilds the tree view from them. The
 * tests read back the rows, the heading, the clipboard after the copy button and the dialog
 * result. A static provider on the frame picks whether account faults show as account-number or
 * IBAN faults, and TearDown resets it after each test. A parameterised suite checks the text
 * ErrorText gives for single fault kinds.
 */
#include "files/ui/TErrorListForm.h"

#include "core/errors/SysUtilsExceptions.h"
#include "files/ui/ErrorTexts.h"
#include "files/ui/TErrorListFrame.h"
#include "payments/records/TAccountData.h"
#include "payments/records/TMandateData.h"
#include "ui/lists/TListViewEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
// Assigns the inherited record fields directly, so a test can build an account with any IBAN, BIC,
// name and fault set; the purpose and bad-kind tests pass empty strings.
class TFilledAccount : public TAccountData
{
public:
    TFilledAccount(const QString& pIBAN, const QString& pBIC, const QString& pName, TErrors pErrors)
    {
        fIBAN = pIBAN;
        fBIC = pBIC;
        fName = pName;
        fErrors = pErrors;
    }
};

// A mandate with one fault and fixed values; the mandate test expects the debtor IBAN in column 1,
// the creditor ID in column 2 and the reference in column 3.
class TFilledMandate : public TMandateData
{
public:
    TFilledMandate()
    {
        fReference = QStringLiteral("MREF-0815");
        fCreditorID = QStringLiteral("DE98ZZZ09999999999");
        fDebitorIBAN = QStringLiteral("DE02120300000000202051");
        fErrors = TErrors{deMandateExpired};
    }
};

class ErrorListTest : public ::testing::Test
{
protected:
    // An empty provider undoes any lambda a test has set, so the national-or-IBAN choice of one
    // test does not leak into the next.
    void TearDown() override { TErrorListFrame::SetConvertToIBANProvider({}); }

    // Returns column 0, the fault text, of each top-level row in view order; the view is filled by
    // Update, so callers run Update first.
    static QStringList Texts(const TErrorListForm& pForm)
    {
        const TListViewEx* list = pForm.ErrorListFrame()->ErrorListView();
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts.append(list->topLevelItem(row)->text(0));
        return texts;
    }
};

// The expected text shows the copy order: the header, then the loose entry although it was added
// second, then the record's two faults with its IBAN, BIC and name repeated on each row. Fields
// are tab-separated, and every line ends with CR LF, the last one too.
TEST_F(ErrorListTest, CopiedTextIsTheListWithHeaderTabsAndLineBreaks)
{
    TErrorListForm form;
    form.AddErrors(std::make_shared<TFilledAccount>(
        QStringLiteral("DE02120300000000202051"), QStringLiteral("BYLADEM1001"),
        QStringLiteral("Müller & Söhne"), TErrors{deIBAN, deName}));
    form.AddError(QStringLiteral("Der Betrag ist ungültig."), QStringLiteral("-"),
                  QStringLiteral("-"), QStringLiteral("-"));
    // Update runs before the click so that the view the copy reads holds both additions.
    form.Update();
    form.ErrorListFrame()->CopyToClipboardButton()->click();

    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Fehler\tIBAN / Kto.-Nr.\tBIC / BLZ\tName\r\n"
                             "Der Betrag ist ungültig.\t-\t-\t-\r\n"
                             "Die IBAN ist ungültig.\tDE02120300000000202051\tBYLADEM1001\t"
                             "Müller & Söhne\r\n"
                             "Es wurde kein oder ein ungültiger Name angegeben.\t"
                             "DE02120300000000202051\tBYLADEM1001\tMüller & Söhne\r\n"));
}

// One record carrying both the IBAN and the account-number fault gives exactly one row, and the
// provider decides which: false yields the account-number text, true the IBAN text. Each provider
// gets its own fresh form.
TEST_F(ErrorListTest, AccountNumberFaultsOrIBANFaultsFollowTheCurrentAccount)
{
    const auto record = std::make_shared<TFilledAccount>(
        QStringLiteral("DE0212"), QString(), QStringLiteral("Meier"), TErrors{deIBAN, deKTO});
    TErrorListFrame::SetConvertToIBANProvider([] { return false; });
    TErrorListForm national;
    national.AddErrors(record);
    national.Update();
    EXPECT_EQ(Texts(national), QStringList({"Die Kto.-Nr. ist ungültig."}));

    TErrorListFrame::SetConvertToIBANProvider([] { return true; });
    TErrorListForm sepa;
    sepa.AddErrors(record);
    sepa.Update();
    EXPECT_EQ(Texts(sepa), QStringList({"Die IBAN ist ungültig."}));
}

// Both purpose-altered faults are set but only one row results; with the provider left unset, the
// SEPA text is the one shown.
TEST_F(ErrorListTest, OfTwoAlteredPurposesOnlyTheOneOfTheAccountsKindIsShown)
{
    const auto record = std::make_shared<TFilledAccount>(
        QString(), QString(), QString(), TErrors{dePurposeDTAAltered, dePurposeSEPAAltered});
    TErrorListForm form;
    form.AddErrors(record);
    form.Update();
    EXPECT_EQ(Texts(form), QStringList({"Der SEPA-Verwendungszweck wurde/wird verändert um den "
                                        "Vorgaben zu entsprechen."}));
}

// A mandate fills the columns differently from an account: debtor IBAN, then creditor ID, then
// reference. The row's user-role data reads -1 here.
TEST_F(ErrorListTest, AMandateShowsDebtorIBANReferenceAndCreditorId)
{
    TErrorListForm form;
    form.AddErrors(std::make_shared<TFilledMandate>());
    form.Update();
    const QTreeWidgetItem* row = form.ErrorListFrame()->ErrorListView()->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QStringLiteral("Das Mandat ist bereits ausgelaufen."));
    EXPECT_EQ(row->text(1), QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(row->text(2), QStringLiteral("DE98ZZZ09999999999"));
    EXPECT_EQ(row->text(3), QStringLiteral("MREF-0815"));
    EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), -1);
}

// Entries accumulate across Update calls. After the second AddError the heading switches to the
// plural form and includes the count 2.
TEST_F(ErrorListTest, HeadingIsSingularForOneEntryAndCountsTwo)
{
    TErrorListForm form;
    form.AddError(QStringLiteral("Eins"), {}, {}, {});
    form.Update();
    EXPECT_EQ(form.ErrorListFrame()->LaImportErrors()->text(),
              QStringLiteral("Der folgende Fehler bzw. die folgende Warnung trat bei dem Vorgang "
                             "auf:"));
    form.AddError(QStringLiteral("Zwei"), {}, {}, {});
    form.Update();
    EXPECT_EQ(form.ErrorListFrame()->LaImportErrors()->text(),
              QStringLiteral("Die folgenden 2 Fehler und Warnungen traten bei dem Vorgang auf:"));
}

// With nothing added, ShowModalIfNeededAndClear returns 3 and never makes the window visible.
TEST_F(ErrorListTest, AnEmptyListIsNotShownAndAnswersAbort)
{
    TErrorListForm form;
    EXPECT_EQ(form.ShowModalIfNeededAndClear(), 3);
    EXPECT_FALSE(form.isVisible());
}

// Clicking OK empties the entry list at once, yet the view keeps its one row until the next Update
// rebuilds it; the dialog result is then 8.
TEST_F(ErrorListTest, TheCloseButtonForgetsTheEntriesButLeavesTheListUntilUpdate)
{
    TErrorListForm form;
    form.SetFileName(QStringLiteral("import.csv"));
    form.AddError(QStringLiteral("Eins"), {}, {}, {});
    form.Update();
    form.ErrorListFrame()->ButtonOK()->click();
    EXPECT_EQ(form.Count(), 0);
    EXPECT_EQ(form.ErrorListFrame()->ErrorListView()->topLevelItemCount(), 1);
    EXPECT_EQ(form.result(), 8);
}

// dePaymentInformationID has no error text, and the exception comes from AddErrors itself rather
// than later from Update.
TEST_F(ErrorListTest, AFaultKindWithoutTextRaisesWhileAdding)
{
    TErrorListForm form;
    const auto record = std::make_shared<TFilledAccount>(QString(), QString(), QString(),
                                                         TErrors{dePaymentInformationID});
    EXPECT_THROW(form.AddErrors(record), EInvalidCast);
}

// Skipped where printers exist, since the disabled state is expected only when none is installed.
TEST_F(ErrorListTest, WithoutAPrinterThePrintButtonStaysDisabled)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    TErrorListForm form;
    form.AddError(QStringLiteral("Eins"), {}, {}, {});
    form.Update();
    EXPECT_FALSE(form.ErrorListFrame()->ButtonPrint()->isEnabled());
}

// Name becomes the suffix of the generated test name, Error is the fault kind and Text is the
// exact expected sentence.
struct TTextCase
{
    const char* Name;
    TError Error;
    QString Text;
};

class ErrorTextTest : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(ErrorTextTest, FillsTheWordIntoItsPattern)
{
    EXPECT_EQ(ErrorText(GetParam().Error), GetParam().Text);
}

// The name generator returns each case's Name, which gtest needs to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorTextTest,
    ::testing::Values(
        TTextCase{"BICOrBankCode", deBLZ, "Die BIC oder BLZ ist ungültig."},
        TTextCase{"Amount", deAmount, "Der Betrag ist ungültig."},
        TTextCase{"ExecutionDate", deExecutionDate, "Das Ausführungsdatum ist ungültig."},
        TTextCase{"EndToEndId", deEndToEndId,
                  "Die Ende-zu-Ende-Referenz wurde/wird verändert um den Vorgaben zu "
                  "entsprechen."},
        TTextCase{"AccountName", deAccountNameInvalid,
                  "Die Kontenbezeichnung ist ungültig. Möglicherweise existiert bereits ein "
                  "Konto mit identischem Namen (unabhängig von Groß- und Kleinschreibung)."}),
    [](const ::testing::TestParamInfo<TTextCase>& pInfo) { return pInfo.param.Name; });
} // namespace
