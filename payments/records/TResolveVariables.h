#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class IBookingData;

// The placeholders users write into purpose texts, templates and import files ("/+DATE+/",
// "/+OTHERNAME+/", ...), replaced by values of the booking, its accounts, the clock or a random
// number. Stateless.
class TResolveVariables
{
public:
    // pString with every known placeholder replaced, letters compared without regard to case.
    // All occurrences of one placeholder get the same value. A placeholder whose record part is
    // missing (no own account, say) stays as it is; unknown names stay too.
    static QString ForBooking(const QString& pString, const IBookingData& pBooking);
    // Whether pText holds the opening "/+" of a placeholder; most texts do not, and they need no
    // further look.
    static bool MayHoldPlaceholder(QStringView pText);

    // The random source: a whole number from 0 to pUpperBound - 1. An empty function goes back to
    // the process's generator.
    static void SetRandomSource(std::function<int(int pUpperBound)> pRandom);
};
