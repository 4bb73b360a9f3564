#pragma once

#include <QDialog>

class QLineEdit;

// The small dialog of the background menu's "Neu > Verknüpfung": the user names a file, a folder
// or an address and the link's name; confirming makes the link in the folder (TQuorNewLink).
// A refusal is shown through the dialog service and the dialog stays open for a correction.
class TQuorNewLinkDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TQuorNewLinkDialog(const QString& pFolder, QWidget* pParent = nullptr);

    QLineEdit* TargetEdit() const { return fTarget; }
    QLineEdit* NameEdit() const { return fName; }
    // The link made; empty until the dialog was confirmed successfully.
    QString CreatedPath() const { return fCreatedPath; }

public slots:
    void accept() override;

private:
    void Browse();

    QString fFolder;
    QLineEdit* fTarget;
    QLineEdit* fName;
    QString fCreatedPath;
    // The name still follows the target until the user types one.
    bool fNameTyped = false;
};
