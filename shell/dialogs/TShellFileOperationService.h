#pragma once

#include "core/utils/TQuorFileOperation.h"

// The shell's file operations on our own engine: copy, move and rename with a free name on a
// collision when asked, deletion to the trash, questions and error messages through the dialog
// service unless the options silence them. The program installs it at start-up.
class TShellFileOperationService : public IQuorFileOperationService
{
public:
    TQuorFileOperationResult Execute(const TQuorFileOperation& pOperation) override;
};
