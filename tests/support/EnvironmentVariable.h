/*
 * Swaps an environment variable for a scoped value and restores the earlier state on destruction;
 * a null fPrevious, unlike an empty one, marks a variable that was unset.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets or removes an environment variable for the life of the object.
class TEnvironmentVariable
{
public:
    TEnvironmentVariable(const char* pName, const char* pValue)
        : fName(pName), fPrevious(qgetenv(pName))
    {
        if (pValue)
            qputenv(pName, pValue);
        else
            qunsetenv(pName);
    }
    ~TEnvironmentVariable()
    {
        if (fPrevious.isNull())
            qunsetenv(fName);
        else
            qputenv(fName, fPrevious);
    }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    // Stores the caller's pointer, so the name must outlive the object.
    const char* fName;
    QByteArray fPrevious;
};
