/*
 * Provides the last wizard pages: a choice whether faulty bookings are skipped, a checkbox row for
 * hiding a page in future, and the progress page. The progress page shows a settings summary, runs
 * the import and reports its outcome. The option frame writes into the shared IImportSettings on
 * user clicks. TProgressFrame's ReadSettingsAndUpdateFrame fills the summary and clears the cancel
 * flag that StartImport's callbacks read. StartImport wraps the run in one database transaction,
 * rolls back and refreshes the host on cancel, and replaces the summary with an error text on
 * failure. Ctrl+S saves the settings as XML.
 */
#include "files/importwizard/TProgressFrames.h"

#include "core/errors/Exceptions.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/import/IImportHost.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TTransactionGuard.h"
#include "ui/forms/FormUtils.h"
#include "ui/progress/TProgressPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

TIgnoreIncompleteLinesFrame::TIgnoreIncompleteLinesFrame(QWidget* pOwner,
                                                         std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    ImportAllBookings_RadioButton =
        new QRadioButton(QStringLiteral("Alle Buchungen importieren"), this);
    ImportOnlyValidBookings_RadioButton =
        new QRadioButton(QStringLiteral("Nur vollständige korrekte Buchungen importieren"), this);
    TreatAmountErrorAsFatalError_CheckBox = new QCheckBox(
        QStringLiteral("Fehlenden oder fehlerhaften Betrag als Fehler behandeln"), this);
    TreatAmountErrorAsFatalError_CheckBox->setToolTip(QStringLiteral(
        "Wenn diese Option aktiviert ist, werden Buchungen mit ungültigem Betrag nicht "
        "importiert."));
    auto* indented = new QHBoxLayout;
    indented->addSpacing(ScaleForDpi(this, 20));
    indented->addWidget(TreatAmountErrorAsFatalError_CheckBox);
    layout->addWidget(ImportAllBookings_RadioButton);
    layout->addWidget(ImportOnlyValidBookings_RadioButton);
    layout->addLayout(indented);
    layout->addStretch(1);
    auto* info = new QLabel(
        QStringLiteral(
            "Wenn aus den Angaben in Ihrer Datei eine Buchung nicht korrekt importiert werden "
            "kann, wird dies von Remitra als Fehler erkannt und nach Abschluss des Imports "
            "gemeldet.\nWenn Sie fehlerhafte Buchungen vom Import ausschließen möchten, können "
            "Sie dies hier einstellen.\n\nEine Buchung gilt z.B. als fehlerhaft, wenn keine oder "
            "eine ungültige Kontoverbindung in Ihrer Datei gefunden wurde."),
        this);
    info->setWordWrap(true);
    layout->addWidget(info);

    // The controls are set before the handlers are connected. The handlers also listen to clicked,
    // which setChecked does not emit, so loading does not write back.
    const bool valid = fImportSettings->GetIgnoreInvalidBookings();
    ImportOnlyValidBookings_RadioButton->setChecked(valid);
    ImportAllBookings_RadioButton->setChecked(!valid);
    TreatAmountErrorAsFatalError_CheckBox->setChecked(
        fImportSettings->GetTreatAmountErrorAsFatalError());
    // The amount-error option only applies when only valid bookings are imported, so it is
    // disabled in the all-bookings mode but keeps its stored value.
    TreatAmountErrorAsFatalError_CheckBox->setEnabled(valid);
    for (QRadioButton* button :
         {ImportAllBookings_RadioButton, ImportOnlyValidBookings_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] { ValueChanged(); });
    connect(TreatAmountErrorAsFatalError_CheckBox, &QCheckBox::clicked, this,
            [this] { ValueChanged(); });
}

void TIgnoreIncompleteLinesFrame::ValueChanged()
{
    TreatAmountErrorAsFatalError_CheckBox->setEnabled(
        ImportOnlyValidBookings_RadioButton->isChecked());
    WriteSettings();
}

