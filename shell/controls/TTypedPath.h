#pragma once

#include <QString>

class QLineEdit;

// A path as the user typed or pasted it, made into one the namespace reads: blanks and a pair of
// quotes around it removed, a "file:" address turned into its path, and "~" at the start standing
// for the home folder. Any other text comes back as it was.
QString TypedPath(const QString& pText);

// Completes the path in the edit as far as the folder's names allow, as a shell completes on Tab:
// to the longest start that all names beginning with the typed part share, and with a "/" after
// the one folder it names. Hidden names are offered once their leading dot is typed; pFoldersOnly
// leaves files out. True when the text grew.
bool CompleteTypedPath(QLineEdit* pEdit, bool pFoldersOnly);

// Gives a path edit the keys of a file dialog's name field: Return and Enter apply what is typed
// also while the completion list is open (the list is closed, then the edit gets the key), and
// Tab completes the typed path (CompleteTypedPath) instead of leaving the field while there is
// something to complete. pKeyTarget is the widget that has the focus for the edit when that is
// not the edit itself (an editable combo box hands its keys on to its edit).
void AddTypedPathKeys(QLineEdit* pEdit, bool pFoldersOnly, QWidget* pKeyTarget = nullptr);
