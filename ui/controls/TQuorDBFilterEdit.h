#pragma once

#include <QLineEdit>

#include <bitset>

// The edit of the booking fields: it takes only the characters of ValidChars (one-byte
// characters; by default letters with umlauts, digits, the blank and ".,&-/+*$%"), cleans pasted
// text and shows a watermark while it is empty and not focused.
class TQuorDBFilterEdit : public QLineEdit
{
    Q_OBJECT

public:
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

    bool IsValidChar(QChar pChar) const;
    // Pastes the clipboard's text; a paste that brings invalid characters is undone, unless
    // RemoveInvalidChars removes them.
    void Paste();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::bitset<256> fValidChars;
    QString fWaterMark;
    bool fCustomPaint = false;
    bool FRemoveSpaces = false;
    bool FRemoveInvalidChars = false;
};
