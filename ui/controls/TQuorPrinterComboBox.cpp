/*
 * Fills a non-editable combo box from the print system's printer list, starting with nothing
 * selected. Selection by index is translated to and from printer names.
 */
#include "ui/controls/TQuorPrinterComboBox.h"

#include "platform/printing/TPrinter.h"

TQuorPrinterComboBox::TQuorPrinterComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setEditable(false);
    Refill();
}

void TQuorPrinterComboBox::Refill()
{
    clear();
    addItems(TPrinter::Instance().Printers());
    setCurrentIndex(-1);
}

int TQuorPrinterComboBox::SelectedPrinterIndex() const
{
    if (currentIndex() < 0)
        return -1;
    // The index is looked up afresh by name, so a printer removed since the last Refill gives -1.
    return static_cast<int>(TPrinter::Instance().Printers().indexOf(currentText()));
}

void TQuorPrinterComboBox::SetSelectedPrinterIndex(int pIndex)
{
    const QStringList printers = TPrinter::Instance().Printers();
    SetSelectedPrinter(pIndex >= 0 && pIndex < printers.size() ? printers.at(pIndex) : QString());
}

QString TQuorPrinterComboBox::SelectedPrinter() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

void TQuorPrinterComboBox::SetSelectedPrinter(const QString& pName)
{
    // MatchFixedString matches the name without regard to case; an unknown name gives -1, which
    // selects nothing.
    setCurrentIndex(pName.isEmpty() ? -1 : findText(pName, Qt::MatchFixedString));
}
