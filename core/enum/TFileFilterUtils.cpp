/*
 * Maps each TFileFilter value to a fixed row of description, wildcard list and default wildcard,
 * and derives everything else from those rows: dialog filter strings, default extensions and the
 * kind of a file from its name. Descriptions are only marked for translation in the table and are
 * translated under the "TFileFilter" context when read. GetFilterString walks the kinds in
 * enumeration order, so the order of the enumeration is the order of the dialog entries.
 * GetFileType tests a name against each kind's wildcards in the same order, so the first kind that
 * matches wins.
 */
#include "core/enum/TFileFilterUtils.h"

#include "core/enum/TPatterns.h"
#include "core/errors/Exceptions.h"
#include "core/utils/StringUtils.h"

#include <QCoreApplication>

namespace
{
// One table row; all three texts are string literals that live as long as the program.
struct TFilterInfo
{
    const char* description;
    const char* wildcards;
    const char* defaultWildcard;
};

// Descriptions go through translation; the wildcards are fixed.
const TFilterInfo& Info(TFileFilter pFilter)
{
    // Indexed by the enumerator value, so the rows must stay in enumeration order and the array
    // must be sized ffUndefined + 1. The last row is empty and belongs to ffUndefined.
    static const TFilterInfo infos[ffUndefined + 1] = {
        {QT_TRANSLATE_NOOP("TFileFilter", "All Files"), "*.*", "*.*"},
        {QT_TRANSLATE_NOOP("TFileFilter", "All Files"), "*.*", "*.*"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Text Files"), "*.txt", "*.txt"},
        {QT_TRANSLATE_NOOP("TFileFilter", "HTML Files"), "*.html;*.htm", "*.html"},
        {QT_TRANSLATE_NOOP("TFileFilter", "SQL Script"), "*.sql", "*.sql"},
        {QT_TRANSLATE_NOOP("TFileFilter", "CSS Style Sheets"), "*.css", "*.css"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Mail Files"), "*.eml", "*.eml"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Mail Files"), "*.eml;*.msg", "*.msg"},
        {QT_TRANSLATE_NOOP("TFileFilter", "CSV Files"), "*.csv", "*.csv"},
        {QT_TRANSLATE_NOOP("TFileFilter", "XML Files"), "*.xml", "*.xml"},
        {QT_TRANSLATE_NOOP("TFileFilter", "XSLT Style Sheets"), "*.xsl;*.xslt", "*.xslt"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Files in Rich Text Format (RTF)"), "*.rtf", "*.rtf"},
        {QT_TRANSLATE_NOOP("TFileFilter", "PNG Files"), "*.png", "*.png"},
        {QT_TRANSLATE_NOOP("TFileFilter", "JPEG Files"), "*.jpg;*.jpeg", "*.jpg"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Bitmap Files"), "*.bmp", "*.bmp"},
        {QT_TRANSLATE_NOOP("TFileFilter", "GIF Files"), "*.gif", "*.gif"},
        {QT_TRANSLATE_NOOP("TFileFilter", "ZIP Files"), "*.zip", "*.zip"},
        {QT_TRANSLATE_NOOP("TFileFilter", "PDF Files"), "*.pdf", "*.pdf"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Batch Files"), "*.bat;*.cmd", "*.bat"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Executable Files"), "*.exe;*.bat;*.cmd;*.vbs;*.ps1",
         "*.exe"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Excel Files"), "*.xlsx;*.xls;*.xlsm",
         "*.xlsx"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Excel Files"), "*.xlsx;*.xls", "*.xlsx"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Word Documents"), "*.doc;*.docx;*.dot;*.dotx",
         "*.doc"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft PowerPoint Documents"),
         "*.ppt;*.pptx;*.pot;*.potx", "*.ppt"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Publisher Documents"), "*.pub;*.pubx",
         "*.pub"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Access Files"), "*.mdb;*.accdb", "*.mdb"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Microsoft Access Files"), "*.mdb", "*.mdb"},
        {QT_TRANSLATE_NOOP("TFileFilter", "Firebird Database Files"), "*.fdb", "*.fdb"},
        {"", "", ""},
    };
    // TFileFilter is a quint8, so a cast can carry values above ffUndefined; without this check
    // they would index past the table.
    if (pFilter > ffUndefined)
        throw EUnknownEnumException::Create(pFilter);
    return infos[pFilter];
}

// For Text Files this gives "Text Files (*.txt)|*.txt" with the extension shown, else "Text
// Files|*.txt".
QString FilterEntry(const QString& pDescription, const QString& pWildcards, bool pShowExtension)
{
    return pShowExtension ? QStringLiteral("%1 (%2)|%3").arg(pDescription, pWildcards, pWildcards)
                          : pDescription + u'|' + pWildcards;
}

// Not in the table because it is used only as the caption of the combined entry, never per kind.
QString SupportedFilesCaption()
{
    return QCoreApplication::translate("TFileFilter", "Supported Files");
}
} // namespace

