#pragma once

#include "system/shell/IItemIdList.h"
#include "system/shell/TShellColumns.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

// One offered column: its key and the width it starts with.
struct TQuorCheckableShellColumn
{
    TShellColumnId ShellColumnId;
    int Width = 120;
};

// The small modal form on which the user ticks the detail columns of a shell folder: the
// folder's own columns, the caller's custom ones and any a handler adds. Ticked columns come
// first; the name column is always ticked and stays at the top.
class TQuorShellColumnSelectionDialog : public QObject
{
    Q_OBJECT

public:
    using TAddColumnEvent = std::function<void(QObject* pSender, TShellColumnId& pShellColumnId,
                                               QString& pCaption, bool& pFinished)>;

    explicit TQuorShellColumnSelectionDialog(QObject* pOwner = nullptr);
    ~TQuorShellColumnSelectionDialog() override;

    QString Version() const;

    // True when the user confirmed.
    bool Execute(QWidget* pParentWnd);
    int AddCustomColumn(const TShellColumnId& pShellColumnId, const QString& pCaption);
    void Clear();
    void Cancel();

    IItemIdListPtr FolderIdList() const { return fFolderIdList; }
    void SetFolderIdList(const IItemIdListPtr& pValue) { fFolderIdList = pValue; }
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    QList<TShellColumnId>& SelectedColumns() { return fSelectedColumns; }
    const QList<TShellColumnId>& DeselectedColumns() const { return fDeselectedColumns; }
    QString Title() const { return fTitle; }
    void SetTitle(const QString& pValue) { fTitle = pValue; }
    QString Prompt() const { return fPrompt; }
    void SetPrompt(const QString& pValue) { fPrompt = pValue; }
    QString CaptionShow() const { return fCaptionShow; }
    void SetCaptionShow(const QString& pValue) { fCaptionShow = pValue; }
    QString CaptionHide() const { return fCaptionHide; }
    void SetCaptionHide(const QString& pValue) { fCaptionHide = pValue; }

    TAddColumnEvent OnAdditionalColumnsAdd;

    // The form and its list, for tests and screenshots.
    QDialog* Form() const { return fForm; }
    QListWidget* ColumnsList() const { return fColumnsList; }

private:
    struct TEntry
    {
        QString fCaption;
        TQuorCheckableShellColumn fColumn;
        bool fChecked = false;
    };
    void Fill();
    void AddEntry(std::vector<TEntry>& pEntries, const QString& pCaption,
                  const TShellColumnId& pKey, int pWidth) const;
    void Confirm();

    // Guarded: a parent window given to Execute may take the form down with it.
    QPointer<QDialog> fForm;
    QLabel* fPromptLabel;
    QListWidget* fColumnsList;
    QPushButton* fOkButton;
    QPushButton* fCancelButton;
    IItemIdListPtr fFolderIdList;
    QList<TShellColumnId> fSelectedColumns;
    QList<TShellColumnId> fDeselectedColumns;
    QList<QPair<TShellColumnId, QString>> fCustomColumns;
    std::vector<TQuorCheckableShellColumn> fEntries; // one per row of the list
    QString fTitle;
    QString fPrompt;
    QString fCaptionOk;
    QString fCaptionCancel;
    QString fCaptionShow;
    QString fCaptionHide;
};
