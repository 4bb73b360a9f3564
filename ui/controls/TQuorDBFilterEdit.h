#pragma once

#include <QLineEdit>

#include <bitset>
#include <functional>

// The edit of the booking fields: it takes only the characters of ValidChars (one-byte
// characters; by default letters with umlauts, digits, the blank and ".,&-/+*$%"), cleans pasted
// text and shows a watermark while it is empty and not focused. With a transliteration, a letter
// it does not take is written as the transliteration spells it ("Ş" as "S"), typed, composed or
// pasted, so a name keeps its letters instead of losing them.
class TQuorDBFilterEdit : public QLineEdit
{
    Q_OBJECT

public:
    // How the character at pIndex of pText is written in other characters; a null string when
    // there is no other spelling. The text around it decides the case of a spelling.
    using TTransliteration = std::function<QString(const QString& pText, qsizetype pIndex)>;

    explicit TQuorDBFilterEdit(QWidget* pParent = nullptr);

    // The characters with codes 0 to 255 that are valid, in code order.
    QString ValidChars() const;
    // Takes the low byte of each character's code.
    void SetValidChars(const QString& pValue);
    const QString& WaterMark() const { return fWaterMark; }
    void SetWaterMark(const QString& pValue);
    bool RemoveSpaces() const { return FRemoveSpaces; }
    void SetRemoveSpaces(bool pValue) { FRemoveSpaces = pValue; }
    bool RemoveInvalidChars() const { return FRemoveInvalidChars; }
    void SetRemoveInvalidChars(bool pValue) { FRemoveInvalidChars = pValue; }

    const TTransliteration& Transliteration() const { return fTransliteration; }
    void SetTransliteration(const TTransliteration& pValue) { fTransliteration = pValue; }

    bool IsValidChar(QChar pChar) const;
    // pText with each character the edit does not take replaced by its transliteration, when
    // that consists of characters the edit takes; characters without one are left out and
    // pComplete (when given) is set false. pText is the whole text, for the case of a spelling.
    QString Mapped(const QString& pText, bool* pComplete = nullptr) const;
    // Pastes the clipboard's text; a paste that brings invalid characters is undone, unless
    // RemoveInvalidChars removes them.
    void Paste();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void inputMethodEvent(QInputMethodEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // The text typed at the caret, in place of the selection, as the edit takes it; empty when
    // it takes none of it.
    QString MappedAtCaret(const QString& pTyped) const;

    std::bitset<256> fValidChars;
    TTransliteration fTransliteration;
    QString fWaterMark;
    bool fCustomPaint = false;
    bool FRemoveSpaces = false;
    bool FRemoveInvalidChars = false;
};
