#pragma once

#include "core/rtl/Currency.h"
#include "payments/records/TError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class IMandateData;
class ISettingsAccountData;
class TRecordSet;

// What the booking rules would change in one open booking: a faulty IBAN repaired from account
// number and bank code, a BIC filled from the bank directory, the name's characters converted,
// an execution date moved to the next working day the bank can serve. A booking the rules
// cannot repair lists its faults and changes nothing.
struct TBookingCorrection
{
    struct TChange
    {
        QString Field;
        QVariant Before;
        QVariant After;
    };

    qint64 ID = 0;
    // The booking as the user knows it from the list: payee, amount, account and bank as stored.
    QString Name;
    Currency Amount;
    QString Account;
    QString Bank;
    QList<TChange> Changes;
    // A mandate whose first debit lay before its signature, stored again with the booking.
    std::shared_ptr<IMandateData> MandateToStore;
    // No faults are left: the changes may be stored.
    bool Correctable = false;
    // What is still wrong with a booking that cannot be corrected, whichever of its records
    // (booking, other party, mandate) has the fault: the booking rules' judgement of the whole.
    TErrors Faults;

    bool HasChanges() const { return !Changes.isEmpty() || MandateToStore; }
};

// The automatic correction of open bookings, in two steps so that the user sees every change
// before it is stored: Check runs the booking rules over rows of the open bookings (it may store
// a generated mandate for a debit without one, so the caller runs it inside the transaction it
// later commits or rolls back), Apply writes the changes of the correctable bookings.
class TBookingAutocorrection
{
public:
    explicit TBookingAutocorrection(std::shared_ptr<ISettingsAccountData> pAccount);

    // The current row of pRows.
    TBookingCorrection Check(const TRecordSet& pRows) const;
    // Every row, first to last; pProgress gets the number done after each row and answers false
    // to stop. pRows is left on the row it stood on.
    QList<TBookingCorrection> CheckAll(TRecordSet& pRows,
                                       const std::function<bool(int pDone)>& pProgress = {}) const;
    // Stores the changes of the correctable bookings with one prepared statement; the caller
    // holds the transaction. The number of bookings changed.
    static int Apply(const QSqlDatabase& pConnection, const QList<TBookingCorrection>& pCorrections);

private:
    std::shared_ptr<ISettingsAccountData> fAccount;
};
