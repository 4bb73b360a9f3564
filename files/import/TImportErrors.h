#pragma once

#include "files/import/TListedLimit.h"
#include "payments/records/IBaseData.h"
#include "payments/records/TError.h"

#include <QList>

#include <memory>

// The faults an import found: every stored booking (as it was read, before processing) with the
// fault kinds the booking processor left on it, in the order of the source, and the row or order
// number it came from, so that the error list can name it.
class TImportErrors
{
public:
    struct TEntry
    {
        std::shared_ptr<IBaseData> Data;
        TErrors Errors;
        // 1-based row of the file or table, or number of the order in a payment file.
        int Row = 0;
    };

    // How many faulty bookings a list of faults only names one by one; the faults beyond are only
    // counted. A list of a million faults helps nobody, and each entry holds its whole booking.
    static constexpr qsizetype cListedFaults = TListedLimit::cListed;

    void Add(const std::shared_ptr<IBaseData>& pData, const TErrors& pErrors, int pRow)
    {
        if (fFaultsOnly && (pErrors.IsEmpty() || !fListed.Name()))
            return;
        fEntries.append({pData, pErrors, pRow});
    }
    // Faulty bookings beyond cListedFaults in a list of faults only: counted, not listed.
    qsizetype Unlisted() const { return fListed.Unlisted(); }
    // Keeps only bookings with faults, the first cListedFaults of them. A list that is only shown
    // needs no more, and an import of many rows then does not hold every booking it stored until
    // it ends.
    void SetFaultsOnly(bool pFaultsOnly) { fFaultsOnly = pFaultsOnly; }
    // Whether a booking without faults is kept as well.
    bool KeepsFaultless() const { return !fFaultsOnly; }
    // Empty when the record is not in the list.
    TErrors ErrorsOf(const std::shared_ptr<IBaseData>& pData) const
    {
        for (const TEntry& entry : fEntries)
            if (entry.Data == pData)
                return entry.Errors;
        return {};
    }
    qsizetype Count() const { return fEntries.size(); }
    bool IsEmpty() const { return fEntries.isEmpty(); }
    const TEntry& At(qsizetype pIndex) const { return fEntries.at(pIndex); }
    QList<TEntry>::const_iterator begin() const { return fEntries.cbegin(); }
    QList<TEntry>::const_iterator end() const { return fEntries.cend(); }
    void Clear()
    {
        fEntries.clear();
        fListed.Clear();
    }

private:
    QList<TEntry> fEntries;
    bool fFaultsOnly = false;
    TListedLimit fListed;
};
