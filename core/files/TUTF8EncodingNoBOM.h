#pragma once

#include "core/files/TEncoding.h"

// UTF-8 without a byte-order mark: a new file written with it starts with the text itself.
class TUTF8EncodingNoBOM : public TUTF8Encoding
{
public:
    QByteArray GetPreamble() const override { return {}; }
    QString ClassName() const override { return QStringLiteral("TUTF8EncodingNoBOM"); }
};

// The shared instance, created race-free on first use.
const TEncoding* UTF8EncodingNoBOM();
