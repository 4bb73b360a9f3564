#pragma once

#include <QString>

// Renames pFrom to pTo only when nothing exists at pTo, in one step of the kernel, so a file that
// appears between a check and the rename is never overwritten. Answers 0 or the errno of the
// failure (EEXIST when the name is taken). File systems without the no-replace flag get a hard
// link and the removal of the old name, which is as safe; those without hard links either get a
// check-then-rename, the best they allow.
int RenameNoReplace(const QString& pFrom, const QString& pTo);
