/*
 * Carries out the copy, move, rename and delete requests that a TQuorFileOperation describes, and
 * returns a TQuorFileOperationResult with a numeric error code. Execute validates the request and
 * asks for confirmation unless soNoConfirmation is set. For copy and move it creates a missing
 * destination folder, then handles each source in turn under a progress display from MakeProgress,
 * which SetProgressFactory can replace. The helpers do the file-system work through
 * std::filesystem with error codes rather than exceptions, and turn errno values into codes
 * through ErrnoToWinError. A name collision is resolved by a unique name, a folder merge or a
 * replacement through a staging copy.
 */
#include "shell/dialogs/TShellFileOperationService.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/files/RenameNoReplace.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "system/shell/TQuorTrash.h"
#include "ui/progress/TProgressDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

namespace
{
// Error codes this file reports itself, alongside those that come from ErrnoToWinError.
constexpr quint32 cAccessDenied = 5;
constexpr quint32 cInvalidParameter = 87;
constexpr quint32 cAlreadyExists = 183;
constexpr quint32 cCancelled = 1223;

TShellFileOperationService::TProgressFactory& ProgressFactory()
{
    // One factory serves the whole process. While it is empty, MakeProgress builds a
    // TProgressDialog itself.
    static TShellFileOperationService::TProgressFactory factory;
    return factory;
}

// The progress display of an operation: none when silenced.
std::unique_ptr<IQuorProgressControl> MakeProgress(const TQuorFileOperation& pOperation)
{
    if (pOperation.Options().Contains(soSilent))
        return nullptr;
    const QString title =
        pOperation.Title().isEmpty() ? QStringLiteral("Dateivorgang") : pOperation.Title();
    if (ProgressFactory())
        return ProgressFactory()(title);
    auto progress = std::make_unique<TProgressDialog>(
        nullptr, title, QStringLiteral("Zu erledigen:"), QStringLiteral("Erledigt:"), 500);
    progress->SetCaptionCancel(QStringLiteral("Abbrechen"));
    progress->SetCaptionFrame(QStringLiteral("Fortschritt"));
    return progress;
}

bool Asks(const TQuorFileOperation& pOperation)
{
    // soNoConfirmation turns off every question asked here, including the one about creating a
    // folder.
    return !pOperation.Options().Contains(soNoConfirmation);
}

bool Confirm(const QString& pQuestion)
{
    return TDialog::Show(pQuestion, dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drYes) ==
           drYes;
}

std::filesystem::path FsPath(const QString& pPath)
{
    // encodeName gives the local byte encoding of file names, so non-ASCII names survive the
    // conversion.
    return std::filesystem::path(QFile::encodeName(pPath).toStdString());
}

// Copies a file or a whole tree; links are copied as links.
quint32 CopyTree(const QString& pSource, const QString& pTarget)
{
    std::error_code error;
    std::filesystem::copy(FsPath(pSource), FsPath(pTarget),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks,
                          error);
    // 0 means success. No overwrite option is given, so an existing file at pTarget makes the copy
    // fail.
    return error ? ErrnoToWinError(error.value()) : 0;
}

// Renames in place, or copies and removes across file systems; the source stays until the copy
// is complete, so a failed move loses nothing. Never replaces what exists at the target, even when
// it appeared after the caller looked.
quint32 MoveTree(const QString& pSource, const QString& pTarget)
{
    // RenameNoReplace answers 0 or an errno value. EXDEV, meaning a different file system, falls
    // through to copy and remove.
    const int renamed = RenameNoReplace(pSource, pTarget);
    if (renamed == 0)
        return 0;
    if (renamed == EEXIST)
        return cAlreadyExists;
    if (renamed != EXDEV)
        return ErrnoToWinError(renamed);
    std::error_code error;
    if (const quint32 copied = CopyTree(pSource, pTarget))
    {
        // The partial copy is removed so the target does not keep half a tree, and the source
        // stays untouched.
        std::filesystem::remove_all(FsPath(pTarget), error);
        return copied;
    }
    // Reached only after a complete copy.
    std::filesystem::remove_all(FsPath(pSource), error);
    return error ? ErrnoToWinError(error.value()) : 0;
}

quint32 Transfer(const TQuorFileOperation& pOperation, const QString& pSource,
                 const QString& pTarget)
{
    return pOperation.Operation() == otMove ? MoveTree(pSource, pTarget)
                                            : CopyTree(pSource, pTarget);
}

bool Exists(const QString& pPath)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at pPath counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(pPath), error));
}

bool IsRealFolder(const QString& pPath)
{
    std::error_code error;
    // A link to a folder is not a real folder here, so it is replaced rather than merged into.
    return std::filesystem::is_directory(std::filesystem::symlink_status(FsPath(pPath), error));
}

