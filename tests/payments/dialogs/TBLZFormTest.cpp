/*
 * Tests the bank code form. Its list joins the bank directory with codes added by hand in the
 * application database, and its search filters that list. A double click or the search dialog
 * picks a bank, and its online update fetches bank data from a local HTTP server. BLZForm builds
 * the form over a small test directory and an in-memory database, with a scripted dialog service
 * catching every message, while BLZFormUpdate works over the data shipped with the build. Each
 * fixture shuts TBankData down before and after, so one test's factory or updated data file never
 * reaches another.
 */
#include "payments/dialogs/TBLZForm.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "core/utils/ZipUtils.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDataFile.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/ui/WhenModalShows.h"
#include "tests/ui/net/TLocalHttpServer.h"
#include "ui/product/QuorProduct.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Directory of the bank test data, taken from the source tree path given at build time.
const QString cData = QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/");

// A database with table BLZ as the application database has it, and the hand-added codes.
class TBankCodeDatabase
{
public:
    // An in-memory SQLite database under its own connection name, so Qt's default connection is
    // left untouched.
    TBankCodeDatabase()
    {
        fDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fName);
        fDatabase.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(fDatabase.open());
        Exec("CREATE TABLE BLZ (BLZ VARCHAR(8) NOT NULL PRIMARY KEY, BTX VARCHAR(27), Manual "
             "INTEGER)");
        // Known to the directory: goes. Unknown: joins the list. Not manual: not listed.
        Exec("INSERT INTO BLZ VALUES ('37040044', 'Commerzbank alt', 1)");
        Exec("INSERT INTO BLZ VALUES ('12345678', 'Handbank Nord', 1)");
        Exec("INSERT INTO BLZ VALUES ('55555555', 'Nicht manuell', 0)");
    }
    ~TBankCodeDatabase()
    {
        // The handle is emptied before removeDatabase, since Qt warns when a connection is removed
        // while a QSqlDatabase object still uses it.
        fDatabase.close();
        fDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(fName);
    }
    void Exec(const char* pStatement)
    {
        QSqlQuery query(fDatabase);
        // A failing statement prints the SQL error text.
        EXPECT_TRUE(query.exec(QLatin1String(pStatement)))
            << query.lastError().text().toStdString();
    }
    QStringList Codes()
    {
        // Sorted, so tests can compare the table's remaining codes with a fixed list.
        QSqlQuery query(QStringLiteral("SELECT BLZ FROM BLZ ORDER BY BLZ"), fDatabase);
        QStringList codes;
        while (query.next())
            codes << query.value(0).toString();
        return codes;
    }
    const QSqlDatabase& Database() const { return fDatabase; }

private:
    QString fName = QStringLiteral("blzform");
    QSqlDatabase fDatabase;
};

// The form over the small directory of the test data.
class BLZForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any bank data left from an earlier test is dropped, so the factory set below is the one
        // used.
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(cData + "directory.tsv");
        // The factory shares the one loaded directory, so every creation of bank info sees the
        // same small data set.
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
        fForm = std::make_unique<TBLZForm>(fDatabase.Database());
        fForm->show();
    }
    void TearDown() override
    {
        // The form goes first, while the dialog service and bank data it may still use are in
        // place.
        fForm.reset();
        TDialog::SetService(nullptr);
        TBankData::SetBankInfoFactory({});
        TBankData::Shutdown();
    }

    QStringList VisibleCodes() const
    {
        QStringList codes;
        // Codes are read from column 0 of the grid's model, so they follow any filter the form has
        // applied.
        const QAbstractItemModel* model = fForm->dbg_blz->model();
        for (int row = 0; row < model->rowCount(); ++row)
            codes << model->index(row, 0).data().toString();
        return codes;
    }

    void TypeAndPressEnter(const QString& pText)
    {
        fForm->edt_blzsuch->setText(pText);
        // Return is sent straight to the search field, so the search runs by key without the
        // search button.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(fForm->edt_blzsuch, &press);
    }

    TBankCodeDatabase fDatabase;
    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::unique_ptr<TBLZForm> fForm;
};

TEST_F(BLZForm, HandAddedCodesJoinTheListUnlessTheDirectoryKnowsThem)
{
    // The 9 rows are the directory's banks plus the one hand-added code it does not know. 37040044
    // is listed only through the directory's own entry.
    EXPECT_EQ(VisibleCodes().size(), 9);
    EXPECT_TRUE(VisibleCodes().contains("12345678"));
    EXPECT_FALSE(VisibleCodes().contains("55555555"));
    // The hand-added code that the directory knows has been deleted from the table. The unknown
    // code and the non-manual one remain.
    EXPECT_EQ(fDatabase.Codes(), (QStringList{"12345678", "55555555"}));
    EXPECT_EQ(fForm->windowTitle(), "Bankleitzahlen");
}

