#pragma once

#include "core/rtl/Currency.h"
#include "payments/rules/TDiscountCalculation.h"
#include "ui/forms/TQUORForm.h"

class QCheckBox;
class QLabel;
class TQUOREdit;

// "Skontoberechnung": a cash discount on an invoice amount, with a preview of the purpose lines
// that document it. The caller sets amount, percentage and the one-line choice, shows the dialog
// and after OK takes the net amount and the purpose text into the booking.
class TDiscountForm : public TQUORForm
{
    Q_OBJECT

public:
    static constexpr int cHelpContext = 40;

    // pSEPA: the purpose fields take the characters of a SEPA account's purposes, else the old
    // format's.
    explicit TDiscountForm(QWidget* pOwner = nullptr, bool pSEPA = false);

    Currency Betrag() const;
    void SetBetrag(Currency pValue);
    // A percentage above 100 also puts "100,0" into the edit; the value read is returned.
    double Skonto();
    void SetSkonto(double pValue);
    Currency Abzug() const { return Calculation().Discount(); }
    Currency BetragNachAbzug() const { return Calculation().Net(); }
    QString DiscountPurpose() const { return Calculation().DiscountPurpose(); }
    bool SmallDiscount() const;
    void SetSmallDiscount(bool pValue);
    const QString& CurrentCurrency() const { return fCurrentCurrency; }
    void SetCurrentCurrency(const QString& pValue) { fCurrentCurrency = pValue; }

    TQUOREdit* KdNrEd = nullptr;
    TQUOREdit* RnNrEd = nullptr;
    TQUOREdit* BruttoEd = nullptr;
    TQUOREdit* SkontoEd = nullptr;
    TQUOREdit* NettoEd = nullptr;
    TQUOREdit* BuEd = nullptr;
    QCheckBox* SmallDiscountBox = nullptr;
    QLabel* KdNrLab = nullptr;
    QLabel* RnLab = nullptr;
    QLabel* BruttoLab = nullptr;
    QLabel* SkontoLab = nullptr;
    QLabel* NettoLab = nullptr;
    QLabel* BuLab = nullptr;

public slots:
    void accept() override;

private:
    TDiscountCalculation Calculation() const;
    void UpdatePreview();

    QString fCurrentCurrency;
};
