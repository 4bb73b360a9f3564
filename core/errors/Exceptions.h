#pragma once

#include <QByteArray>
#include <QMetaEnum>
#include <QString>

#include <cxxabi.h>
#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>

// The exception classes of the library. Every module reports a wrong argument, a missing required
// file, an operating-system failure or an internet failure with one of these classes, so that
// callers can catch them by class. Thrown by value, caught by const reference.

// Root of all exceptions of the program: a message text, and the exception that was being handled
// when this one was raised (for the classes that take part in chaining).
class Exception : public std::exception
{
public:
    explicit Exception(const QString& pMessage);
    ~Exception() override;

    const QString& Message() const { return fMessage; }
    void SetMessage(const QString& pMessage);
    const char* what() const noexcept override { return fWhat.constData(); }

    // The exception being handled when this one was created; null when there was none or when the
    // class does not chain.
    std::exception_ptr InnerException() const { return fInner; }
    // Message of the inner exception, empty when there is none.
    QString InnerMessage() const;
    // Our class name for logs: the dynamic type, without namespaces.
    QString ClassName() const;

protected:
    void CaptureInner();

private:
    QString fMessage;
    QByteArray fWhat;
    std::exception_ptr fInner;
};

class EQuorException : public Exception
{
public:
    explicit EQuorException(const QString& pMessage);
};

class EInvalidArgumentValue : public EQuorException
{
public:
    explicit EInvalidArgumentValue(const QString& pMessage);
    EInvalidArgumentValue(const QString& pParameterName, const QString& pParameterValue,
                          const QString& pError);
};

class EArgumentNilException : public EInvalidArgumentValue
{
public:
    explicit EArgumentNilException(const QString& pParamName);
};

class EUnknownValueException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};

// Raised after a failed internet call; the text is the last server response that the HTTP layer
// recorded for this thread, else the last system error.
class EInternetException : public EQuorException
{
public:
    EInternetException();
    static QString GetInternetErrorMessageText();
    // The HTTP layer records the last response of the calling thread here.
    static void SetLastResponse(int pErrorNumber, const QString& pResponseText);
    static void SetLastSystemError(quint32 pCode);
};

class ENotImplemented : public Exception
{
public:
    ENotImplemented();
};

class EUnknownEnumException : public Exception
{
public:
    EUnknownEnumException(const QString& pTypeName, const QString& pValueName);

    // Returns (does not raise) the exception for an enumeration value that an operation does not
    // handle. The names come from Qt's meta-object where the type is registered with Q_ENUM.
    template <typename T> static EUnknownEnumException Create(T pValue)
    {
        static_assert(std::is_enum_v<T>);
        if constexpr (QtPrivate::IsQEnumHelper<T>::Value)
        {
            const QMetaEnum meta = QMetaEnum::fromType<T>();
            const char* key = meta.valueToKey(static_cast<int>(pValue));
            if (!key)
                throw InvalidValue(QString::fromLatin1(meta.name()),
                                   static_cast<long long>(pValue));
            return EUnknownEnumException(QString::fromLatin1(meta.name()),
                                         QString::fromLatin1(key));
        }
        else
        {
            return EUnknownEnumException(TypeName(typeid(T)),
                                         QString::number(static_cast<long long>(pValue)));
        }
    }

private:
    static QString TypeName(const std::type_info& pType);
    // By its own class, so that a caller catching EInvalidArgumentValue sees it.
    static EInvalidArgumentValue InvalidValue(const QString& pTypeName, long long pValue);
};

class EQUORTestException : public Exception
{
public:
    EQUORTestException();
};

class EFileNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

class EQUORRequiredFileNotFoundException : public EFileNotFoundException
{
public:
    EQUORRequiredFileNotFoundException(const QString& pFileName, const QString& pMessage = {});
};

// An operating-system failure with its Windows error code (errno values are mapped onto them).
class EOSError : public Exception
{
public:
    explicit EOSError(const QString& pMessage, quint32 pErrorCode = 0);
    static EOSError CreateWithPath(quint32 pCode, const QString& pPath);
    static EOSError CreateWithCode(quint32 pCode);

    quint32 ErrorCode() const { return fErrorCode; }
    QString GetSystemMessage() const;

private:
    quint32 fErrorCode;
};

// Failures of a component interface (the banking component's stand-in raises these).
class EOleSysError : public Exception
{
public:
    EOleSysError(const QString& pMessage, qint32 pErrorCode);
    qint32 ErrorCode() const { return fErrorCode; }

private:
    qint32 fErrorCode;
};

class EOleException : public EOleSysError
{
public:
    EOleException(const QString& pMessage, qint32 pErrorCode, const QString& pSource = {},
                  const QString& pHelpFile = {}, int pHelpContext = 0);
    const QString& Source() const { return fSource; }
    const QString& HelpFile() const { return fHelpFile; }

private:
    QString fSource;
    QString fHelpFile;
    int fHelpContext;
};

// The text of a Windows error code, from our own table; "System error <n>." for unknown codes.
QString SysErrorMessage(quint32 pCode);

// Call-stack texts: one frame per line. The trace of an exception being handled is not recorded
// on this platform, so GetExceptionCallStackText is empty.
QString ExtractLines(const QString& pText, int pFirst, int pCount);
QString GetCallStackText(int pSkip, int pCount);
QString GetExceptionCallStackText(int pCount);
