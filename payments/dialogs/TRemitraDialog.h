#pragma once

#include "core/utils/TDialog.h"

#include <QString>

// The program's own standard messages, shown through the dialog service: the common error box,
// the notices about an outdated banking component, the suggestion to correct all bookings after
// direct debits were switched on, and what follows the two command-link questions (help for a
// broken banking component; opening a written file or its folder).
class TRemitraDialog
{
public:
    TRemitraDialog() = delete;

    // The answers of the command-link buttons.
    static constexpr int cClose = 100;
    static constexpr int cOpenHelp = 101;
    static constexpr int cOpenFile = 100;
    static constexpr int cOpenFolder = 101;
    // The help page of the banking component's troubleshooting.
    static constexpr int cBankingComponentHelpContext = 605;
    // The options key of the remembered answer to the question after an export.
    static constexpr const char* cOpenCreatedFileKey = "OpenCreatedFile";

    static void ShowError(const QString& pMessage);
    static void ShowDDBACOutdatedWarning();
    // The two refusals of restoring a database backup, the same at start and in the window.
    static void ShowRestoredDatabaseTooNew();
    static void ShowRestoreFailed();
    // drYes when the user wants all bookings corrected.
    static TQuorDialogResult SuggestAutocorrectAfterEnablingSEPADebits();

    // Offers the troubleshooting help when the banking component cannot be created or used.
    static void ShowDDBACReinstallErrorMessage();
    // Asks whether to open a written file or its folder, unless the user silenced the question;
    // then the remembered answer is applied at once.
    static void ShowOpenCreatedFileDialog(const QString& pFilePath);

    // "Hilfe öffnen" opens the troubleshooting page of the help, or the online manual's page
    // when the help cannot be opened.
    static void ApplyDDBACReinstallAnswer(int pAnswer);
    // "Datei öffnen" opens the file with its program, "Ordner öffnen" shows it selected in its
    // folder; any other answer does nothing.
    static void ApplyOpenCreatedFileAnswer(int pAnswer, const QString& pFilePath);
    static QString OnlineTroubleshootingUrl();
};
