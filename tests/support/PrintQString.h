#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show texts readably when an expectation on QString fails.
inline void PrintTo(const QString& pText, std::ostream* pStream)
{
    *pStream << '"' << pText.toStdString() << '"';
}
