#pragma once

#include <QLineEdit>
#include <QMap>

#include <functional>

// An edit that takes only the characters of ValidChars (all when empty) and replaces characters
// by the texts of its replacement map, both when typed and when pasted; the clipboard keeps what
// it held. The first click after entering selects the whole text.
class TQUOREdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TQUOREdit(QWidget* pParent = nullptr);

    const QString& ValidChars() const { return FValidChars; }
    void SetValidChars(const QString& pValue) { FValidChars = pValue; }
    // Character to replacement text.
    QMap<QChar, QString>& CharacterReplacementMap() { return FCharacterReplacementMap; }
    bool EnterSelectAll() const { return FEnterSelectAll; }
    void SetEnterSelectAll(bool pValue) { FEnterSelectAll = pValue; }
    // Stores the text filtered and replaced.
    void SetText(const QString& pText);
    // Sets the background: the window colour when enabled, the button face when disabled.
    void SetEnabled(bool pEnabled);

    bool IsValidChar(QChar pChar) const;
    QString TransformString(const QString& pStringToTransform) const;
    // Inserts the clipboard's text, filtered and replaced; errors are logged and the paste dropped.
    void Paste();
    // Selects the name part (before the last ".") of the focused edit's text; all when there is
    // no extension.
    static void SelectAllWithoutExtension();
    // The edit's standard context menu at pPosition, its paste running pPaste, so that a paste
    // from the menu is filtered as one by keyboard is.
    static void PopupMenuWithPaste(QLineEdit& pEdit, const QPoint& pPosition,
                                   const std::function<void()>& pPaste);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    QString FValidChars;
    QMap<QChar, QString> FCharacterReplacementMap;
    bool FEnterSelectAll = false;
    bool fSelectAllOnClick = false;
};
