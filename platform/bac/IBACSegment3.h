#pragma once

#include <QString>

#include <optional>

// A FinTS segment of the banking component: a business-transaction order ("HKCCS", "HKSAL", ...),
// an answer ("HISAL") or a return segment ("HIRMG", "HIRMS"). Its data elements are addressed by
// group and element name ("Summenfeld1"/"Wert1"); a return segment holds one return message per
// group number from 2 on (element 1 the code, 3 the text, 4 the first parameter).
class IBACSegment3
{
public:
    virtual ~IBACSegment3() = default;

    virtual QString Name() const = 0;
    virtual int Version() const = 0;

    // Raises EOleException when the element was never assigned.
    virtual QString Value(const QString& pGroup, const QString& pElement) const = 0;
    virtual void SetValue(const QString& pGroup, const QString& pElement,
                          const QString& pValue) = 0;
    virtual bool HasValue(const QString& pGroup, const QString& pElement) const = 0;

    // Element pElement of return message group pGroup (from 2); nothing when unassigned.
    virtual std::optional<QString> ReturnValue(int pGroup, int pElement) const = 0;
    // Set on an "HIRMS" segment when the bank holds more data for a follow-up request.
    virtual bool Continuation() const = 0;
    // The segment's data elements as XML text, the form the component gives for diagnosis.
    virtual QString XML() const = 0;
};
