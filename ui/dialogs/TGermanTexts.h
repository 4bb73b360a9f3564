#pragma once

#include <QTranslator>

// The German words for the English resource texts of the program's own lower layers: the
// descriptions of the file filters, the about box, the buttons of the input dialogs. The code
// keeps those texts in English, where other code asks for them by that name; this translation,
// built into the program, makes every window show them in German, whatever the locale.
class TGermanTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char* pContext, const char* pSourceText,
                      const char* pDisambiguation = nullptr, int pN = -1) const override;
    bool isEmpty() const override { return false; }

    // Installs it once on the application object; nothing without one.
    static void Install();
};
