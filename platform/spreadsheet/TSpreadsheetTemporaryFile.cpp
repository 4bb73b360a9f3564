#include "platform/spreadsheet/TSpreadsheetTemporaryFile.h"

#include "platform/spreadsheet/ESpreadsheetError.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/SysErrorMessage.h"
#include "core/files/Files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

TSpreadsheetTemporaryFile::TSpreadsheetTemporaryFile(const QString& pTarget) : fTarget(pTarget)
{
    if (pTarget.isEmpty())
        throw ESpreadsheetError(QStringLiteral("TSpreadsheetTemporaryFile: no file name given"));
    fTemporaryName = QStringLiteral("%1.~%2.tmp")
                         .arg(pTarget)
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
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
    fCommitted = true;
}
