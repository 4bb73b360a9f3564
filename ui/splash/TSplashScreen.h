#pragma once

#include <QString>

class TSplashForm;

// The one splash screen of the process. Nothing is created in silent runs, with "NOSPLASH" or
// "INSTALLCERTIFICATE", or without a widget application; every call then does nothing.
class TSplashScreen
{
public:
    TSplashScreen() = delete;

    static void InitSplashScreen();
    static void Show();
    // 0 or less: freed at once; above 0: freed when that many milliseconds have passed. Nothing
    // happens without a splash.
    static void Hide(int pDelay);
    static void SetStatusMessage(const QString& pText);
    static void SetTitle(const QString& pText);
    // The splash form, null when there is none.
    static TSplashForm* Form();

private:
    static bool Allowed();
    static TSplashForm* CreateForm();
};
