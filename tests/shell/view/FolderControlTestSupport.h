#pragma once

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// A work folder with a few files and folders for the folder controls, and a way to let the
// controls' delayed steps (populating, selection timer) run.
class FolderControlTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
        for (const char* folder : {"Archiv", "Import"})
            QDir(Work()).mkpath(QString::fromLatin1(folder));
        for (const char* file : {"konten.csv", "lastschriften.xml", "zahlungen.xlsx", ".versteckt"})
            WriteFile(Work() + "/" + file, "x");
        WriteFile(Work() + "/Import/sepa.xml", "x");
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }

    static bool WaitUntil(const std::function<bool()>& pDone) { return RunEventsUntil(pDone); }
    // Lets the delayed "populated" step of the last navigation run.
    static void Settle(int pMilliseconds = 350)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < pMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::shared_ptr<TScriptedDialogService> fDialogs;
};
