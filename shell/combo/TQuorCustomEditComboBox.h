#pragma once

#include <QComboBox>

// An editable drop-down list with icons and indented items, in the file manager's font. It notes
// whether the user cancelled the last drop-down, opens its list at least 250 pixels wide, and
// takes a copied file's name when file names are pasted.
class TQuorCustomEditComboBox : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int IndentRole = Qt::UserRole + 1;
    // Pixels of indent per level in the drop-down list.
    static constexpr int IndentStep = 8;
    static constexpr int MinimumDropDownWidth = 250;

    explicit TQuorCustomEditComboBox(QWidget* pParent = nullptr);

    QString Version() const;
    QString EditText() const { return currentText(); }
    void SetEditText(const QString& pValue) { setEditText(pValue); }
    bool Editable() const { return isEditable(); }
    void SetEditable(bool pValue);
    bool Cancelled() const { return fCancelled; }
    bool CloseupScrollable() const { return fCloseupScrollable; }
    void SetCloseupScrollable(bool pValue) { fCloseupScrollable = pValue; }
    bool UseSystemFont() const { return fUseSystemFont; }
    void SetUseSystemFont(bool pValue);
    // True switches the file manager's font off.
    void SetParentFont(bool pValue);
    void SelectAll();
    int Indent(int pIndex) const;
    void SetIndent(int pIndex, int pIndent);

    void showPopup() override;
    void hidePopup() override;

signals:
    void CloseUp();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // Takes the first of the file names on the clipboard as text; false without file names.
    bool PasteFileName();

    bool fCancelled = true;
    qint64 fLastCloseUp = 0;

private:
    bool fUseSystemFont = true;
    bool fCloseupScrollable = true;
};
