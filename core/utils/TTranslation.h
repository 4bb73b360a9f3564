#pragma once

#include <QString>

// The German texts of the program as a Qt translation beside the executable: the executable's
// path with ".de" appended. It is installed once, before any window exists, and only when it was
// made for this very build: its text "FileVersion" in context "TTranslation" must equal the
// executable's file version, so that a translation of another version never mislabels a window.
class TTranslation
{
public:
    static void Initialize();
    // The same with the translation file given, for a program whose file lies elsewhere.
    static void InitializeFrom(const QString& pTranslationFile);
    // The string resource of the translation (context "StringResources", key the number), cut to
    // 255 characters; empty when there is none.
    static QString GetStringResource(int pResourceID);
    static bool IsTranslationAvailable();
    // Removes the installed translation; the next Initialize starts anew.
    static void Finalize();
};
