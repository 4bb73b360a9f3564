#pragma once

#include "core/rtl/FormatSettings.h"
#include "files/import/IImportStarter.h"
#include "files/import/TFileImporter.h"

#include <functional>
#include <memory>
#include <optional>

class IImportSettings;

// Hands the faults an importer collected on to the caller, once per source.
using TAddErrorsEvent = std::function<void(const TImportErrors& pErrors)>;

// Runs one import job described by import settings, for the wizard's last page and the command
// line: checks the chosen table, prepares the main window and the column mapping, refuses debits
// into an account without debits, runs one importer per source, saves the settings for the next
// time and gives the main window back. Whatever happens after the window was prepared, it is
// given back and the process-wide decimal separator is put back.
class TImportStarter : public IImportStarter
{
public:
    // Any event may be empty; the command line passes none.
    TImportStarter(const std::shared_ptr<IImportSettings>& pImportSettings,
                   TProgressPanelInitializeEvent pOnProgressPanelInitialize = {},
                   TProgressPanelStepEvent pOnProgressPanelStep = {},
                   TImportCancelEvent pOnImportCancel = {}, TAddErrorsEvent pOnAddErrors = {});
    ~TImportStarter() override;

    bool StartImport() override;
    QString ErrorMessage() const override { return fErrorMessage; }
    // Why the last failed run stopped, as the import error said it (file, line and reason);
    // empty after a run that did not fail on an import error. The window shows it below its
    // general message, where ErrorMessage is empty.
    QString FailureReason() const { return fFailureReason; }
    // Rows of the last import that were not stored: without payee, account and amount, or left
    // out for a serious fault because only valid bookings were wanted.
    int NotStoredRows() const { return fNotStoredRows; }
    bool GetDTAorSEPAFilesContainDebits() const override { return fDTAorSEPAFilesContainDebits; }
    void SetDTAorSEPAFilesContainDebits(bool pValue) override
    {
        fDTAorSEPAFilesContainDebits = pValue;
    }

    // The importer for the settings' kind of source and, for a file, the kind of FilePath.
    // Raises EImportPredictableException for a file of a kind no importer reads.
    static std::unique_ptr<TFileImporter>
    CreateImporter(const std::shared_ptr<IImportSettings>& pImportSettings);

    // The fault list handed to the errors event holds only bookings with faults, not every
    // booking stored: enough for a list that is only shown, and flat in memory for any size.
    void SetListFaultsOnly(bool pValue) { fListFaultsOnly = pValue; }

private:
    // Reports the rows of a source that were skipped or not stored, the rows of money coming in
    // that were left out, and what the source held that the bookings cannot carry.
    void ReportRows(const TFileImporter& pImporter, const QString& pSource);
    bool IsTableSource() const;
    bool ProbeTable();
    void BeginImport();
    void AssignColumns();
    bool DebitsRefused() const;
    bool ImportSources();
    void SaveSettings();
    void EndImport();
    void UseDecimalSeparator(QChar pSeparator);
    // Logs an import error of pWhere (a file or connection) and keeps it as the failure reason.
    void Fail(const QString& pWhere, const QString& pMessage);

    std::shared_ptr<IImportSettings> fImportSettings;
    TProgressPanelInitializeEvent fOnProgressPanelInitialize;
    TProgressPanelStepEvent fOnProgressPanelStep;
    TImportCancelEvent fOnImportCancel;
    TAddErrorsEvent fOnAddErrors;
    QString fErrorMessage;
    QString fFailureReason;
    int fNotStoredRows = 0;
    // What was said of the rows not stored and of what the bookings do not carry, source by
    // source; a window shows it once at the end.
    QStringList fNotStoredReport;
    int fUndatedRows = 0;
    bool fDTAorSEPAFilesContainDebits = false;
    bool fListFaultsOnly = false;
    // The process-wide settings before a table import changed the decimal separator.
    std::optional<TFormatSettings> fSavedFormatSettings;
};
