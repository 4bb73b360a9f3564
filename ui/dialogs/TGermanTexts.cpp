/*
 * Supplies German translations from a fixed table of context, English source and German text. It
 * works through a translator that QCoreApplication consults whenever code calls translate with one
 * of those contexts. Install puts one instance on the application object, which then owns it.
 */
#include "ui/dialogs/TGermanTexts.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstring>

namespace
{
struct TText
{
    const char* Context;
    const char* Source;
    const char* German;
};

// Each entry matches on context and source text exactly; the German is UTF-8 and is decoded on
// each lookup.
constexpr TText cTexts[] = {
    {"TFileFilter", "All Files", "Alle Dateien"},
    {"TFileFilter", "Text Files", "Textdateien"},
    {"TFileFilter", "HTML Files", "HTML-Dateien"},
    {"TFileFilter", "SQL Script", "SQL-Skript"},
    {"TFileFilter", "CSS Style Sheets", "CSS-Stylesheets"},
    {"TFileFilter", "Mail Files", "E-Mail-Dateien"},
    {"TFileFilter", "CSV Files", "CSV-Dateien"},
    {"TFileFilter", "XML Files", "XML-Dateien"},
    {"TFileFilter", "XSLT Style Sheets", "XSLT-Stylesheets"},
    {"TFileFilter", "Files in Rich Text Format (RTF)", "Dateien im Rich Text Format (RTF)"},
    {"TFileFilter", "PNG Files", "PNG-Dateien"},
    {"TFileFilter", "JPEG Files", "JPEG-Dateien"},
    {"TFileFilter", "Bitmap Files", "Bitmap-Dateien"},
    {"TFileFilter", "GIF Files", "GIF-Dateien"},
    {"TFileFilter", "ZIP Files", "ZIP-Dateien"},
    {"TFileFilter", "PDF Files", "PDF-Dateien"},
    {"TFileFilter", "Batch Files", "Stapelverarbeitungsdateien"},
    {"TFileFilter", "Executable Files", "Ausführbare Dateien"},
    {"TFileFilter", "Microsoft Excel Files", "Microsoft Excel-Dateien"},
    {"TFileFilter", "Microsoft Word Documents", "Microsoft Word-Dokumente"},
    {"TFileFilter", "Microsoft PowerPoint Documents", "Microsoft PowerPoint-Präsentationen"},
    {"TFileFilter", "Microsoft Publisher Documents", "Microsoft Publisher-Dokumente"},
    {"TFileFilter", "Microsoft Access Files", "Microsoft Access-Dateien"},
    {"TFileFilter", "Firebird Database Files", "Firebird-Datenbankdateien"},
    {"TFileFilter", "Supported Files", "Unterstützte Dateien"},
    {"TQuorAboutForm", "About %1", "Info über %1"},
    {"TQuorAboutForm", "OUTDATED", "VERALTET"},
    {"TQuorAboutForm", "Copyright \u00a9 %1 QUOR Software. All rights reserved.",
     "Copyright \u00a9 %1 QUOR Software. Alle Rechte vorbehalten."},
    {"TQuorAboutForm", "Contact", "Kontakt"},
    {"TQuorAboutForm", "Product Page:", "Produktseite:"},
    {"TQuorAboutForm", "Close", "Schließen"},
    {"TQuorAboutForm", "Copy URL", "Adresse kopieren"},
    {"TQuorAboutForm", "Open URL", "Adresse öffnen"},
    {"TInputQuery", "Cancel", "Abbrechen"},
};
} // namespace

QString TGermanTexts::translate(const char* pContext, const char* pSourceText,
                                const char* pDisambiguation, int pN) const
{
    // Disambiguation and plural count are ignored, so every variant of a source text gets the same
    // German text.
    Q_UNUSED(pDisambiguation);
    Q_UNUSED(pN);
    if (!pContext || !pSourceText)
        return {};
    // The table is searched from the start on each call, and the first entry matching both strings
    // wins.
    for (const TText& text : cTexts)
        if (std::strcmp(text.Context, pContext) == 0 && std::strcmp(text.Source, pSourceText) == 0)
            return QString::fromUtf8(text.German);
    // A null result tells QCoreApplication::translate that this translator has no text. It then
    // asks other translators and at last keeps the English source.
    return {};
}

void TGermanTexts::Install()
{
    // The QPointer becomes null when the application deletes the translator, so a later
    // application object gets a new one.
    static QPointer<TGermanTexts> installed;
    if (installed || !QCoreApplication::instance())
        return;
    auto* texts = new TGermanTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(texts);
    installed = texts;
}
