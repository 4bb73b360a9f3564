/*
 * Builds the exception's message from the code's text plus any non-empty detail, and keeps the
 * code.
 */
#include "system/shell/ENodewalkError.h"

#include "system/shell/ShellApi.h"

ENodewalkError::ENodewalkError(quint32 pErrorCode, const QString& pMessage)
    : EQuorException(pMessage.isEmpty() ? GetErrorMessageText(pErrorCode)
                                        : GetErrorMessageText(pErrorCode) + u' ' + pMessage),
      fErrorCode(pErrorCode)
{}
