/*
 * Records a file in the desktop's XBEL list of recently used documents. Add reads the whole list
 * into a DOM tree and finds the bookmark whose href equals the file's URL, or creates one with its
 * MIME type. It then renews the bookmark's timestamps and lets NoteApplication count this
 * program's use in the bookmark's metadata. The tree is written back through a QSaveFile.
 * ChildNamed and EnsureChild look up and create children by their full prefixed tag names.
 */
#include "core/paths/TRecentlyUsedDocuments.h"

#include "core/files/Files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace
{
// Element and attribute names keep their namespace prefixes: the list is read without namespace
// processing, so that the entries of other programs are written back exactly as they were.
QDomElement ChildNamed(const QDomElement& pParent, const QString& pName)
{
    // Returns a null element when there is no such child; only the first match is ever used.
    return pParent.firstChildElement(pName);
}

// The existing first child is returned unchanged; otherwise a new empty child is appended at the
// end of pParent.
QDomElement EnsureChild(QDomDocument& pDocument, QDomElement pParent, const QString& pName)
{
    QDomElement child = ChildNamed(pParent, pName);
    if (child.isNull())
    {
        child = pDocument.createElement(pName);
        pParent.appendChild(child);
    }
    return child;
}

// An existing "bookmark:application" with this program's name has its count raised and its stamp
// renewed; otherwise a new entry with count 1 is appended.
void NoteApplication(QDomDocument& pDocument, QDomElement pBookmark, const QString& pStamp)
{
    // ChildNamed on a null element yields a null element, so a bookmark lacking either "info" or
    // "metadata" lands in the branch below, which reuses an "info" that is already there.
    QDomElement metadata =
        ChildNamed(ChildNamed(pBookmark, QStringLiteral("info")), QStringLiteral("metadata"));
    if (metadata.isNull())
    {
        QDomElement info = EnsureChild(pDocument, pBookmark, QStringLiteral("info"));
        metadata = pDocument.createElement(QStringLiteral("metadata"));
        metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
        info.appendChild(metadata);
    }
    QDomElement applications =
        EnsureChild(pDocument, metadata, QStringLiteral("bookmark:applications"));
    const QString name = QCoreApplication::applicationName();
    for (QDomElement application =
             applications.firstChildElement(QStringLiteral("bookmark:application"));
         !application.isNull();
         application = application.nextSiblingElement(QStringLiteral("bookmark:application")))
    {
        if (application.attribute(QStringLiteral("name")) == name)
        {
            // A missing or non-numeric count reads as 0, so such an entry is set to 1.
            application.setAttribute(QStringLiteral("count"),
                                     application.attribute(QStringLiteral("count")).toInt() + 1);
            application.setAttribute(QStringLiteral("modified"), pStamp);
            return;
        }
    }
    QDomElement application = pDocument.createElement(QStringLiteral("bookmark:application"));
    application.setAttribute(QStringLiteral("name"), name);
    // Only the file name is recorded. The whole command is quoted, for example "'myapp %u'", with
    // %u as the placeholder for the document URL.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    application.setAttribute(QStringLiteral("exec"), u'\'' + program + QStringLiteral(" %u'"));
    application.setAttribute(QStringLiteral("modified"), pStamp);
    application.setAttribute(QStringLiteral("count"), 1);
    applications.appendChild(application);
}
} // namespace

QString TRecentlyUsedDocuments::FileName()
{
    // Qt's generic data folder, which on Linux follows XDG_DATA_HOME and defaults to
    // "~/.local/share".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

bool TRecentlyUsedDocuments::Add(const QString& pPath)
{
    const QFileInfo fileInfo(pPath);
    // Folders and missing files are refused. QFileInfo follows symbolic links, so a link to a
    // regular file counts as a file.
    if (pPath.isEmpty() || !fileInfo.isFile())
        return false;

    const QString fileName = FileName();
    QDomDocument document;
    QFile existing(fileName);
    // A list that does not exist yet is not an error; a new one is started below.
    if (existing.exists())
    {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = existing.readAll();
        existing.close();
        // An empty or whitespace-only file counts as having no list. Content that does not parse
        // returns false before anything is written.
        if (!content.trimmed().isEmpty() && !document.setContent(content))
            return false;
    }
    QDomElement root = document.documentElement();
    if (root.isNull())
    {
        // A fresh document drops any nodes that parsed without a root element, such as a lone
        // comment.
        document = QDomDocument();
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        // The root declares the "bookmark" and "mime" prefixes that the child elements use.
        root = document.createElement(QStringLiteral("xbel"));
        root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        root.setAttribute(QStringLiteral("xmlns:bookmark"),
                          QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks"));
        root.setAttribute(QStringLiteral("xmlns:mime"),
                          QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
        document.appendChild(root);
    }
    else if (root.tagName() != QLatin1String("xbel"))
        return false;

    const QUrl url = QUrl::fromLocalFile(fileInfo.absoluteFilePath());
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QDomElement bookmark;
    for (QDomElement entry = root.firstChildElement(QStringLiteral("bookmark")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("bookmark")))
    {
        // The hrefs are compared as parsed URLs, not as text. The first match wins, and any later
        // duplicates are left alone.
        if (QUrl(entry.attribute(QStringLiteral("href"))) == url)
        {
            bookmark = entry;
            break;
        }
    }
    if (bookmark.isNull())
    {
        bookmark = document.createElement(QStringLiteral("bookmark"));
        // The href is stored in percent-encoded form, so a space in the file name is written as
        // %20.
        bookmark.setAttribute(QStringLiteral("href"), QString::fromUtf8(url.toEncoded()));
        bookmark.setAttribute(QStringLiteral("added"), stamp);
        QDomElement info = document.createElement(QStringLiteral("info"));
        QDomElement metadata = document.createElement(QStringLiteral("metadata"));
        metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
        QDomElement mime = document.createElement(QStringLiteral("mime:mime-type"));
        // The MIME type is set only when the bookmark is created and is not refreshed on later
        // uses.
        mime.setAttribute(QStringLiteral("type"),
                          QMimeDatabase().mimeTypeForFile(fileInfo.absoluteFilePath()).name());
        metadata.appendChild(mime);
        info.appendChild(metadata);
        bookmark.appendChild(info);
        root.appendChild(bookmark);
    }
    // "modified" and "visited" are renewed on every call, while "added" keeps the time of the
    // first one.
    bookmark.setAttribute(QStringLiteral("modified"), stamp);
    bookmark.setAttribute(QStringLiteral("visited"), stamp);
    NoteApplication(document, bookmark, stamp);

    // The folder is created before the file is opened; if that fails, false is returned and the
    // old list is not touched.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // Replaced as a whole, so that the desktop never reads a half-written list.
    QSaveFile file(fileName);
    // Written with an indentation of two spaces per level.
    const QByteArray content = document.toByteArray(2);
    // A failed open or a short write returns false without reaching CommitWhole, and an
    // uncommitted QSaveFile leaves the old list in place.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           CommitWhole(file);
}
