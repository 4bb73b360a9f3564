#pragma once

#include "core/errors/Exceptions.h"

// A failure of an import: a source that cannot be found, opened or read, or a row that could not
// be stored. The import starter reports it to the user.
class EImportException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};

// A condition of the source the user can fix (a file of the wrong kind).
class EImportPredictableException : public EImportException
{
public:
    using EImportException::EImportException;
};

// The source has no row left after the rows to skip. The message names the file and its rows.
class EImportNotEnoughRowsException : public EImportException
{
public:
    explicit EImportNotEnoughRowsException(const QString& pMessage = QString())
        : EImportException(pMessage)
    {}

    // pSource is the message's subject, the file or sheet ("Die Datei \"...\""), which holds
    // pRows rows, no more than the pSkipped rows to skip.
    static EImportNotEnoughRowsException Skipping(const QString& pSource, int pRows, int pSkipped)
    {
        const QString rows =
            pRows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(pRows);
        const QString skipped =
            pSkipped == 1 ? QStringLiteral("soll 1") : QStringLiteral("sollen %1").arg(pSkipped);
        return EImportNotEnoughRowsException(
            QStringLiteral("%1 enthält nur %2; davon %3 übersprungen werden.")
                .arg(pSource, rows, skipped));
    }
};

// The worksheet or database table the settings name is not there or cannot be queried.
class EImportTableNotFoundException : public EImportException
{
public:
    using EImportException::EImportException;
};

// Debits of a payment file would go into an own account for which debits are switched off.
class EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException : public EImportException
{
public:
    using EImportException::EImportException;
};
