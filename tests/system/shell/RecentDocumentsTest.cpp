// The recently used paths enter the desktop's recent documents, where the namespace's Recent
// folder finds them.
#include "core/paths/TRecentlyUsedDocuments.h"
#include "core/paths/TRecentlyUsedPaths.h"
#include "system/shell/TNamespaceProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Returns an empty array when the file cannot be opened, so a missing list compares as empty
// instead of stopping the test.
QByteArray ReadBytes(const QString& pPath)
{
    QFile file(pPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders first; the ASSERT on a failed open returns only from this helper,
// not from the calling test.
void WriteBytes(const QString& pPath, const QByteArray& pContent)
{
    QDir().mkpath(QFileInfo(pPath).absolutePath());
    QFile file(pPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pContent);
}

TEST(RecentlyUsedPaths, ExistingFilesAreEnteredInTheDesktopsRecentDocumentsOnce)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Lastschriften März.xml"));
    WriteBytes(file, "<Document/>");
    // Another program's entry must survive our additions.
    WriteBytes(TRecentlyUsedDocuments::FileName(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<xbel version=\"1.0\" "
               "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">"
               "<bookmark href=\"file:///tmp/other.txt\" added=\"2024-01-01T08:00:00Z\"/>"
               "</xbel>");

    TRecentlyUsedPaths list(10);
    list.Add(file);
    list.Add(file);
    list.Add(folder.path());
    // Three adds give a count of 2: adding the same file a second time creates no new entry, and
    // the folder is counted here even though the desktop's list leaves it out.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(TNamespaceProvider::RecentFiles(),
              QStringList({QStringLiteral("/tmp/other.txt"), file}))
        << "the folder is no document, and the file is entered once";
    const QString content = QString::fromUtf8(ReadBytes(TRecentlyUsedDocuments::FileName()));
    // The seeded entry has neither a count attribute nor a mime element, so both of these checks
    // can only pass through our additions.
    EXPECT_TRUE(content.contains(QStringLiteral("count=\"2\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("mime:mime-type"))) << content.toStdString();

    // A list damaged by someone else is not replaced by ours.
    WriteBytes(TRecentlyUsedDocuments::FileName(), "<xbel><bookmark");
    // Add reports failure on unparsable XML, and the next check shows the damaged bytes were left
    // exactly as written.
    EXPECT_FALSE(TRecentlyUsedDocuments::Add(file));
    EXPECT_EQ(ReadBytes(TRecentlyUsedDocuments::FileName()), QByteArray("<xbel><bookmark"));
    // Removes the list so later tests in the same home start without it.
    QFile::remove(TRecentlyUsedDocuments::FileName());
}
} // namespace
