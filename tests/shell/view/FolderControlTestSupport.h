#pragma once

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "shell/view/TQuorShellControl.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QCoreApplication>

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
    // Runs the events until the control's delayed "populated" step of its last navigation has
    // run; the navigation must have happened since the events last ran.
    static void Settle(TQuorShellControl& pControl)
    {
        bool populated = false;
        const TQuorShellControl::TNotifyEvent before = pControl.OnPopulated;
        pControl.OnPopulated = [&populated, before](QObject* pSender) {
            populated = true;
            if (before)
                before(pSender);
        };
        EXPECT_TRUE(RunEventsUntil([&populated] { return populated; }));
        pControl.OnPopulated = before;
    }

    std::shared_ptr<TScriptedDialogService> fDialogs;
};