QString GetFileFilterDescription(TFileFilter pFilter)
{
    const char* description = Info(pFilter).description;
    // The empty description of ffUndefined yields an empty string rather than a translation lookup
    // of "".
    return *description ? QCoreApplication::translate("TFileFilter", description) : QString();
}

QString GetFileFilterWildcards(TFileFilter pFilter)
{
    return QString::fromLatin1(Info(pFilter).wildcards);
}

QString GetFileFilterDefaultWildcard(TFileFilter pFilter)
{
    return QString::fromLatin1(Info(pFilter).defaultWildcard);
}

QString GetFileFilterExtension(TFileFilter pFilter)
{
    const QString wildcard = GetFileFilterDefaultWildcard(pFilter);
    // "*.html" gives "html"; for ffAllFiles, "*.*" gives "*"; a default wildcard without the "*."
    // prefix is returned unchanged.
    if (wildcard.startsWith(QLatin1String("*."), Qt::CaseInsensitive))
        return wildcard.mid(2);
    return wildcard;
}

QString TFileFilterUtils::GetFilterString(const TFileFilters& pFilters,
                                          bool pShowExtensionInCaption)
{
    QString result;
    QString collected;
    // The loop starts at ffText, so ffAllFiles and ffSupported never get an entry of their own;
    // they are handled after it. "collected" gathers the wildcards of every listed kind for the
    // Supported Files entry.
    for (int value = ffText; value <= ffUndefined; ++value)
    {
        const auto filter = static_cast<TFileFilter>(value);
        if (!pFilters.Contains(filter))
            continue;
        // With both Excel kinds one entry is enough: the save wildcards.
        if (filter == ffExcelOpen && pFilters.Contains(ffExcelSave))
            continue;
        const QString wildcards = GetFileFilterWildcards(filter);
        collected = ConcatWithSeparator(collected, wildcards, QStringLiteral(";"));
        result = ConcatWithSeparator(
            result,
            FilterEntry(GetFileFilterDescription(filter), wildcards, pShowExtensionInCaption),
            QStringLiteral("|"));
    }
    // All Files goes last whenever it is asked for. Supported with no other kinds in the set falls
    // back to All Files as well, because the combined entry would have no wildcards. Otherwise the
    // combined entry goes first. For {ffText, ffCsv, ffSupported} the dialog lists Supported Files
    // with "*.txt;*.csv", then Text Files, then CSV Files.
    if (pFilters.Contains(ffAllFiles) || (collected.isEmpty() && pFilters.Contains(ffSupported)))
        result = ConcatWithSeparator(result,
                                     FilterEntry(GetFileFilterDescription(ffAllFiles),
                                                 GetFileFilterWildcards(ffAllFiles),
                                                 pShowExtensionInCaption),
                                     QStringLiteral("|"));
    else if (pFilters.Contains(ffSupported))
        result = ConcatWithSeparator(SupportedFilesCaption() + u'|' + collected, result,
                                     QStringLiteral("|"));
    return result;
}

QString TFileFilterUtils::GetFilterString(const TFileFilters& pFilters,
                                          TFileFilter pSelectedFileType)
{
    // The selected kind is built from a one-element set and the remaining kinds from the rest, so
    // the selected kind cannot appear twice.
    TFileFilters others = pFilters;
    others.Exclude(pSelectedFileType);
    return GetFilterString(TFileFilters{pSelectedFileType}, true) + u'|' +
           GetFilterString(others, true);
}

TFileFilter TFileFilterUtils::GetFileType(const QString& pFilePath)
{
    // Enumeration order decides ties between kinds with shared wildcards: "x.bat" gives ffBatch
    // rather than ffExec, "x.eml" gives ffEml rather than ffMsg, and "x.mdb" gives ffAccess rather
    // than ffMdb.
    for (int value = ffAllFiles; value < ffUndefined; ++value)
    {
        const auto filter = static_cast<TFileFilter>(value);
        if (filter == ffAllFiles || filter == ffSupported || filter == ffExcelOpen)
            continue;
        if (MatchesPatternList(pFilePath, GetFileFilterWildcards(filter)))
            return filter;
    }
    // ffExcelOpen is tried only after all others, so "a.xlsx" gives ffExcelSave while "a.xlsm",
    // which only the open wildcards cover, gives ffExcelOpen.
    return MatchesPatternList(pFilePath, GetFileFilterWildcards(ffExcelOpen)) ? ffExcelOpen
                                                                              : ffUndefined;
}

QString TFileFilterUtils::GetDefaultExt(const TFileFilters& pFilters)
{
    // Starts at ffAllFiles, so a set holding ffAllFiles or ffSupported gives "*" because their
    // default wildcard is "*.*".
    for (int value = ffAllFiles; value <= ffUndefined; ++value)
        if (pFilters.Contains(static_cast<TFileFilter>(value)))
            return GetFileFilterExtension(static_cast<TFileFilter>(value));
    return {};
}
