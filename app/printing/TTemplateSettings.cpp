/*
 * Maps the print templates' display names to their .fr3 files and manages two folders of them: the
 * installed set beside the program and the user's copies in the product folder. Both folder paths
 * are worked out on first use and cached in function-local statics until ResetPaths clears them.
 * Name lookups go through the fixed cTemplates table. Edit and import first make sure the user
 * folder holds copies of the installed templates, so they act on the user's copy, and reset copies
 * an installed file back over it. When the std::function hooks are set, they take the place of the
 * file dialogs and the editor dialog.
 */
#include "app/printing/TTemplateSettings.h"

#include "app/printing/TTemplateEditor.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "platform/report/TReport.h"

#include <QDir>
#include <QFileDialog>

namespace
{
// One row of the table; a display name may appear twice, once plain and once with Receipt set, and
// the file name tells those rows apart.
struct TTemplateName
{
    const char* DisplayName;
    bool Receipt;
    const char* FileName;
};

// " - Bondrucker" marks the receipt-printer variant of a form.
constexpr TTemplateName cTemplates[] = {
    {"Einzugsermächtigung", false, "Einzugsermaechtigung.fr3"},
    {"Einzugsermächtigung", true, "EinzugsermaechtigungBon.fr3"},
    {"Abbuchungsauftrag", false, "Abbuchungsauftrag.fr3"},
    {"Abbuchungsauftrag", true, "AbbuchungsauftragBon.fr3"},
    {"Buchungsliste", false, "Liste.fr3"},
    {"Standard-Bank-Formular", false, "Endlos.fr3"},
    {"Zweckform-Formular", false, "ZweckformWiso.fr3"},
    {"Quicken-Formular", false, "Quicken.fr3"},
    {"Lexware-Formular", false, "Lexware.fr3"},
    {"SEPA Basis-Lastschriftmandat", false, "SepaMandatBasis.fr3"},
    {"SEPA Basis-Lastschriftmandat", true, "SepaMandatBasisBon.fr3"},
    {"SEPA Firmen-Lastschriftmandat", false, "SepaMandatFirmen.fr3"},
    {"SEPA Firmen-Lastschriftmandat", true, "SepaMandatFirmenBon.fr3"},
    {"Begleitzettel", false, "Begleitzettel.fr3"},
    {"SEPA Übersicht", false, "SepaBuchungsübersicht.fr3"},
    {"Konten-Übersicht", false, "Kontouebersicht.fr3"},
};

// Builds the name the user sees, e.g. {"Abbuchungsauftrag", true, ...} gives "Abbuchungsauftrag -
// Bondrucker"; GetFileNameByTemplateName compares against this string, not the bare DisplayName
// field.
QString DisplayName(const TTemplateName& pName)
{
    QString name = QString::fromUtf8(pName.DisplayName);
    if (pName.Receipt)
        name += QStringLiteral(" - Bondrucker");
    return name;
}

// An empty string marks the path as not yet worked out; the getters fill it on first use and
// ResetPaths empties it again.
QString& CachedProgramPath()
{
    static QString path;
    return path;
}

QString& CachedUserPath()
{
    static QString path;
    return path;
}

const QString& Extension()
{
    static const QString extension = QStringLiteral(".fr3");
    return extension;
}

bool IsTemplateFile(const QString& pName)
{
    return pName.endsWith(Extension(), Qt::CaseInsensitive);
}

// Only "/" counts as a separator; with none, lastIndexOf gives -1, so the whole text is returned
// and "Liste.fr3" stays "Liste.fr3".
QString NamePart(const QString& pPath)
{
    return pPath.mid(pPath.lastIndexOf(u'/') + 1);
}

QString FilterText()
{
    return QStringLiteral("Remitra Vorlage (*.fr3)");
}

// The copy routine's result as the error line of a message; empty for success.
QString CopyError(quint32 pCode)
{
    return QStringLiteral("\r\n") + SysErrorMessage(pCode);
}
} // namespace

std::function<QString(QWidget*, const QString&)> TTemplateSettings::OnChooseExportTarget;
std::function<QString(QWidget*)> TTemplateSettings::OnChooseImportSource;
std::function<void(const QString&)> TTemplateSettings::OnEditTemplate;

void TTemplateSettings::ResetPaths()
{
    CachedProgramPath().clear();
    CachedUserPath().clear();
}

