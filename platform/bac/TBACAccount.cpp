#include "platform/bac/TBACAccount.h"

QString TBACAccount::BankCode() const
{
    if (!fBankCode.isEmpty())
        return fBankCode;
    // A German IBAN carries the bank code in places 5 to 12.
    QString iban = fIBAN;
    iban.remove(u' ');
    if (iban.size() == 22 && iban.startsWith(QLatin1String("DE"), Qt::CaseInsensitive))
        return iban.mid(4, 8);
    return {};
}
