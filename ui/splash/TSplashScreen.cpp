/*
 * Keeps the process's single splash form in a guarded pointer that becomes null by itself once the
 * form is deleted, whether through Hide or the form's own timer. Each call checks that pointer, so
 * after the form is gone they do nothing.
 */
#include "ui/splash/TSplashScreen.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/TSystem.h"
#include "ui/splash/TSplashForm.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace
{
QPointer<TSplashForm>& SplashForm()
{
    static QPointer<TSplashForm> form;
    return form;
}
} // namespace

bool TSplashScreen::Allowed()
{
    // A widget application is needed to create windows; silent runs, core-server systems and any
    // of the three switches suppress the splash.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !SilentMode() &&
           !FindCmdLineSwitch(QStringLiteral("NOGUI")) &&
           !FindCmdLineSwitch(QStringLiteral("NOSPLASH")) &&
           !FindCmdLineSwitch(QStringLiteral("INSTALLCERTIFICATE")) &&
           !TSystem::IsWindowsCoreServer();
}

TSplashForm* TSplashScreen::CreateForm()
{
    if (!SplashForm())
        SplashForm() = new TSplashForm();
    return SplashForm();
}

void TSplashScreen::InitSplashScreen()
{
    if (Allowed())
        CreateForm();
}

void TSplashScreen::Show()
{
    if (!Allowed())
        return;
    TSplashForm* form = CreateForm();
    form->show();
    form->raise();
    form->activateWindow();
    // Painted at once, because start-up may block the event loop before the window would otherwise
    // be drawn.
    form->repaint();
}

void TSplashScreen::Hide(int pDelay)
{
    TSplashForm* form = SplashForm();
    if (!form)
        return;
    if (pDelay > 0)
    {
        // The form stays reachable through Form until the timer fires and it deletes itself.
        form->DestructionTimer()->start(pDelay);
        return;
    }
    SplashForm() = nullptr;
    delete form;
}

void TSplashScreen::SetStatusMessage(const QString& pText)
{
    if (TSplashForm* form = SplashForm())
        form->SetStatusMessage(pText);
}

void TSplashScreen::SetTitle(const QString& pText)
{
    if (TSplashForm* form = SplashForm())
        form->SetTitle(pText);
}

TSplashForm* TSplashScreen::Form()
{
    return SplashForm();
}
