#pragma once

#include "core/rtl/TSet.h"

#include <QString>
#include <QStringList>

#include <memory>

enum TQuorOperationType : quint8
{
    otCopy,
    otDelete,
    otMove,
    otRename
};

enum TQuorShowOption : quint8
{
    soAllowUndo,
    soFilesOnly,
    soNoConfirmation,
    soNoConfirmMkDir,
    soNoErrorUI,
    soRenameCollision,
    soSilent,
    soSimpleProgress
};
using TQuorShowOptions = TSet<TQuorShowOption, 8>;

class TQuorFileOperation;

// What a file operation reports back: success, whether the user aborted it, and the Windows-style
// error code of a failure (0 on success).
struct TQuorFileOperationResult
{
    bool Success = false;
    bool Aborted = false;
    quint32 ErrorCode = 0;
};

// The shell's file operation as the core library sees it; the shell controls may install their
// own implementation (with progress and questions) at start-up.
class IQuorFileOperationService
{
public:
    virtual ~IQuorFileOperationService() = default;
    virtual TQuorFileOperationResult Execute(const TQuorFileOperation& pOperation) = 0;
};

// A file operation over a list of source paths. Without an installed service, deletion goes to
// the desktop trash when undo is allowed and is permanent otherwise; it never asks anything.
// Copy, move and rename need the installed service (this form has no destination).
class TQuorFileOperation
{
public:
    // Kept sorted without duplicates (ignoring case); "folder/*" stands for the folder itself.
    void SetSourceFiles(const QStringList& pSourceFiles);
    const QStringList& SourceFiles() const { return fSourceFiles; }
    // The target folder of a copy or move, or the new path of a rename.
    const QString& Destination() const { return fDestination; }
    void SetDestination(const QString& pValue) { fDestination = pValue; }
    // The title of the progress display.
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& pValue) { fTitle = pValue; }

    TQuorOperationType Operation() const { return fOperation; }
    void SetOperation(TQuorOperationType pOperation) { fOperation = pOperation; }

    TQuorShowOptions Options() const { return fOptions; }
    void SetOptions(TQuorShowOptions pOptions) { fOptions = pOptions; }

    // True when the operation succeeded for every source.
    bool Execute();
    bool OperationAborted() const { return fOperationAborted; }
    quint32 LastErrorCode() const { return fLastErrorCode; }

    // Null restores the built-in implementation.
    static void SetService(std::shared_ptr<IQuorFileOperationService> pService);

    // "/", a mount root, the home folder itself and the system folders are never deleted,
    // moved or renamed by a file operation.
    static bool IsProtectedPath(const QString& pPath);
    // Deletes the sources without asking: to the trash with soAllowUndo, else for good. Stops at
    // the first failure; a protected path fails with access denied and nothing is touched.
    static TQuorFileOperationResult DeleteSources(const TQuorFileOperation& pOperation);

private:
    QStringList fSourceFiles;
    QString fDestination;
    QString fTitle;
    TQuorOperationType fOperation = otCopy;
    TQuorShowOptions fOptions;
    bool fOperationAborted = false;
    quint32 fLastErrorCode = 0;
};
