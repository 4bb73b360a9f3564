#pragma once

#include "shell/combo/TQuorComboItem.h"
#include "shell/combo/TQuorCustomEditComboBox.h"

#include <functional>

// A combo box of folders: each entry carries a TQuorComboItem with the folder's path and item-id
// list and shows the folder's icon. Typed paths are completed from the file system; Enter goes to
// the typed folder.
class TQuorCustomFolderCombo : public TQuorCustomEditComboBox
{
    Q_OBJECT

public:
    explicit TQuorCustomFolderCombo(QWidget* pParent = nullptr);
    ~TQuorCustomFolderCombo() override;

    void Clear();
    void Delete(int pIndex);
    // The first entry whose folder is pFullPath (without regard to case and trailing "/"), or
    // whose caption is pFullPath; -1 when none is.
    int IndexOfPath(const QString& pFullPath) const;
    // The combo owns pItem from here on. A negative index or one past the end appends; a negative
    // icon number shows the folder icon and looks the item's own icon up.
    int AddItem(TQuorComboItem* pItem, const QString& pCaption, int pIconNumber, int pIndent,
                int pIndex);
    TQuorComboItem* GetQuorComboItem(int pIndex) const;
    TQuorComboItem* SelectedItem() const { return GetQuorComboItem(currentIndex()); }
    QString SelectedPath() const;
    // Within 100 ms after the list closed.
    bool IsClosingUp() const;
    bool UseEditText() const { return fUseEditText; }

    virtual QString SelectedFolder() const = 0;
    virtual void SetSelectedFolder(const QString& pValue) = 0;

    bool AutoSuggest() const { return fAutoSuggest; }
    void SetAutoSuggest(bool pValue);

    std::function<void(QObject* pSender)> OnSelect;

signals:
    void Selected(int pIndex);

protected:
    // Clears the typing flag and the cancel mark and tells OnSelect.
    virtual void DoSelect(int pIndex);
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    // Selects the entry of the typed text, or keeps the text when no entry has it.
    void SyncTextAndSelection();

    bool fUseEditText = false;

private:
    bool fAutoSuggest = true;
};
