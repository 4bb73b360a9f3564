#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;
class TBankDirectory;

// "Bankleitzahlen suchen": the banks of the bank directory, narrowed by a text found in the bank
// code, the BIC, the name or the place; the chosen bank's BIC or bank code goes back to the
// booking.
class TBLZForm : public QDialog
{
    Q_OBJECT

public:
    // Without a directory the installation's bank-data file is read.
    explicit TBLZForm(std::shared_ptr<const TBankDirectory> pDirectory = nullptr,
                      QWidget* pParent = nullptr);

    // Shows the search modally; the chosen bank's BIC (pReturnBIC) or bank code, empty when
    // cancelled. pShow runs the dialog and returns its result; exec when not given.
    QString SearchForBankDialog(bool pReturnBIC, const std::function<int(TBLZForm&)>& pShow = {});

    void SetFilter(const QString& pText);
    int RowCount() const;
    void SelectRow(int pRow);
    // The bank code of the chosen row; empty when none is chosen.
    QString ChosenBLZ() const;
    QString ChosenBIC() const;

private:
    void Fill();

    std::shared_ptr<const TBankDirectory> fDirectory;
    QLineEdit* fSearch = nullptr;
    QTableWidget* fBanks = nullptr;
    QLabel* fCount = nullptr;
};
