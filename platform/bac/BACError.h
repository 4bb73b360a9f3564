#pragma once

#include <QString>
#include <QtGlobal>

// Failures of the banking layer reach callers as EOleException, the class the program catches
// around every call into the banking component.
constexpr qint32 BAC_E_FAIL = qint32(0x80004005);

[[noreturn]] void RaiseBACError(const QString& pMessage);
