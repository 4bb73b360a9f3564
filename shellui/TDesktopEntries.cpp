/*
 * Finds the programs registered for a file's MIME type through XDG desktop entries and mimeapps
 * lists, and starts them. A process-wide cache behind one mutex is filled on the first ProgramsFor
 * or Find call; Reset empties it so the next call reads the folders again. Launch expands an
 * entry's Exec line through CommandLine and starts detached processes. Open prefers an opener
 * program over looking up a default entry per file.
 */
#include "shellui/TDesktopEntries.h"

#include "system/shell/TNamespaceProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

namespace
{
QString Env(const char* pName, const QString& pDefault)
{
    const char* value = std::getenv(pName);
    // A variable that is set but empty counts as unset: an empty XDG_CONFIG_DIRS yields /etc/xdg.
    return value && *value ? QString::fromLocal8Bit(value) : pDefault;
}

QStringList ConfigDirs()
{
    QStringList dirs{TNamespaceProvider::SpecialFolderLocation(SF_APPDATA)};
    // The SF_APPDATA location comes first. The variable is split on colons with empty parts
    // dropped, so /a::/b gives /a and /b.
    dirs += Env("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    return dirs;
}

QStringList ApplicationDirs()
{
    QStringList dirs{TNamespaceProvider::SpecialFolderLocation(SF_LOCAL_APPDATA)};
    dirs += Env("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(u':', Qt::SkipEmptyParts);
    for (QString& dir : dirs)
        dir += QStringLiteral("/applications");
    return dirs;
}

// The groups of a key file as key -> value, the German localisation preferred.
QHash<QString, QHash<QString, QString>> ReadKeyFile(const QString& pFileName)
{
    QHash<QString, QHash<QString, QString>> groups;
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
        {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        auto& entries = groups[group];
        // The German name replaces Name and leaves the marker key @de, which makes a plain Name
        // read later be skipped, so the German name wins in either order. Every other key with a
        // bracket, and with it every other localisation, is dropped.
        if (key == QLatin1String("Name[de]") || key == QLatin1String("Name[de_DE]"))
            entries.insert(QStringLiteral("Name"), value),
                entries.insert(QStringLiteral("@de"), {});
        else if (key == QLatin1String("Name") && entries.contains(QStringLiteral("@de")))
            continue;
        else if (!key.contains(u'['))
            entries.insert(key, value);
    }
    return groups;
}

struct TCache
{
    // Guards every member; each public function that touches the cache locks it.
    QMutex lock;
    bool read = false;
    QHash<QString, TDesktopEntry> entries;
    QHash<QString, QStringList> defaults;   // mime type -> desktop ids, first wins
    QHash<QString, QStringList> associated; // mime type -> desktop ids
    // The program Open hands each file to; when empty, Open looks for xdg-open instead.
    QString opener;
};

TCache& Cache()
{
    static TCache cache;
    return cache;
}

void ReadEntries(TCache& pCache)
{
    // Earlier folders take precedence, as the lookup order of the XDG folders says.
    for (const QString& dir : ApplicationDirs())
    {
        QDir folder(dir);
        for (const QString& name : folder.entryList({QStringLiteral("*.desktop")}, QDir::Files))
        {
            // The first folder holding an id wins; later files of the same name are not read.
            if (pCache.entries.contains(name))
                continue;
            const auto groups = ReadKeyFile(folder.filePath(name));
            const auto main = groups.value(QStringLiteral("Desktop Entry"));
            TDesktopEntry entry;
            entry.fId = name;
            if (main.value(QStringLiteral("Type")) != QLatin1String("Application") ||
                main.value(QStringLiteral("Hidden")) == QLatin1String("true"))
            {
                pCache.entries.insert(name, entry); // hides entries of later folders
                continue;
            }
            entry.fName = main.value(QStringLiteral("Name"));
            entry.fExec = main.value(QStringLiteral("Exec"));
            entry.fIcon = main.value(QStringLiteral("Icon"));
            entry.fMimeTypes =
                main.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
            pCache.entries.insert(name, entry);
            for (const QString& type : entry.fMimeTypes)
                if (!pCache.associated[type].contains(name))
                    pCache.associated[type].append(name);
        }
    }
    QStringList lists;
    for (const QString& dir : ConfigDirs())
        lists << dir + QStringLiteral("/mimeapps.list");
    // List files are read in this order: each config folder's mimeapps.list, then each application
    // folder's mimeapps.list and defaults.list. Missing files add nothing.
    for (const QString& dir : ApplicationDirs())
        lists << dir + QStringLiteral("/mimeapps.list") << dir + QStringLiteral("/defaults.list");
    for (const QString& list : lists)
    {
        const auto groups = ReadKeyFile(list);
        const auto defaults = groups.value(QStringLiteral("Default Applications"));
        // Defaults keep the first place an id was seen, so ids from earlier lists rank higher.
        for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
            for (const QString& id : it.value().split(u';', Qt::SkipEmptyParts))
                if (!pCache.defaults[it.key()].contains(id))
                    pCache.defaults[it.key()].append(id);
        const auto added = groups.value(QStringLiteral("Added Associations"));
        // Added associations are put in front, so each later list's ids come before those of
        // earlier lists and before the entries' own types. Example: x added by one list, then y by
        // a later one, gives y, x.
        for (auto it = added.constBegin(); it != added.constEnd(); ++it)
            for (const QString& id : it.value().split(u';', Qt::SkipEmptyParts))
                if (!pCache.associated[it.key()].contains(id))
                    pCache.associated[it.key()].prepend(id);
    }
    pCache.read = true;
}

QString MimeTypeOf(const QString& pFileName)
{
    // Created on first use and kept. The type is judged from the file name and, where the file is
    // readable, from its contents.
    static QMimeDatabase database;
    return database.mimeTypeForFile(pFileName).name();
}
} // namespace

QStringList TDesktopEntry::CommandLine(const QStringList& pFiles) const
{
    // splitCommand honours quotes. Example: Exec "viewer --title=%c %f" with name Viewer and file
    // /tmp/a.png gives the arguments viewer, --title=Viewer and /tmp/a.png.
    QStringList arguments = QProcess::splitCommand(fExec);
    QStringList result;
    for (const QString& argument : arguments)
    {
        if (argument == QLatin1String("%F") || argument == QLatin1String("%U"))
        {
            for (const QString& file : pFiles)
                result << (argument == QLatin1String("%U")
                               ? QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())
                               : file);
            continue;
        }
        if (argument == QLatin1String("%i"))
        {
            // %i becomes two arguments, --icon and the icon name, or nothing when the entry has no
            // icon.
            if (!fIcon.isEmpty())
                result << QStringLiteral("--icon") << fIcon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i)
        {
            if (argument[i] != u'%' || i + 1 == argument.size())
            {
                expanded += argument[i];
                continue;
            }
            const QChar code = argument[++i];
            if (code == u'%')
                expanded += u'%';
            else if (code == u'f' && !pFiles.isEmpty())
                expanded += pFiles.first();
            else if (code == u'u' && !pFiles.isEmpty())
                expanded += QString::fromLatin1(QUrl::fromLocalFile(pFiles.first()).toEncoded());
            else if (code == u'c')
                expanded += fName;
            else if (code == u'k')
                expanded += fId;
        }
        // An argument that expanded to nothing is dropped rather than passed as an empty string,
        // so a lone %f with no files vanishes.
        if (!expanded.isEmpty())
            result << expanded;
    }
    return result;
}

bool TDesktopEntry::TakesSeveralFiles() const
{
    return fExec.contains(QLatin1String("%F")) || fExec.contains(QLatin1String("%U"));
}

QList<TDesktopEntry> TDesktopEntries::ProgramsFor(const QString& pFileName)
{
    const QString type = MimeTypeOf(pFileName);
    TCache& cache = Cache();
    QMutexLocker lock(&cache.lock);
    if (!cache.read)
        ReadEntries(cache);
    // Defaults come first, then the other associated ids not already listed. Ids without a cached
    // entry come back default-constructed and are filtered out by IsValid.
    QStringList ids = cache.defaults.value(type);
    for (const QString& id : cache.associated.value(type))
        if (!ids.contains(id))
            ids.append(id);
    QList<TDesktopEntry> result;
    for (const QString& id : ids)
    {
        const TDesktopEntry entry = cache.entries.value(id);
        if (entry.IsValid())
            result.append(entry);
    }
    return result;
}

TDesktopEntry TDesktopEntries::DefaultProgramFor(const QString& pFileName)
{
    const QList<TDesktopEntry> programs = ProgramsFor(pFileName);
    return programs.isEmpty() ? TDesktopEntry() : programs.first();
}

TDesktopEntry TDesktopEntries::Find(const QString& pDesktopId)
{
    TCache& cache = Cache();
    QMutexLocker lock(&cache.lock);
    if (!cache.read)
        ReadEntries(cache);
    return cache.entries.value(pDesktopId);
}

bool TDesktopEntries::Launch(const TDesktopEntry& pEntry, const QStringList& pFiles,
                             QString* pError)
{
    if (!pEntry.IsValid())
    {
        if (pError)
            *pError = QStringLiteral("Das Programm ist auf diesem System nicht eingetragen.");
        return false;
    }
    // A program that takes one file at a time is started once per file.
    const QList<QStringList> starts =
        pEntry.TakesSeveralFiles() || pFiles.size() <= 1 ? QList<QStringList>{pFiles} : [&] {
            QList<QStringList> single;
            for (const QString& file : pFiles)
                single.append({file});
            return single;
        }();
    // Example: three files with an Exec using %f start three processes. With %F, or with zero or
    // one file, there is a single start with all the files.
    for (const QStringList& files : starts)
    {
        QStringList command = pEntry.CommandLine(files);
        if (command.isEmpty())
            continue;
        const QString program = command.takeFirst();
        // The first failed start ends the loop with an error naming the entry or the program;
        // processes already started keep running.
        if (!QProcess::startDetached(program, command))
        {
            if (pError)
                *pError = QStringLiteral("Das Programm „%1“ konnte nicht gestartet werden.")
                              .arg(pEntry.fName.isEmpty() ? program : pEntry.fName);
            return false;
        }
    }
    return true;
}

bool TDesktopEntries::Open(const QStringList& pFiles, QString* pError)
{
    // The lock below is released at the end of its block, before DefaultProgramFor locks the same
    // non-recursive mutex again.
    QString opener;
    {
        TCache& cache = Cache();
        QMutexLocker lock(&cache.lock);
        opener = cache.opener;
    }
    if (opener.isEmpty())
        opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    for (const QString& file : pFiles)
    {
        // An opener gets each file in a process of its own; otherwise the file's default program
        // is launched. The first failure stops the loop, and an empty list does nothing and
        // succeeds.
        if (!opener.isEmpty())
        {
            if (!QProcess::startDetached(opener, {file}))
            {
                if (pError)
                    *pError = QStringLiteral("„%1“ konnte nicht geöffnet werden.")
                                  .arg(QFileInfo(file).fileName());
                return false;
            }
            continue;
        }
        const TDesktopEntry program = DefaultProgramFor(file);
        if (!program.IsValid())
        {
            if (pError)
                *pError = QStringLiteral("Für „%1“ ist kein Programm zum Öffnen eingetragen.")
                              .arg(QFileInfo(file).fileName());
            return false;
        }
        if (!Launch(program, {file}, pError))
            return false;
    }
    return true;
}

void TDesktopEntries::SetOpenerProgram(const QString& pProgram)
{
    TCache& cache = Cache();
    QMutexLocker lock(&cache.lock);
    cache.opener = pProgram;
}

void TDesktopEntries::Reset()
{
    TCache& cache = Cache();
    QMutexLocker lock(&cache.lock);
    // The opener is left as it is; the next ProgramsFor or Find reads the folders again.
    cache.read = false;
    cache.entries.clear();
    cache.defaults.clear();
    cache.associated.clear();
}