// Takes away what a replace supersedes: into the trash when the caller asked for undo, so the
// user can get it back, else for good.
quint32 RemoveReplaced(const QString& pPath, bool pToTrash)
{
    if (pToTrash)
        return TQuorTrash::MoveToTrash(pPath);
    std::error_code error;
    std::filesystem::remove_all(FsPath(pPath), error);
    return error ? ErrnoToWinError(error.value()) : 0;
}

// Replaces pTarget by pSource. The new content is complete beside the target before the target
// goes, so a failed copy leaves the existing one as it was.
quint32 ReplaceWith(const TQuorFileOperation& pOperation, const QString& pSource,
                    const QString& pTarget, bool pToTrash)
{
    const QString staging = TPath::GetUniqueFileName(pTarget);
    // The target is removed only after the content is complete in staging.
    if (const quint32 code = Transfer(pOperation, pSource, staging))
        return code;
    if (const quint32 code = RemoveReplaced(pTarget, pToTrash))
    {
        std::error_code error;
        std::filesystem::remove_all(FsPath(staging), error);
        return code;
    }
    std::error_code error;
    // rename may replace its target, but the target was removed just above.
    std::filesystem::rename(FsPath(staging), FsPath(pTarget), error);
    return error ? ErrnoToWinError(error.value()) : 0;
}

// Brings a folder into an existing folder of the same name: what only the target holds stays,
// sub-folders of the same name are merged, and only same-named files are replaced. A move takes
// the source folder away once everything in it has arrived.
quint32 MergeInto(const TQuorFileOperation& pOperation, const QString& pSource,
                  const QString& pTarget, bool pToTrash)
{
    // Hidden and system entries are included so that nothing in the source is left behind; "." and
    // ".." are excluded.
    const QStringList names = QDir(pSource).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
    {
        const QString source = pSource + u'/' + name;
        const QString target = pTarget + u'/' + name;
        quint32 code = 0;
        // A free name is transferred, two real folders are merged recursively, and anything else
        // is replaced.
        if (!Exists(target))
            code = Transfer(pOperation, source, target);
        else if (IsRealFolder(source) && IsRealFolder(target))
            code = MergeInto(pOperation, source, target, pToTrash);
        else
            code = ReplaceWith(pOperation, source, target, pToTrash);
        // The first failure stops the merge, and entries already handled stay where they went.
        if (code)
            return code;
    }
    // rmdir succeeds only on an empty folder, which is the case once every entry has moved out.
    if (pOperation.Operation() == otMove && !QDir().rmdir(pSource))
        return ErrnoToWinError(errno);
    return 0;
}
} // namespace

void TShellFileOperationService::SetProgressFactory(TProgressFactory pFactory)
{
    ProgressFactory() = std::move(pFactory);
}