void TIgnoreIncompleteLinesFrame::WriteSettings()
{
    // Both values are written on every click. The amount-error flag is stored even while its box
    // is disabled, so it returns unchanged when the only-valid mode is chosen again.
    fImportSettings->SetIgnoreInvalidBookings(ImportOnlyValidBookings_RadioButton->isChecked());
    fImportSettings->SetTreatAmountErrorAsFatalError(
        TreatAmountErrorAsFatalError_CheckBox->isChecked());
}

// ---------------------------------------------------------------------------------------------

TDoNotShowPageAgainFrame::TDoNotShowPageAgainFrame(QWidget* pOwner) : QWidget(pOwner)
{
    auto* layout = new QHBoxLayout(this);
    // Narrow margins and a minimum height scaled by ScaleForDpi keep the single checkbox row
    // compact.
    layout->setContentsMargins(6, 2, 6, 2);
    DoNotShowPageAgain_CheckBox = new QCheckBox(
        QStringLiteral("Einstellungen als Standard für zukünftige Imports verwenden und Seite "
                       "nicht mehr anzeigen"),
        this);
    DoNotShowPageAgain_CheckBox->setToolTip(QStringLiteral(
        "Versteckte Seiten können über den Navigationsbereich am linken Rand wieder aufgerufen "
        "werden."));
    layout->addWidget(DoNotShowPageAgain_CheckBox);
    layout->addStretch(1);
    setMinimumHeight(ScaleForDpi(this, 23));
}

// ---------------------------------------------------------------------------------------------

