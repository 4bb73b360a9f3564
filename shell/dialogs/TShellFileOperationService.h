#pragma once

#include "core/utils/TQuorFileOperation.h"

#include <functional>
#include <memory>

class IQuorProgressControl;

// The shell's file operations on our own engine: copy, move and rename with a free name on a
// collision when asked, deletion to the trash, questions and error messages through the dialog
// service unless the options silence them. The program installs it at start-up.
class TShellFileOperationService : public IQuorFileOperationService
{
public:
    using TProgressFactory = std::function<std::unique_ptr<IQuorProgressControl>(const QString&)>;

    TQuorFileOperationResult Execute(const TQuorFileOperation& pOperation) override;

    // Makes the progress display of an operation that is not silent; null restores the progress
    // dialog, which appears only when the work takes a while.
    static void SetProgressFactory(TProgressFactory pFactory);
};
