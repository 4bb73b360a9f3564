#pragma once

#include <QComboBox>

// A combo box that drops down 24 rows and gives its rows room for their icons and for the text
// (1.44 times the height of "M").
class TQuorComboBoxEx : public QComboBox
{
    Q_OBJECT

public:
    explicit TQuorComboBoxEx(QWidget* pParent = nullptr);

    int ItemHeight() const;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
};