TProgressFrame::TProgressFrame(QWidget* pOwner, TAddErrorsEvent pOnAddErrors,
                               std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)), fOnAddErrors(std::move(pOnAddErrors))
{
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QHBoxLayout;
    SummarySettingsDescriptions_Label = new QLabel(this);
    SummarySettingsValues_Label = new QLabel(this);
    SummarySettingsValues_Label->setWordWrap(true);
    summary->addWidget(SummarySettingsDescriptions_Label, 0, Qt::AlignTop);
    summary->addSpacing(ScaleForDpi(this, 6));
    summary->addWidget(SummarySettingsValues_Label, 1, Qt::AlignTop);
    layout->addLayout(summary);
    Error_Label = new QLabel(this);
    Error_Label->setWordWrap(true);
    Error_Label->setStyleSheet(QStringLiteral("color: red"));
    // The error text uses the summary's font, so replacing the summary with the error keeps the
    // same text size.
    Error_Label->setFont(SummarySettingsDescriptions_Label->font());
    Error_Label->hide();
    layout->addWidget(Error_Label);
    layout->addStretch(1);
    Import_ProgressPanel = new TProgressPanel(this);
    Import_ProgressPanel->SetCaption(QStringLiteral("Importfortschritt"));
    Import_ProgressPanel->SetCaptionLeft(QStringLiteral("Zu erledigen: "));
    Import_ProgressPanel->SetCaptionDone(QStringLiteral("Importiert:"));
    Import_ProgressPanel->SetCaptionTimeLeft(QStringLiteral("Restdauer:"));
    Import_ProgressPanel->SetCaptionTimeNeeded(QStringLiteral("Dauer bisher: "));
    Import_ProgressPanel->SetStep(1);
    // Before the import knows its count the bar stands empty; an empty range would draw the
    // busy bar, which looks full in most styles.
    if (auto* bar = Import_ProgressPanel->findChild<QProgressBar*>())
    {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
    layout->addWidget(Import_ProgressPanel);

    // Ctrl+S saves the settings. WidgetWithChildrenShortcut fires the action only while focus is
    // inside this frame, which is why the frame takes StrongFocus below.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(save);
    connect(save, &QAction::triggered, this, [this] {
        try
        {
            CopyImportSettingsToFile_ActionExecute();
        }
        catch (const Exception& e)
        {
            // Only Exception is caught and shown as an error dialog; other exception types leave
            // the lambda.
            TDialog::ShowError(e, QString());
        }
    });
    setFocusPolicy(Qt::StrongFocus);

    // This file-name prompt can be replaced. It returns the chosen path, or an empty string on
    // cancel, which CopyImportSettingsToFile_ActionExecute treats as a stop.
    // selectedFiles().value(0) also gives an empty string if the list is empty.
    AskSettingsFileName = [this](const QString& pProposedName) {
        QFileDialog dialog(this, QStringLiteral("Import-Einstellungen in Datei speichern"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("XML-Dateien (*.xml)"));
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.selectFile(pProposedName);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

void TProgressFrame::ReadSettingsAndUpdateFrame()
{
    // Gets two strings, descriptions and values, shown as side-by-side columns. value() gives an
    // empty string for any entry the list lacks.
    const QStringList texts =
        fImportSettings->ToStringForColumnLayout(fSEPADebits, fPurposeAsEndToEndIDVisible);
    SummarySettingsDescriptions_Label->setText(texts.value(0).trimmed());
    SummarySettingsValues_Label->setText(texts.value(1).trimmed());
    Import_ProgressPanel->SetCaption(QStringLiteral("Importfortschritt ") +
                                     TImportLib::GetCaptionForImportSettings(*fImportSettings));
    // Resets the cancel flag and the error view, so the next run starts from the summary state.
    fIsCancelled = false;
    SummarySettingsDescriptions_Label->show();
    SummarySettingsValues_Label->show();
    Error_Label->hide();
}

bool TProgressFrame::StartImport()
{
    SummarySettingsDescriptions_Label->show();
    SummarySettingsValues_Label->show();
    Error_Label->hide();

    // Runs once the import knows its step count. It replaces the 0..1 range from the constructor
    // with that maximum and names the source: the whole caption for a database connection, the
    // bare file name otherwise.
    const auto onStart = [this](int pCount, const QString& pCaption) {
        Import_ProgressPanel->SetMax(pCount);
        Import_ProgressPanel->SetCaption(QStringLiteral("Importfortschritt ") +
                                         (fImportSettings->GetFileType() == ftDBConnection
                                              ? pCaption
                                              : TPath::ExtractFileName(pCaption)));
        Import_ProgressPanel->Start();
    };
    const auto onStep = [this] { Import_ProgressPanel->StepIt(); };
    // Given to the starter as its cancel check; it reports fIsCancelled.
    const auto onCancel = [this] { return fIsCancelled; };

    bool succeeded = false;
    QString starterMessage;
    QString reason;
    // Saved before the run so that a cancel can put the current-account option back as it was.
    const QString currentAccount = TGlobalOptions::GetInstance()->KontoAktuell();
    try
    {
        // The whole run is one transaction, so that a cancel leaves the database as it was,
        // also for files of the run that were complete before the cancel.
        TTransactionGuard run(TDatamod::GetInstance().Connection(),
                              QStringLiteral("TProgressFrame.StartImport"), true);
        TImportStarter starter(fImportSettings, onStart, onStep, onCancel, fOnAddErrors);
        starter.SetDTAorSEPAFilesContainDebits(fDTAorSEPAFilesContainDebits);
        // The error list shows the faulty bookings, the first of them by name: an import of a
        // million faulty rows would otherwise hold every booking until the list is shown.
        starter.SetListFaultsOnly(true);
        succeeded = starter.StartImport();
        starterMessage = starter.ErrorMessage();
        reason = starter.FailureReason();
        // A cancel rolls back the database and resets what was read from it. The current-account
        // option is restored, the current-account instance dropped, and the mandate cache cleared
        // if a manager exists. The host then reopens its bookings and refreshes its mandate UI. No
        // error text is shown.
        if (fIsCancelled)
        {
            run.Rollback();
            TGlobalOptions::GetInstance()->SetKontoAktuell(currentAccount);
            TCurrentAccount::DestroyInstance();
            if (TMandateManager::HasInstance())
                TMandateManager::GetInstance({})->DeleteCache();
            const std::shared_ptr<IImportHost> host = TImportHost::Get();
            host->BuchungenReopen();
            host->UpdatemandateUI();
            return false;
        }
        // Reached whenever the run was not cancelled, failed runs included; succeeded is only
        // checked after the transaction.
        run.Commit();
    }
    catch (const Exception& e)
    {
        // An error thrown by the run is logged, and its message becomes the error text below;
        // succeeded stays false.
        TCommonMessageManager::WriteError(QStringLiteral("TProgressFrame.StartImport: ") +
                                          e.Message());
        succeeded = false;
        starterMessage = e.Message();
    }
    if (succeeded)
        return true;

    // The summary is hidden so the error text takes its place.
    SummarySettingsDescriptions_Label->hide();
    SummarySettingsValues_Label->hide();
    // The general message says what to do; the reason, when the run has one, what failed and
    // where.
    const QString reasonText =
        reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason.trimmed();
    // A message from the starter or from the exception is shown as it is. Otherwise a general text
    // wraps the reason, with extra advice when several files were selected.
    if (!starterMessage.isEmpty())
        Error_Label->setText(starterMessage);
    else if (fImportSettings->GetMultipleFilesSelected())
        Error_Label->setText(
            QStringLiteral("Es ist ein Fehler beim Import aufgetreten.\nMindestens eine Datei "
                           "konnte nicht korrekt importiert werden.") +
            reasonText +
            QStringLiteral(
                "\n\nBitte versuchen Sie den Import erneut zu starten. Löschen Sie ggf. zuvor "
                "erfolgreich importierte Buchungen.\n\nFalls der Import weiterhin fehlschlagen "
                "sollte, überprüfen Sie bitte die Import-Einstellungen. Möglicherweise wurde eine "
                "zu importierende Datei gelöscht oder verschoben.\n\nStarten Sie Remitra im "
                "Zweifelsfall neu."));
    else
        Error_Label->setText(QStringLiteral("Es ist ein Fehler beim Import aufgetreten.") +
                             reasonText +
                             QStringLiteral("\n\nBitte versuchen Sie den Import erneut zu "
                                            "starten.\n\nFalls der Import weiterhin fehlschlagen "
                                            "sollte, überprüfen Sie bitte die "
                                            "Import-Einstellungen.\n\nStarten Sie Remitra im "
                                            "Zweifelsfall neu."));
    Error_Label->show();
    return false;
}

bool TProgressFrame::ErrorShown() const
{
    // isHidden reflects the label's own hide and show calls, so the answer does not depend on
    // whether the page itself is visible, as isVisible would.
    return !Error_Label->isHidden();
}

QString TProgressFrame::ProposedSettingsFileName() const
{
    // Proposes "Import-Einstellungen" followed by the settings caption, with its file extension
    // removed when one is found; a caption without one is used whole.
    const QString caption = TImportLib::GetCaptionForImportSettings(*fImportSettings);
    const QString extension = TPath::ExtractFileExtension(caption, 10);
    return QStringLiteral("Import-Einstellungen ") +
           (extension.isEmpty() ? caption : TPath::RemoveFileExtension(caption, extension));
}

void TProgressFrame::CopyImportSettingsToFile_ActionExecute()
{
    const QString xml = TImportLib::GetXMLStringForImportSettings(*fImportSettings);
    // XML shorter than 100 characters is treated as a failed conversion; the user is told, and no
    // file dialog opens.
    if (xml.size() < 100)
    {
        TDialog::Show(QStringLiteral("Die Import-Einstellungen konnten nicht gespeichert werden.\n"
                                     "Dies sollte keine Auswirkungen auf den eigentlichen Import "
                                     "der Daten haben.\nBitte starten Sie Remitra neu und "
                                     "versuchen Sie die Import-Einstellungen erneut zu "
                                     "speichern."),
                      dtInformation, {dbOk}, drOk);
        return;
    }
    const QString fileName = AskSettingsFileName(ProposedSettingsFileName());
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // Writes the XML as UTF-8, then offers to open the created file.
    WriteTextFileUTF8(fileName, xml, false);
    TRemitraDialog::ShowOpenCreatedFileDialog(fileName);
}
