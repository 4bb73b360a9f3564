#pragma once

#include "core/rtl/FormatSettings.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/importwizard/TImportWizardUI.h"
#include "payments/records/TFileType.h"
#include "tests/files/import/TransactionImportTestSupport.h"

#include <functional>
#include <optional>

class QComboBox;
class TWizardPage;

// The wizard in the world of an import (two own accounts, "Verein" with CORE debits and "Ohne
// Lastschriften", a fresh database) with a dialog service that answers from a script, the German
// decimal comma and files opened by nobody.
class TImportWizardTest : public TTransactionImportTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A wizard on new settings of the kind, into the current account, on its first page.
    std::unique_ptr<TImportWizardUI> Open(TFileType pFileType);
    std::unique_ptr<TImportWizardUI> Open(const std::shared_ptr<IImportSettings>& pSettings);
    // Picks the kind on "Dateityp", goes on to the file page, selects the files and leaves it.
    static void ChooseFiles(TImportWizardUI& pWizard, TFileType pFileType,
                            const QStringList& pPaths);
    // Presses Next (it must be enabled) and returns the caption of the page reached.
    static QString Next(TImportWizardUI& pWizard);
    static QString Caption(const TImportWizardUI& pWizard);
    static bool NextEnabled(const TImportWizardUI& pWizard);
    // Presses Next until "Import starten"; pOnPage may answer a page before it is left. Returns
    // the captions of the pages passed on the way, the last one included.
    static QStringList WalkToImport(TImportWizardUI& pWizard,
                                    const std::function<void(const QString&)>& pOnPage = {});
    // The same up to the page of that caption.
    static QStringList WalkTo(TImportWizardUI& pWizard, const QString& pCaption,
                              const std::function<void(const QString&)>& pOnPage = {});
    // Runs the import on the last page; true when it ended with "&Fertig stellen" on Next.
    static bool RunImport(TImportWizardUI& pWizard);
    static TWizardPage* PageByCaption(const TImportWizardUI& pWizard, const QString& pCaption);

    // A copy of the file pName of tests/data/importwizard in the test's HOME.
    static QString Fixture(const QString& pName);
    static QString TestData(const QString& pRelativePath);
    // A workbook with the given sheets, each holding the well-known titles and one transfer.
    static QString Workbook(const QString& pName, const QStringList& pSheets);
    // A DTAUS debit file of the ordering account with one debit from Verein's IBAN account.
    static QString DTADebitFile(const QString& pName, int pBankCode, qint64 pAccountNumber,
                                const QString& pHolder);

    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::optional<TFormatSettingsGuard> fFormats;
};
