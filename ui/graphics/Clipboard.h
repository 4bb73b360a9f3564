#pragma once

#include "core/errors/Exceptions.h"

#include <QString>

#include <functional>

class QClipboard;

// The clipboard is held by another program and cannot be opened now.
class EClipboardException : public Exception
{
public:
    using Exception::Exception;
};

// Reads the clipboard as text, trying again every 100 ms while it is busy, ten attempts in all;
// the failure of the last attempt propagates, any other failure at once.
void ClipboardGetText(QClipboard* pClipboard, QString& pText);
// Writes the text; when the clipboard is busy, waits 2 s and writes once more.
void ClipboardSetText(QClipboard* pClipboard, const QString& pText);

// The same rules over any read or write, for clipboards other than the system's.
QString ClipboardReadWithRetry(const std::function<QString()>& pRead,
                               quint32 pWaitMilliseconds = 100, int pAttempts = 10);
void ClipboardWriteWithRetry(const std::function<void()>& pWrite, quint32 pWaitMilliseconds = 2000);