struct TFilterCase
{
    const char* Name;
    const char* Text;
    QStringList Codes;
};

class BLZFormFilter : public BLZForm, public ::testing::WithParamInterface<TFilterCase>
{
};

TEST_P(BLZFormFilter, FindsByCodeNameOrBIC)
{
    TypeAndPressEnter(QString::fromUtf8(GetParam().Text));
    EXPECT_EQ(VisibleCodes(), GetParam().Codes);
    // A search shows no message, whether it finds something or nothing.
    EXPECT_EQ(fDialogs->CallCount(), 0);

    fForm->btn_blzreset->click();
    // Reset brings back all 9 rows and empties the search field.
    EXPECT_EQ(VisibleCodes().size(), 9);
    EXPECT_EQ(fForm->edt_blzsuch->text(), QString());
}

// No listed code is 00000000, so those eight digits find nothing. Names match regardless of case,
// and a BIC matches on a part typed in lower case.
INSTANTIATE_TEST_SUITE_P(
    Filters, BLZFormFilter,
    ::testing::Values(TFilterCase{"PartOfACode", "100", {"10010010", "10020500", "10020510"}},
                      TFilterCase{"WholeCode", "10020500", {"10020500"}},
                      TFilterCase{"EightDigitsThatAreOnlyPartOfCodes", "00000000", {}},
                      TFilterCase{"NameInAnyCase", "bundesBANK", {"60000000", "70000000"}},
                      TFilterCase{"PartOfABIC", "bfswde", {"10020500", "10020510"}},
                      TFilterCase{"HandAddedName", "Handbank", {"12345678"}},
                      TFilterCase{"Umlaut", "Köln", {"37050198"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(BLZForm, EmptySearchAsksForAText)
{
    // Blanks alone count as an empty search.
    fForm->edt_blzsuch->setText("  ");
    fForm->btn_blzsuch->click();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().first().Text, "Bitte geben Sie eine Bank/BLZ ein!");
    // An empty search leaves the list unfiltered.
    EXPECT_EQ(VisibleCodes().size(), 9);
}

TEST_F(BLZForm, DoubleClickChoosesTheBank)
{
    // Hidden first, so exec below shows it as a modal dialog that WhenModalShows can act in.
    fForm->hide();
    // Showing the form again shows every bank; the search happens in the shown dialog.
    WhenModalShows([this](QWidget*) {
        TypeAndPressEnter("bfswde");
        // Of the two bfswde matches, in the order PartOfABIC lists them, row 1 holds 10020510.
        const QModelIndex second = fForm->dbg_blz->model()->index(1, 2);
        fForm->dbg_blz->setCurrentIndex(second);
        // The double click alone accepts the dialog, so exec returns Accepted.
        emit fForm->dbg_blz->doubleClicked(second);
    });
    ASSERT_EQ(fForm->exec(), QDialog::Accepted);
    EXPECT_EQ(fForm->SelectedBLZ(), "10020510");
    EXPECT_EQ(fForm->SelectedBIC(), "BFSWDE33BER");
}

TEST_F(BLZForm, SearchDialogAnswersTheCodeOrBICOrNothing)
{
    const auto choose = [](bool pAccept) {
        WhenModalShows([pAccept](QWidget* pWindow) {
            // The modal window is the form itself.
            auto* form = static_cast<TBLZForm*>(pWindow);
            form->edt_blzsuch->setText(QStringLiteral("37040044"));
            form->btn_blzsuch->click();
            pAccept ? form->accept() : form->reject();
        });
    };
    choose(true);
    // With true the search dialog returns the BIC of the chosen bank, with false its code, and an
    // empty string after a reject.
    EXPECT_EQ(TBLZForm::SearchForBankDialog(true), "COBADEFFXXX");
    choose(true);
    EXPECT_EQ(TBLZForm::SearchForBankDialog(false), "37040044");
    choose(false);
    EXPECT_EQ(TBLZForm::SearchForBankDialog(false), QString());
    // FreeInstance releases the form kept for the static search dialog before TearDown shuts the
    // bank data down.
    TBLZForm::FreeInstance();
}

// The online update of the form against a local update service, over the build's bank data.
class BLZFormUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBankData::Shutdown();
        // Removing an earlier update's data file and reloading makes CoBlzInfo start from the
        // build's data.
        QFile::remove(TBankDirectory::UpdatedDataFile());
        CoBlzInfo::Reload();
        // Update requests go to the local server.
        SetMakerWebSite(fServer.BaseUrl());
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        fForm.reset();
        TDialog::SetService(nullptr);
        SetMakerWebSite(QString());
        QFile::remove(TBankDirectory::UpdatedDataFile());
        CoBlzInfo::Reload();
        TBankData::Shutdown();
    }

    // An update archive of the build's data dated pDaysLater after it, with one bank more.
    QByteArray UpdateArchive(int pDaysLater)
    {
        const auto installed = TBankDirectory::LoadFromFile(TBankDirectory::FindDataFile());
        QList<TBankDataSource> sources = installed->Sources();
        // The data version's major, minor and revision serve as year, month and day. Adding
        // pDaysLater makes the archive newer than the installed data, and a major of 0 gives an
        // invalid date instead.
        sources.first().Date = TBankDirectory::DataVersion(sources).Major() > 0
                                   ? QDate(TBankDirectory::DataVersion(sources).Major(),
                                           TBankDirectory::DataVersion(sources).Minor(),
                                           TBankDirectory::DataVersion(sources).Revision())
                                         .addDays(pDaysLater)
                                   : QDate();
        QList<TBankRecord> banks = installed->Banks();
        TBankRecord added;
        // A code the installed data lacks, so seeing it in the list proves the update was taken
        // over.
        added.BLZ = QStringLiteral("99999999");
        added.Name = QStringLiteral("Testbank Neu");
        banks.append(added);
        const QString entry = fDir.filePath(QStringLiteral("bankdata.tsv"));
        TBankDataFile::Write(entry, sources, banks);
        const QString zip = fDir.filePath(QStringLiteral("update.zip"));
        // The TSV is zipped into the temporary directory and returned as raw bytes for the server
        // to send.
        EXPECT_TRUE(ZipFile(entry, zip, QString()));
        QFile file(zip);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void Serve(const TLocalHttpServer::TRoute& pRoute)
    {
        // The path and query the form requests for its update.
        fServer.SetRoute(QStringLiteral("/remitra/blzupdate.php?format=2"), pRoute);
    }

    bool Listed(const QString& pCode) const
    {
        // Looks at the form's own bank list rather than the grid.
        for (const TBankCodeList::TRow& row : fForm->BankList().Rows())
            if (row.BLZ == pCode)
                return true;
        return false;
    }

    TLocalHttpServer fServer;
    QTemporaryDir fDir;
    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::unique_ptr<TBLZForm> fForm;
};

TEST_F(BLZFormUpdate, NewerDownloadIsListedAtOnce)
{
    // Thirty days newer than the installed data, served as a zip.
    auto route = TLocalHttpServer::Answer(200, UpdateArchive(30));
    route.ContentType = "application/zip";
    Serve(route);
    fForm = std::make_unique<TBLZForm>(QSqlDatabase());
    EXPECT_FALSE(Listed("99999999"));

    fForm->btn_blzupdate->click();
    // The new bank is listed right after the click, without building the form again.
    EXPECT_TRUE(Listed("99999999"));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.startsWith(
        QString::fromUtf8("Es wurden neue Bankinformationen übernommen.")));

    // The same archive once more is nothing new.
    fForm->btn_blzupdate->click();
    EXPECT_EQ(fDialogs->Calls().last().Text,
              "Die Bank-Informationen sind bereits auf dem neusten Stand.");
}

TEST_F(BLZFormUpdate, FailedOrCutDownloadKeepsTheData)
{
    fForm = std::make_unique<TBLZForm>(QSqlDatabase());
    const qsizetype banks = fForm->BankList().Rows().size();
    auto cut = TLocalHttpServer::Answer(200, UpdateArchive(30));
    // The server stops halfway through the body, so the archive arrives cut off.
    cut.CutHalfway = true;
    // The 404 and the cut archive go through the same checks in turn.
    for (const TLocalHttpServer::TRoute& route :
         {TLocalHttpServer::Answer(404, "<html>Not Found</html>"), cut})
    {
        Serve(route);
        fForm->btn_blzupdate->click();
        EXPECT_TRUE(fDialogs->Calls().last().Text.startsWith(
            "Die Bank-Informationsdatei konnte nicht heruntergeladen werden."));
        // A failed download leaves no updated data file, and the list keeps its row count.
        EXPECT_FALSE(QFile::exists(TBankDirectory::UpdatedDataFile()));
        EXPECT_EQ(fForm->BankList().Rows().size(), banks);
    }
}

using Screenshots = TScreenshotTest<>;

TEST_F(Screenshots, BLZForm)
{
    // The same setup as the BLZForm fixture, repeated because the screenshot fixture does not
    // share it.
    TBankData::Shutdown();
    const auto directory = TBankDirectory::LoadFromFile(cData + "directory.tsv");
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    TBankCodeDatabase database;
    TBLZForm form(database.Database());
    form.show();
    // The text is only typed, without Enter, so the picture shows the search text over the full
    // list.
    form.edt_blzsuch->setText(QStringLiteral("Bank"));
    Save(&form, QStringLiteral("BLZForm"));
    // The factory is reset and the data shut down here, since this fixture's teardown does not do
    // it.
    TBankData::SetBankInfoFactory({});
    TBankData::Shutdown();
}
} // namespace
