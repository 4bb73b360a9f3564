#pragma once

#include <QString>

// Replaces the values of the password keys of connection strings ("Password=", "PWD=",
// "Jet OLEDB:Database Password=", any case) in a text by "***", so that a connection string
// can reach a message, the log or standard error without its secret. A value runs to the next
// ";" or line end, or is quoted ("...", '...', {...}); empty values and values already masked
// stay as they are.
QString MaskPasswords(const QString& pText);
