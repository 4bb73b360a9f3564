/*
 * Computes a block's control sum by adding each transaction's amount rounded to two decimals.
 */
#include "platform/bac/sepa/TSepaPaymentInfo.h"

Currency TSepaPaymentInfo::ComputedControlSum() const
{
    Currency sum;
    for (const TSepaTransaction& transaction : fTransactions)
        sum += transaction.fAmount.Rounded(2);
    return sum;
}
