/*
 * Implements the exception classes. The root keeps its message both as a QString and as UTF-8
 * bytes for what(). Classes derived from EQuorException record the exception being handled when
 * they are built, so raising one inside a catch block chains the caught one. Internet failures
 * take their text from per-thread state that SetLastResponse and SetLastSystemError fill before
 * the exception is constructed. The call-stack helpers turn backtrace output into CRLF-separated
 * lines.
 */
#include "core/errors/Exceptions.h"

#include "core/utils/StringUtils.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

namespace
{
QChar DoubleQuote()
{
    return u'"';
}

struct TInternetState
{
    bool hasResponse = false;
    int errorNumber = 0;
    QString responseText;
    quint32 systemError = 0;
};

TInternetState& InternetState()
{
    // thread_local, so a response recorded on one thread never reaches an exception raised on
    // another.
    thread_local TInternetState state;
    return state;
}

} // namespace

Exception::Exception(const QString& pMessage)
{
    SetMessage(pMessage);
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& pMessage)
{
    fMessage = pMessage;
    // what() returns a pointer into this byte array, so the pointer stays valid until the message
    // is set again or the object is destroyed.
    fWhat = pMessage.toUtf8();
}

void Exception::CaptureInner()
{
    // Null when no exception is being handled, so calling this outside a catch block simply
    // records no inner exception.
    fInner = std::current_exception();
}

QString Exception::InnerMessage() const
{
    if (!fInner)
        return {};
    try
    {
        // Rethrowing is the only way to reach the stored object's type. The handlers below pick
        // its text by class, and anything that is not a std::exception gives an empty text.
        std::rethrow_exception(fInner);
    }
    catch (const Exception& inner)
    {
        return inner.Message();
    }
    catch (const std::exception& inner)
    {
        return QString::fromUtf8(inner.what());
    }
    catch (...)
    {
        return {};
    }
}

QString Exception::ClassName() const
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails. Only the part after the last "::" is
    // kept, so "ns::EOSError" gives "EOSError".
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(*this).name());
    std::free(demangled);
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

EQuorException::EQuorException(const QString& pMessage) : Exception(pMessage)
{
    CaptureInner();
}

EInvalidArgumentValue::EInvalidArgumentValue(const QString& pMessage) : EQuorException(pMessage) {}

EInvalidArgumentValue::EInvalidArgumentValue(const QString& pParameterName,
                                             const QString& pParameterValue, const QString& pError)
    : EQuorException(QString())
{
    if (pParameterValue.isEmpty() && pError.isEmpty())
    {
        // With both value and error empty, the argument counts as missing. An empty value with an
        // error still takes the "was invalid" form below.
        SetMessage(QStringLiteral("The parameter ") + pParameterName +
                   QStringLiteral(" must not be empty."));
        return;
    }
    // Traced: name Count, value x, error bad gives: The parameter Count was invalid: "x"
    // (bad). With no error, the text ends at the closing quote.
    const QString tail = pError.isEmpty()
                             ? QString(DoubleQuote())
                             : DoubleQuote() + QStringLiteral("     (") + pError + u')';
    SetMessage(QStringLiteral("The parameter ") + pParameterName +
               QStringLiteral(" was invalid: ") + DoubleQuote() + pParameterValue + tail);
}

EArgumentNilException::EArgumentNilException(const QString& pParamName)
    : EInvalidArgumentValue(QStringLiteral("The parameter ") + DoubleQuote() + pParamName +
                            DoubleQuote() + QStringLiteral(" was not assigned."))
{}

EInternetException::EInternetException() : EQuorException(GetInternetErrorMessageText()) {}

QString EInternetException::GetInternetErrorMessageText()
{
    const TInternetState& state = InternetState();
    QString text = state.hasResponse
                       ? state.responseText
                       : (state.systemError ? SysErrorMessage(state.systemError) : QString());
    // The fallback uses errorNumber, which SetLastSystemError leaves as the last response set it;
    // that is 0 on a thread that never recorded one.
    if (text.isEmpty())
        text =
            QStringLiteral("No error message for error code ") + QString::number(state.errorNumber);
    return text.trimmed();
}

