#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum TTemplateDirectory : quint8
{
    tdProgram,
    tdUser
};

// The print templates: the table between the names the user sees and the template files, the
// installed templates beside the program and the user's own copies, which of them a printout
// uses (a user's copy always wins), and the commands of the settings' template page: edit,
// reset to the installed template, import and export.
class TTemplateSettings
{
public:
    TTemplateSettings() = delete;

    // Folders with a trailing "/": "templates" beside the program (or in the installation's
    // data folder), and "templates" in the user's product folder.
    static QString GetProgramTemplatesPath();
    static QString GetUserTemplatesPath();

    // An unknown display name comes back unchanged.
    static QString GetFileNameByTemplateName(const QString& pTemplateName);
    // Empty for a file that is no template; the file name itself for a template outside the
    // table.
    static QString GetTemplateNameByFileName(const QString& pFileName);
    // Template file names of the folder (no path), in the folder's order.
    static QStringList GetTemplatesFilePaths(TTemplateDirectory pDirectory);
    static QStringList GetTemplatesNames(TTemplateDirectory pDirectory);
    static bool DoesUserTemplatesExist();
    static QStringList GetPreferedTemplatesNames();
    static QString GetPreferedTemplateFilePathByFileName(const QString& pFileName);
    // Creates the user folder and copies the installed templates it lacks; an existing copy is
    // never overwritten.
    static void EnsureThatUserTemplatesExist();

    static void EditTemplate(const QString& pTemplateName);
    static void ExportTemplate(QWidget* pOwner, const QString& pTemplateName);
    static void ImportTemplate(QWidget* pOwner);
    static void ResetTemplate(const QString& pTemplateName);

    // How the file dialogs and the editor are shown; tests answer them without a user. An
    // empty answer is a cancel.
    static std::function<QString(QWidget* pOwner, const QString& pInitialPath)>
        OnChooseExportTarget;
    static std::function<QString(QWidget* pOwner)> OnChooseImportSource;
    // Opens the editor on the template file; the editor saves it itself.
    static std::function<void(const QString& pFileName)> OnEditTemplate;
    // Forgets the cached folders (tests change the user's home).
    static void ResetPaths();
};
