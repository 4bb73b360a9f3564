/*
 * Picks a random name beside the target, and for private access creates that file owner-only at
 * once. Commit renames it over the target, and the destructor deletes it when no Commit succeeded.
 */
#include "platform/spreadsheet/TSpreadsheetTemporaryFile.h"

#include "platform/spreadsheet/ESpreadsheetError.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/SysErrorMessage.h"
#include "core/files/Files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

TSpreadsheetTemporaryFile::TSpreadsheetTemporaryFile(const QString& pTarget, TFileAccess pAccess)
    : fTarget(pTarget)
{
    if (pTarget.isEmpty())
        throw ESpreadsheetError(QStringLiteral("TSpreadsheetTemporaryFile: no file name given"));
    // For example, "out.xlsx" gives "out.xlsx.~0012ab9f.tmp": the 32-bit random number written as
    // eight zero-padded hex digits.
    fTemporaryName = QStringLiteral("%1.~%2.tmp")
                         .arg(pTarget)
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    // A shared file is left for the writer to create with its usual mode.
    if (pAccess == faShared)
        return;
    // O_EXCL fails rather than reuse a file already under that name, so mode 0600 applies to a
    // file made here. The descriptor is closed at once because the writers open the file by name.
    const int fd = ::open(QFile::encodeName(fTemporaryName).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ESpreadsheetError(QStringLiteral("TSpreadsheetTemporaryFile: %1: %2")
                                    .arg(fTarget, SysErrorMessageText(ErrnoToWinError(errno))));
    ::close(fd);
}

TSpreadsheetTemporaryFile::~TSpreadsheetTemporaryFile()
{
    if (!fCommitted)
        DeleteFile(fTemporaryName, true);
}

void TSpreadsheetTemporaryFile::Commit()
{
    if (std::rename(QFile::encodeName(fTemporaryName).constData(),
                    QFile::encodeName(fTarget).constData()) != 0)
        throw ESpreadsheetError(QStringLiteral("TSpreadsheetTemporaryFile: %1: %2")
                                    .arg(fTarget, SysErrorMessageText(ErrnoToWinError(errno))));
    // Set only after a successful rename, so after a failed Commit the destructor still deletes
    // the temporary file.
    fCommitted = true;
}
