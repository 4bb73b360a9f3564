#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A program as the desktop describes it in its desktop entry.
struct TDesktopEntry
{
    QString fId;   // "org.gnome.TextEditor.desktop"
    QString fName; // the German name where the entry has one
    QString fExec;
    QString fIcon;
    QStringList fMimeTypes;

    bool IsValid() const { return !fId.isEmpty() && !fExec.isEmpty(); }
    // The command line for the files: the entry's field codes (%f %F %u %U %i %c %k) expanded;
    // files the program cannot take in one go are left to the caller.
    QStringList CommandLine(const QStringList& pFiles) const;
    // Whether one start takes several files (%F or %U).
    bool TakesSeveralFiles() const;
};

// The programs of the desktop for a file type, read from the desktop entries and the
// associations (mimeapps.list, mimeinfo.cache) below the XDG folders. Nothing here needs a
// desktop session.
class TDesktopEntries
{
public:
    TDesktopEntries() = delete;

    // The programs that open a file, the default one first.
    static QList<TDesktopEntry> ProgramsFor(const QString& pFileName);
    static TDesktopEntry DefaultProgramFor(const QString& pFileName);
    static TDesktopEntry Find(const QString& pDesktopId);
    // Starts the program with the files, detached. False and a German message when it cannot.
    static bool Launch(const TDesktopEntry& pEntry, const QStringList& pFiles, QString* pError);
    // Opens the files with their default programs: xdg-open where present, else the desktop
    // entries. False and a German message when a file has no program.
    static bool Open(const QStringList& pFiles, QString* pError);
    // The program that replaces xdg-open; tests put in their own. Empty restores the search.
    static void SetOpenerProgram(const QString& pProgram);
    // Forgets what was read, so that changed entries are read again.
    static void Reset();
};