void EInternetException::SetLastResponse(int pErrorNumber, const QString& pResponseText)
{
    TInternetState& state = InternetState();
    state.hasResponse = true;
    state.errorNumber = pErrorNumber;
    state.responseText = pResponseText;
}

void EInternetException::SetLastSystemError(quint32 pCode)
{
    TInternetState& state = InternetState();
    // Clearing the response makes the next exception on this thread take its text from the system
    // error.
    state.hasResponse = false;
    state.responseText.clear();
    state.systemError = pCode;
}

ENotImplemented::ENotImplemented()
    : Exception(QStringLiteral("Not implemented:\r\n") + GetExceptionCallStackText(2))
{}

EUnknownEnumException::EUnknownEnumException(const QString& pTypeName, const QString& pValueName)
    : Exception(
          QStringLiteral("Unexpected flag found for enum type %1: %2").arg(pTypeName, pValueName))
{}

QString EUnknownEnumException::TypeName(const std::type_info& pType)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(pType.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : pType.name());
    std::free(demangled);
    return name;
}

EInvalidArgumentValue EUnknownEnumException::InvalidValue(const QString& pTypeName,
                                                          long long pValue)
{
    // Traced through the three-argument constructor: type Color and value 7 give The parameter
    // Color was invalid: "7"     (value out of range).
    return EInvalidArgumentValue(pTypeName, QString::number(pValue),
                                 QStringLiteral("value out of range"));
}

EQUORTestException::EQUORTestException()
    : Exception(QStringLiteral("This is a test Exception of") + u' ' +
                QCoreApplication::applicationName())
{}

EQUORRequiredFileNotFoundException::EQUORRequiredFileNotFoundException(const QString& pFileName,
                                                                       const QString& pMessage)
    : EFileNotFoundException(FormatWithEscapes(
          pMessage.isEmpty() ? QStringLiteral("File not found: %s") : pMessage, {pFileName}))
{}

EOSError::EOSError(const QString& pMessage, quint32 pErrorCode)
    : Exception(pMessage), fErrorCode(pErrorCode)
{}

EOSError EOSError::CreateWithPath(quint32 pCode, const QString& pPath)
{
    // Traced: code 5 with path /tmp/x gives "Access is denied. Path: /tmp/x". An empty path leaves
    // the system text alone, which CreateWithCode relies on.
    QString message = SysErrorMessage(pCode);
    if (!pPath.isEmpty())
        message += QStringLiteral(" Path: ") + pPath;
    return EOSError(message, pCode);
}

EOSError EOSError::CreateWithCode(quint32 pCode)
{
    return CreateWithPath(pCode, QString());
}

QString EOSError::GetSystemMessage() const
{
    return SysErrorMessage(fErrorCode);
}

EOleSysError::EOleSysError(const QString& pMessage, qint32 pErrorCode)
    : Exception(pMessage), fErrorCode(pErrorCode)
{}

EOleException::EOleException(const QString& pMessage, qint32 pErrorCode, const QString& pSource,
                             const QString& pHelpFile, int pHelpContext)
    : EOleSysError(pMessage, pErrorCode), fSource(pSource), fHelpFile(pHelpFile),
      fHelpContext(pHelpContext)
{}

QString ExtractLines(const QString& pText, int pFirst, int pCount)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = pText.split(lineBreak);
    const int lastLine = int(lines.size()) - 1;
    const int last = pCount <= 0 ? lastLine : qMin(pFirst + pCount - 1, lastLine);
    QString result;
    for (int i = qMax(pFirst, 0); i <= last; ++i)
        result += lines[i] + QStringLiteral("\r\n");
    return result;
}

QString GetCallStackText(int pSkip, int pCount)
{
    void* frames[64];
    // At most 64 frames are taken. backtrace_symbols returns one malloc'ed block, freed by the
    // single call below, or null, in which case the loop adds nothing.
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    QString trace;
    for (int i = 0; symbols && i < count; ++i)
        trace += QString::fromLocal8Bit(symbols[i]) + u'\n';
    std::free(symbols);
    // Our own frame is the one line of tracing to drop.
    return ExtractLines(trace.trimmed(), pSkip + 1, pCount);
}

QString GetExceptionCallStackText(int pCount)
{
    Q_UNUSED(pCount);
    return {};
}
