#pragma once

#include "core/errors/Exceptions.h"

#include <QLineEdit>

#include <functional>

class QCheckBox;
class QToolButton;

// Bounds that contradict each other.
class EQUORSpinEditException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};

// A whole-number edit with up and down buttons and, optionally, a check box at its left that
// enables the value. A typed value outside the bounds stays in the text while the user types and
// is corrected when the edit loses the focus; Value is always within MinValue..MaxValue.
class TQUORSpinEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TQUORSpinEdit(QWidget* pParent = nullptr);

    int Value() const { return fValue; }
    void SetValue(int pValue);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int pValue);
    int MaxValue() const { return FMaxValue; }
    // 0 stands for the largest value.
    void SetMaxValue(int pValue);
    int Increment() const { return FIncrement; }
    // Values of 0 or below are ignored.
    void SetIncrement(int pValue);
    // The text shows Value div Increment instead of Value.
    bool ShowIncrementDividedValue() const { return fShowIncrementDividedValue; }
    void SetShowIncrementDividedValue(bool pValue);
    bool ShowCheckBox() const { return FShowCheckBox; }
    void SetShowCheckBox(bool pValue);
    bool Checked() const { return FChecked; }
    void SetChecked(bool pValue);

    std::function<void(TQUORSpinEdit*)> OnCheckBoxClick;

    virtual bool IsValidChar(QChar pChar) const;
    // The up and down buttons, as a click on them acts.
    void ClickUp();
    void ClickDown();
    QToolButton* UpButton() const { return fUpButton; }
    QCheckBox* CheckBox() const { return FCheckBox; }

signals:
    // After every change of the value by typing, the buttons or the check box.
    void Changed();

protected:
    virtual void DoCheckBoxClick();

    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void TextEdited(const QString& pText);
    qint64 NumberInText() const;
    int Clamp(qint64 pValue) const;
    void WriteText();
    void UpdateLayout();
    void UpdateColors();
    void EnsureCheckBox();

    int fValue = 0;
    int FMinValue = 0;
    int FMaxValue = 2147483647;
    int FIncrement = 1;
    QToolButton* fUpButton = nullptr;
    QToolButton* fDownButton = nullptr;
    QCheckBox* FCheckBox = nullptr;
    bool FShowCheckBox = false;
    bool FChecked = false;
    bool fShowIncrementDividedValue = false;
    bool fIsUpdateing = false;
};
