#pragma once

#include "files/export/IExportClaimWait.h"

#include <QPointer>

class QDialog;

// The window of an export that waits for another export of the same database: a modal dialog
// with a busy bar and "Abbrechen" that keeps the program's windows painted while the export asks
// for the lock again and again, and closes by itself once the export has it. Modal, so that no
// second export starts meanwhile. The program installs it for runs with a window.
class TExportWaitDialog : public IExportClaimWait
{
public:
    TExportWaitDialog() = default;
    ~TExportWaitDialog() override;
    TExportWaitDialog(const TExportWaitDialog&) = delete;
    TExportWaitDialog& operator=(const TExportWaitDialog&) = delete;

    void Begin(int pWaitSeconds) override;
    bool Pause(int pMilliseconds) override;
    void End() override;

    // The dialog while a wait lasts, else null.
    QDialog* Dialog() const { return fDialog; }

private:
    QPointer<QDialog> fDialog;
    bool fCancelled = false;
    bool fCursorSet = false;
};
