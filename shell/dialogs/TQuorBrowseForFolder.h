#pragma once

#include "system/shell/IItemIdList.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

enum TQuorBrowseFlag : quint8
{
    bfNewDialogStyle = 1u << 0,
    bfFileSystemOnly = 1u << 1,
    bfBrowseIncludeFiles = 1u << 2,
    bfEditBox = 1u << 3,
    bfBrowseForComputer = 1u << 4,
    bfReturnInvalidPath = 1u << 5
};
using TQuorBrowseFlags = quint8;

// The folder chooser over our own namespace. It shows the classic folder dialog (a tree below a
// root folder, optionally with a name field) or, on machines set up as "Server Core", the folder
// picker of the file dialog. The last folder chosen is remembered for the whole process and is
// where every new chooser starts.
class TQuorBrowseForFolder : public QObject
{
    Q_OBJECT

public:
    // Asked when OK is pressed in the folder picker; clearing pCanClose keeps it open.
    using TOnOkButtonClicked = std::function<void(QObject* pSender, bool& pCanClose)>;

    explicit TQuorBrowseForFolder(QObject* pOwner = nullptr);
    ~TQuorBrowseForFolder() override;

    QString Version() const;

    // Runs the dialog over the owner's window; true when a valid item was chosen.
    bool Execute();
    bool Execute(QWidget* pParentWnd);

    IItemIdListPtr ItemIdList() const { return fItemIdList; }
    void SetItemIdList(const IItemIdListPtr& pValue);
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    bool OKButtonEnabled() const { return fOKButtonEnabled; }
    void SetOKButtonEnabled(bool pValue);

    TQuorBrowseFlags Options() const { return fOptions; }
    void SetOptions(TQuorBrowseFlags pValue);
    QString RootedAtFileSystemFolder() const { return fRootedAtFileSystemFolder; }
    void SetRootedAtFileSystemFolder(const QString& pValue);
    QString Title() const { return fTitle; }
    void SetTitle(const QString& pValue) { fTitle = pValue; }
    TQuorShellFolder RootedAt() const { return fRootedAt; }
    void SetRootedAt(TQuorShellFolder pValue);
    QString Path() const;
    void SetPath(const QString& pValue);
    int DialogLeft() const;
    void SetDialogLeft(int pValue);
    int DialogTop() const;
    void SetDialogTop(int pValue);
    QString WindowTitle() const { return fWindowTitle; }
    void SetWindowTitle(const QString& pValue);
    QString DialogButtonCaption() const { return fDialogButtonCaption; }
    void SetDialogButtonCaption(const QString& pValue);

    std::function<void(QObject* pSender)> OnChange;
    TOnOkButtonClicked OnOkButtonClicked;
    std::function<void(QObject* pSender)> OnShow;
    std::function<void(QObject* pSender)> OnClose;

    // True when the folder picker is used instead of the classic dialog with these settings.
    bool UsesFolderPicker() const;
    // The dialog while it is open; null at all other times.
    QDialog* DialogHandle() const { return fDialogHandle; }
    // Forgets the last chosen folder of the process (for tests).
    static void ResetLastChosenFolder();

private:
    bool ExecuteClassic(QWidget* pParentWnd);
    bool ExecuteFolderPicker(QWidget* pParentWnd);
    void DoSelectionChange(const IItemIdListPtr& pSelected);
    bool DoOkButtonClicked();
    void PlaceDialog();
    void ApplyOkButton();

    QString fTitle;
    TQuorShellFolder fRootedAt = SF_DESKTOP;
    QPointer<QDialog> fDialogHandle;
    int fDialogTop = -1;
    int fDialogLeft = -1;
    bool fOKButtonEnabled = true;
    QString fWindowTitle;
    QString fDialogButtonCaption;
    TQuorBrowseFlags fOptions = bfNewDialogStyle | bfEditBox;
    QString fRootedAtFileSystemFolder;
    bool fReturnInvalidPathEnteredInDialog = false;
    IItemIdListPtr fItemIdList;
    IItemIdListPtr fRootedAtItemIdList;
};
