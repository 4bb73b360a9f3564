#pragma once

// The error-handling page, the do-not-show-again bar of the hideable pages and the last page,
// which shows the summary, runs the import with its progress and saves the settings as XML.

#include "files/import/TImportStarter.h"

#include <QWidget>

#include <memory>

class IImportSettings;
class QCheckBox;
class QLabel;
class QRadioButton;
class TProgressPanel;

class TIgnoreIncompleteLinesFrame : public QWidget
{
    Q_OBJECT

public:
    TIgnoreIncompleteLinesFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void WriteSettings();

    QRadioButton* ImportAllBookings_RadioButton;
    QRadioButton* ImportOnlyValidBookings_RadioButton;
    QCheckBox* TreatAmountErrorAsFatalError_CheckBox;

private:
    void ValueChanged();

    std::shared_ptr<IImportSettings> fImportSettings;
};

class TDoNotShowPageAgainFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TDoNotShowPageAgainFrame(QWidget* pOwner);

    QCheckBox* DoNotShowPageAgain_CheckBox;
};

class TProgressFrame : public QWidget
{
    Q_OBJECT

public:
    TProgressFrame(QWidget* pOwner, TAddErrorsEvent pOnAddErrors,
                   std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    // Runs the import; false when it failed (the error text shows) or was cancelled. A cancelled
    // run leaves the database as it was before.
    bool StartImport();
    // Ctrl+S: saves the settings as an XML file, asking for its name.
    void CopyImportSettingsToFile_ActionExecute();
    // The file name the save dialog proposes.
    QString ProposedSettingsFileName() const;

    bool SEPADebits() const { return fSEPADebits; }
    void SetSEPADebits(bool pValue) { fSEPADebits = pValue; }
    bool IsCancelled() const { return fIsCancelled; }
    void SetIsCancelled(bool pValue) { fIsCancelled = pValue; }
    bool DTAorSEPAFilesContainDebits() const { return fDTAorSEPAFilesContainDebits; }
    void SetDTAorSEPAFilesContainDebits(bool pValue) { fDTAorSEPAFilesContainDebits = pValue; }
    bool PurposeAsEndToEndIDVisible() const { return fPurposeAsEndToEndIDVisible; }
    void SetPurposeAsEndToEndIDVisible(bool pValue) { fPurposeAsEndToEndIDVisible = pValue; }
    bool ErrorShown() const;

    // Asks for the file to save the settings to; tests replace it. Empty: cancelled.
    std::function<QString(const QString& pProposedName)> AskSettingsFileName;

    QLabel* SummarySettingsDescriptions_Label;
    QLabel* SummarySettingsValues_Label;
    QLabel* Error_Label;
    TProgressPanel* Import_ProgressPanel;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    TAddErrorsEvent fOnAddErrors;
    bool fSEPADebits = false;
    bool fIsCancelled = false;
    bool fDTAorSEPAFilesContainDebits = false;
    bool fPurposeAsEndToEndIDVisible = false;
};
