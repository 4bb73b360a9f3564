#pragma once

#include <QString>

// Text prepared for a place where it sits inside a quoted SQL text.
class TDBLib
{
public:
    TDBLib() = delete;

    // Backslash, apostrophe, double quote, the characters 0, 26, line feed and carriage return
    // become escape sequences; backslashes are doubled first, so the ones the later steps add
    // stay single. Apostrophe and double quote become "\#39" and "\#34", which can never end
    // the quoted text.
    static QString EscapeString(const QString& pString);
};
