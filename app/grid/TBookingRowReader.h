#pragma once

#include <memory>

class IBookingData;
class ISettingsAccountData;
class TRecordSet;

// Reads the current row of a bookings record set as a raw-input booking of the own account, so
// that the grid's marking and the export see a row exactly as the booking rules see it. The
// record keeps the row's id, so lists of written or refused bookings name real rows.
class TBookingRowReader
{
public:
    TBookingRowReader() = delete;

    // The current row. With pSearchMandate a debit's mandate is looked up in the store by its
    // reference; without a stored mandate the booking has none.
    static std::shared_ptr<IBookingData>
    GetBookingFromDataset(const TRecordSet& pDataSet,
                          const std::shared_ptr<ISettingsAccountData>& pAccount,
                          bool pSearchMandate);
    // Any visible row, without moving the current one (painting reads rows this way).
    static std::shared_ptr<IBookingData>
    GetBookingFromRow(const TRecordSet& pDataSet, int pRecNo,
                      const std::shared_ptr<ISettingsAccountData>& pAccount, bool pSearchMandate);
};
