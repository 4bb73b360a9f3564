#pragma once

#include <locale.h>

// Puts the calling thread under the "C" locale for the given categories (LC_NUMERIC_MASK,
// LC_MESSAGES_MASK, ...) for its lifetime, leaving the others and every other thread as they
// are. For C libraries whose printf-style numbers or gettext messages must not follow the user's
// locale: a file gets "1234.56", a log line keeps the wording the program reads.
class TThreadCLocale
{
public:
    explicit TThreadCLocale(int pCategoryMask);
    ~TThreadCLocale();
    TThreadCLocale(const TThreadCLocale&) = delete;
    TThreadCLocale& operator=(const TThreadCLocale&) = delete;

private:
    locale_t fLocale = nullptr;
    locale_t fPrevious = nullptr;
};
