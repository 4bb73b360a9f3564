#pragma once

#include <QString>

// The question before an export replaces a file in its target folder, the same in the window and
// on a command line with a user: with "Nein" the export ends, and the user is told that nothing
// was written and nothing marked, so that an export never ends without a word.
namespace TOverwriteQuestion
{
// "Eine Datei mit dem Namen ... existiert bereits unter ...": pNames as the user reads them.
QString Text(const QString& pNames, const QString& pFolder);
// Asks pQuestion (do-not-ask-again key "OverwriteFile"); true when the file may be replaced.
// Any other answer than "Ja" (a closed window too) keeps the file; then it says that the export
// wrote nothing.
bool Ask(const QString& pQuestion);
// What the user is told after "Nein".
QString NothingWrittenText();
} // namespace TOverwriteQuestion
