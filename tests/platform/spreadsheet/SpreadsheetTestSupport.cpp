/*
 * Rewrites a single entry of an existing zip package with libzip: the entry is deleted, or added
 * as new content that overwrites an entry of the same name, and zip_close then writes the changed
 * archive back to disk.
 */
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

void RewritePackagePart(const QString& pFileName, const QString& pPart, const QByteArray& pContent,
                        bool pRemove)
{
    int error = 0;
    // Flags 0 open an existing archive only; a missing file fails with the reason in error, and
    // the ASSERT returns from the helper.
    zip_t* archive = zip_open(QFile::encodeName(pFileName).constData(), 0, &error);
    ASSERT_NE(nullptr, archive) << "zip error " << error;
    const QByteArray name = pPart.toUtf8();
    if (pRemove)
    {
        // The name must match the entry exactly, since no lookup flags are given.
        const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
        ASSERT_GE(index, 0) << name.constData();
        zip_delete(archive, static_cast<zip_uint64_t>(index));
    }
    else
    {
        // The source must outlive zip_close, which reads it.
        static QByteArray keep;
        // A second call overwrites keep; by then the previous archive has already been closed, so
        // nothing still reads the old bytes. The final 0 tells libzip not to free this buffer.
        keep = pContent;
        zip_source_t* source = zip_source_buffer(archive, keep.constData(), keep.size(), 0);
        ASSERT_NE(nullptr, source);
        // ZIP_FL_OVERWRITE replaces an entry with the same name instead of failing on the
        // duplicate.
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Changes reach the file only here; on failure the archive's own message explains why.
    ASSERT_EQ(0, zip_close(archive)) << zip_strerror(archive);
}
