#pragma once

#include "payments/records/TError.h"

#include <QColor>

class TRecordSet;

// How the booking grids mark their rows: the booking-type icon of a row and whether a row is
// faulty by the booking rules of the current own account. A row is read and checked again each
// time it is asked about, so a marking never lags behind an edit. User-interface thread only.
class TXDBGridHelper
{
public:
    TXDBGridHelper() = delete;

    // Image of the booking-type icon list for a row: 0 debit, 1 transfer, 2 salary,
    // 3 capital-forming; -1 when the payment key names none of them.
    static int BookingTypeImageIndex(const TRecordSet& pDataSet, int pRecNo);

    // The faults the marking counts for a row (read without moving the current row), and whether
    // they make it faulty: an empty row never is; a missing creditor identifier alone never is;
    // with pIgnoreEmptyAmount a missing amount does not count; a debit without a stored mandate is
    // faulty when the account works with IBAN.
    static bool IsFaultyRow(const TRecordSet& pDataSet, int pRecNo, bool pIgnoreEmptyAmount,
                            TErrors* pFaults = nullptr);

    // Image of the validation icon list for a faulty row: 1 for an execution-date fault, else 2.
    static int ValidationImageIndex(const TErrors& pFaults);

    // The brush of a faulty row without icons (light red).
    static QColor HighlightColor() { return QColor(0xFF, 0x80, 0x80); }
};
