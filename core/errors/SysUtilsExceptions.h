#pragma once

#include "core/errors/Exceptions.h"

// The run-time library's general exception classes that parts of the library raise or translate
// into: argument and range errors, missing folders, invalid casts and operations, list indexes.

class EArgumentException : public Exception
{
public:
    using Exception::Exception;
};

class EArgumentOutOfRangeException : public EArgumentException
{
public:
    using EArgumentException::EArgumentException;
};

class EDirectoryNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

class EAccessViolation : public Exception
{
public:
    using Exception::Exception;
};

class EInvalidCast : public Exception
{
public:
    using Exception::Exception;
};

class EInvalidOpException : public Exception
{
public:
    using Exception::Exception;
};

class EStringListError : public Exception
{
public:
    using Exception::Exception;
};

// An operation called in a state in which it cannot run.
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// An argument outside what an operation accepts, where the platform's own class is named rather
// than the library's EInvalidArgumentValue.
class EInvalidArgument : public Exception
{
public:
    using Exception::Exception;
};
