#pragma once

#include <QComboBox>

// A fixed list of the installed printers, nothing selected at first.
class TQuorPrinterComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TQuorPrinterComboBox(QWidget* pParent = nullptr);

    // Refills the list from the print system.
    void Refill();
    // -1 when nothing is selected, else the printer's index in the print system's list.
    int SelectedPrinterIndex() const;
    void SetSelectedPrinterIndex(int pIndex);
    // Empty when nothing is selected; a name that is not installed selects nothing.
    QString SelectedPrinter() const;
    void SetSelectedPrinter(const QString& pName);
};