TQuorFileOperationResult TShellFileOperationService::Execute(const TQuorFileOperation& pOperation)
{
    TQuorFileOperationResult result;
    const TQuorShowOptions options = pOperation.Options();
    // soSilent hides error dialogs as well as progress.
    const bool showErrors = !options.Contains(soNoErrorUI) && !options.Contains(soSilent);
    auto fail = [&](quint32 pCode, const QString& pPath) {
        result.ErrorCode = pCode;
        // A cancellation is recorded in the result but never shown as an error.
        if (showErrors && pCode != cCancelled)
            TDialog::ShowError(pCode, pPath);
        return result;
    };
    const QStringList sources = pOperation.SourceFiles();
    // An empty source list is refused before any question is asked.
    if (sources.isEmpty())
        return fail(cInvalidParameter, QString());

    if (pOperation.Operation() == otDelete)
    {
        // soAllowUndo selects the trash wording. One item is named, and several are counted, as in
        // "diese 3 Elemente".
        const QString question =
            options.Contains(soAllowUndo)
                ? (sources.size() == 1
                       ? QStringLiteral("Möchten Sie \"%1\" in den Papierkorb verschieben?")
                             .arg(QFileInfo(sources.constFirst()).fileName())
                       : QStringLiteral("Möchten Sie diese %1 Elemente in den Papierkorb "
                                        "verschieben?")
                             .arg(sources.size()))
                : (sources.size() == 1
                       ? QStringLiteral("Möchten Sie \"%1\" endgültig löschen?")
                             .arg(QFileInfo(sources.constFirst()).fileName())
                       : QStringLiteral("Möchten Sie diese %1 Elemente endgültig löschen?")
                             .arg(sources.size()));
        if (Asks(pOperation) && !Confirm(question))
        {
            result.Aborted = true;
            return fail(cCancelled, QString());
        }
        // Deletion is left to TQuorFileOperation::DeleteSources. Its error is shown with all
        // source paths, one per line.
        result = TQuorFileOperation::DeleteSources(pOperation);
        if (!result.Success && showErrors)
            TDialog::ShowError(result.ErrorCode, sources.join(u'\n'));
        return result;
    }

    if (pOperation.Destination().isEmpty())
        return fail(cInvalidParameter, QString());
    // Protected paths may be copied from, but not moved or renamed.
    for (const QString& source : sources)
        if (pOperation.Operation() != otCopy && TQuorFileOperation::IsProtectedPath(source))
            return fail(cAccessDenied, source);

    if (pOperation.Operation() == otRename)
    {
        if (sources.size() != 1)
            return fail(cInvalidParameter, QString());
        const QString source = sources.constFirst();
        // A destination without a slash is a new name in the source's own folder, so renaming
        // "/a/b.txt" to "c.txt" targets "/a/c.txt".
        QString target = pOperation.Destination().contains(u'/')
                             ? pOperation.Destination()
                             : QFileInfo(source).path() + u'/' + pOperation.Destination();
        if (Exists(target))
        {
            if (!options.Contains(soRenameCollision))
                return fail(cAlreadyExists, target);
            // With soRenameCollision the rename goes to a free variant of the target name instead
            // of failing.
            target = TPath::GetUniqueFileName(target);
        }
        // MoveTree never replaces an existing target either, so a file that appears after the
        // check is not overwritten.
        if (const quint32 code = MoveTree(source, target))
            return fail(code, source);
        result.Success = true;
        return result;
    }

    const QString folder = QDir::cleanPath(pOperation.Destination());
    if (!QFileInfo(folder).isDir())
    {
        // soNoConfirmMkDir skips only this question, and the folder is then created without
        // asking.
        const bool askMkDir = Asks(pOperation) && !options.Contains(soNoConfirmMkDir);
        if (askMkDir &&
            !Confirm(QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden. Soll er erstellt "
                                    "werden?")
                         .arg(folder)))
        {
            result.Aborted = true;
            return fail(cCancelled, QString());
        }
        // mkpath also creates any missing parent folders.
        if (!QDir().mkpath(folder))
            return fail(ErrnoToWinError(errno), folder);
    }
    const std::unique_ptr<IQuorProgressControl> progress = MakeProgress(pOperation);
    if (progress)
    {
        // One step per source, whether it is transferred, skipped or merged.
        progress->SetMax(int(sources.size()));
        progress->Show();
    }
    for (const QString& source : sources)
    {
        if (progress)
        {
            // What is done stays done; the rest is left where it is.
            if (progress->IsCancelled())
            {
                progress->Close();
                result.Aborted = true;
                return fail(cCancelled, QString());
            }
            progress->StepIt(1, source, folder);
        }
        const QString cleanSource = QDir::cleanPath(source);
        // A folder never goes into itself or below itself.
        if (folder == cleanSource || folder.startsWith(cleanSource + u'/'))
            return fail(cAccessDenied, source);
        // With soFilesOnly, folders among the sources are skipped without a message.
        if (options.Contains(soFilesOnly) && QFileInfo(source).isDir())
            continue;
        QString target = folder + u'/' + QFileInfo(cleanSource).fileName();
        if (Exists(target))
        {
            // A source copied into its own folder always gets a unique name, since it cannot
            // replace itself.
            if (options.Contains(soRenameCollision) || target == cleanSource)
                target = TPath::GetUniqueFileName(target);
            else if (Asks(pOperation) &&
                     !Confirm(QStringLiteral("\"%1\" ist bereits vorhanden. Möchten Sie es "
                                             "ersetzen?")
                                  .arg(QFileInfo(target).fileName())))
            {
                // Declining skips only this item. The result is marked Aborted, the loop goes on,
                // and Success is still set at the end.
                result.Aborted = true;
                continue;
            }
            else
            {
                const bool toTrash = options.Contains(soAllowUndo);
                // Only two real folders are merged; a file, a link or a mix replaces the target as
                // a whole.
                const quint32 code = IsRealFolder(cleanSource) && IsRealFolder(target)
                                         ? MergeInto(pOperation, cleanSource, target, toTrash)
                                         : ReplaceWith(pOperation, cleanSource, target, toTrash);
                if (code)
                    return fail(code, target);
                continue;
            }
        }
        // No collision remains here. If a file appears meanwhile, the copy or the no-replace
        // rename fails rather than overwriting it.
        if (const quint32 code = Transfer(pOperation, source, target))
            return fail(code, source);
    }
    if (progress)
        progress->Close();
    // Also reached when items were declined, so Success and Aborted can both be set.
    result.Success = true;
    return result;
}
