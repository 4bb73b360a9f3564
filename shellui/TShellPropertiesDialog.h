#pragma once

#include <QDialog>

class TNodewalk;

// The properties of the cursor's current object (or of its selection): name, type, place, size,
// contents and dates, as the file managers show them.
class TShellPropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TShellPropertiesDialog(TNodewalk& pNodewalk, QWidget* pParent = nullptr);
};
