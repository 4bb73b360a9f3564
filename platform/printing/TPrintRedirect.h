#pragma once

#include <QString>

// Print jobs sent as PDF files into a folder instead of to the print system, when the
// environment variable REMITRA_PRINT_FOLDER names one. The test runs set it for their process
// and every program they start, so a printer that happens to be the system's default never gets
// a job from a test.
class TPrintRedirect
{
public:
    TPrintRedirect() = delete;

    // Empty when jobs go to the print system.
    static QString Folder();
    // A new PDF file in the folder for a job titled pTitle (the folder is created); empty when
    // jobs go to the print system.
    static QString FileFor(const QString& pTitle);
};