QString TTemplateSettings::GetProgramTemplatesPath()
{
    QString& path = CachedProgramPath();
    if (path.isEmpty())
    {
        const QString program = TPath::ExcludeTrailingPathDelimiter(TPath::GetExecutingModuleDir());
        path = program + QStringLiteral("/templates/");
        // An installation keeps its data files in ../share/remitra beside bin/.
        if (!DirectoryExists(path))
        {
            const QString shared =
                QDir::cleanPath(program + QStringLiteral("/../share/remitra/templates")) + u'/';
            // If neither folder exists, the path stays at the program's "/templates/", so callers
            // always get a path even when it names no folder.
            if (DirectoryExists(shared))
                path = shared;
        }
    }
    return path;
}

QString TTemplateSettings::GetUserTemplatesPath()
{
    QString& path = CachedUserPath();
    if (path.isEmpty())
    {
        path = TPath::GetProductPathForSpecialFolder(SF_APPDATA, QStringLiteral("Remitra"), true);
        // The trailing "/" lets callers append a bare file name directly.
        if (!path.endsWith(u'/'))
            path += u'/';
        path += QStringLiteral("templates/");
    }
    return path;
}

QString TTemplateSettings::GetFileNameByTemplateName(const QString& pTemplateName)
{
    // Case-insensitive, first match wins: "sepa basis-lastschriftmandat - bondrucker" gives
    // "SepaMandatBasisBon.fr3".
    for (const TTemplateName& name : cTemplates)
        if (DisplayName(name).compare(pTemplateName, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(name.FileName);
    return pTemplateName;
}

QString TTemplateSettings::GetTemplateNameByFileName(const QString& pFileName)
{
    // E.g. "/x/Liste.FR3" becomes "Liste.FR3", passes the extension test and matches "Liste.fr3",
    // giving "Buchungsliste"; "notes.txt" gives an empty string.
    const QString file = NamePart(pFileName);
    if (!IsTemplateFile(file))
        return QString();
    for (const TTemplateName& name : cTemplates)
        if (QString::fromUtf8(name.FileName).compare(file, Qt::CaseInsensitive) == 0)
            return DisplayName(name);
    return file;
}

QStringList TTemplateSettings::GetTemplatesFilePaths(TTemplateDirectory pDirectory)
{
    const QString folder =
        pDirectory == tdUser ? GetUserTemplatesPath() : GetProgramTemplatesPath();
    QStringList names;
    // Sorted by name and limited to files; a missing folder yields an empty list.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (IsTemplateFile(name))
            names << name;
    return names;
}

QStringList TTemplateSettings::GetTemplatesNames(TTemplateDirectory pDirectory)
{
    QStringList names;
    for (const QString& file : GetTemplatesFilePaths(pDirectory))
        names << GetTemplateNameByFileName(file);
    return names;
}

bool TTemplateSettings::DoesUserTemplatesExist()
{
    const QDir folder(GetUserTemplatesPath());
    // Any entry counts, including hidden ones and subfolders, not only .fr3 files; once the folder
    // holds anything, the user folder is preferred as a whole.
    return folder.exists() &&
           !folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

QStringList TTemplateSettings::GetPreferedTemplatesNames()
{
    // The choice is per folder: with a non-empty user folder only its names are listed, even if it
    // lacks some installed templates.
    return GetTemplatesNames(DoesUserTemplatesExist() ? tdUser : tdProgram);
}

QString TTemplateSettings::GetPreferedTemplateFilePathByFileName(const QString& pFileName)
{
    const QString user = GetUserTemplatesPath() + pFileName;
    // Chosen per file, so a template missing from the user folder falls back to the installed one.
    return FileExists(user) ? user : GetProgramTemplatesPath() + pFileName;
}

void TTemplateSettings::EnsureThatUserTemplatesExist()
{
    const QString user = GetUserTemplatesPath();
    if (!DirectoryExists(user))
        ForceDirectories(user);
    // Missing copies are added one by one, so a template added to the installation later also
    // reaches a user folder that already exists.
    for (const QString& file : GetTemplatesFilePaths(tdProgram))
        if (!FileExists(user + file))
            CopyFile(GetProgramTemplatesPath() + file, user + file, true);
}

void TTemplateSettings::EditTemplate(const QString& pTemplateName)
{
    // Runs first so the path below names the user's copy, which the editor then changes, never the
    // installed file.
    EnsureThatUserTemplatesExist();
    const QString path = GetUserTemplatesPath() + GetFileNameByTemplateName(pTemplateName);
    // Loading a throw-away report checks the file before any editor opens; a copy that does not
    // load ends here with the reinstall message.
    TReport probe;
    if (!probe.LoadFromFile(path))
    {
        TRemitraDialog::ShowError(QStringLiteral("Die Vorlagen konnten nicht korrekt geladen "
                                                 "werden. Bitte Installieren Sie die Anwendung "
                                                 "erneut."));
        return;
    }
    // A set hook replaces the modal editor entirely.
    if (OnEditTemplate)
    {
        OnEditTemplate(path);
        return;
    }
    TTemplateEditor editor(path);
    editor.exec();
}

void TTemplateSettings::ExportTemplate(QWidget* pOwner, const QString& pTemplateName)
{
    // The folder is chosen as a whole, as in GetPreferedTemplatesNames; the file dialog starts at
    // this path.
    const QString source =
        (DoesUserTemplatesExist() ? GetUserTemplatesPath() : GetProgramTemplatesPath()) +
        GetFileNameByTemplateName(pTemplateName);
    const QString chosen =
        OnChooseExportTarget
            ? OnChooseExportTarget(pOwner, source)
            : QFileDialog::getSaveFileName(pOwner, QString(), source, FilterText());
    // An empty answer, from the dialog or the hook, is a cancel.
    if (chosen.isEmpty())
        return;
    const QString target = TPath::EnsureFileExtension(chosen, Extension());
    const quint32 result = CopyFile(source, target, false);
    if (result != 0)
        TRemitraDialog::ShowError(
            QStringLiteral("Die Vorlage \"%1\" konnte nicht exportiert werden.")
                .arg(pTemplateName) +
            CopyError(result));
}

void TTemplateSettings::ImportTemplate(QWidget* pOwner)
{
    const QString chosen =
        OnChooseImportSource
            ? OnChooseImportSource(pOwner)
            : QFileDialog::getOpenFileName(pOwner, QString(), GetSpecialFolderPath(SF_PERSONAL),
                                           FilterText());
    if (chosen.isEmpty())
        return;
    const QString name = TPath::EnsureFileExtension(NamePart(chosen), Extension());
    const QString templateName = GetTemplateNameByFileName(name);
    // The question comes only when the user folder already has that file name; otherwise the copy
    // goes ahead without asking.
    if (FileExists(GetUserTemplatesPath() + name) &&
        TDialog::Show(QStringLiteral("Es ist bereits eine Vorlage mit dem Namen \"%1\" vorhanden. "
                                     "Möchten Sie diese überschreiben?")
                          .arg(templateName),
                      dtConfirmation, {dbYes, dbNo}, drYes) != drYes)
        return;
    // This may first copy an installed template of the same name into the user folder; the copy
    // below then replaces it.
    EnsureThatUserTemplatesExist();
    const quint32 result = CopyFile(chosen, GetUserTemplatesPath() + name, false);
    if (result != 0)
        TRemitraDialog::ShowError(
            QStringLiteral("Die Vorlage \"%1\" konnte nicht importiert werden.").arg(templateName) +
            CopyError(result));
}

void TTemplateSettings::ResetTemplate(const QString& pTemplateName)
{
    // With an empty or missing user folder there is no copy to reset, so nothing is asked.
    if (!DoesUserTemplatesExist())
        return;
    if (TDialog::Show(QStringLiteral("Möchten Sie die Vorlage \"%1\" wirklich zurücksetzen?")
                          .arg(pTemplateName),
                      dtConfirmation, {dbYes, dbNo}, drYes) != drYes)
        return;
    // An unknown name comes back unchanged and is used as the file name.
    const QString file = GetFileNameByTemplateName(pTemplateName);
    const quint32 result =
        CopyFile(GetProgramTemplatesPath() + file, GetUserTemplatesPath() + file, false);
    if (result != 0)
        TRemitraDialog::ShowError(
            QStringLiteral("Die Vorlage \"%1\" konnte nicht zurückgesetzt werden.")
                .arg(pTemplateName) +
            CopyError(result));
}
