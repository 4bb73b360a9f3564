#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A text encoding as the file routines use it: converts text to bytes and back and names its
// byte-order mark (preamble). The shared objects are compared by identity, as the stream's line
// reader chooses its decoding by which shared object it holds. "ANSI" is Windows-1252.
class TEncoding
{
public:
    virtual ~TEncoding() = default;

    virtual QByteArray GetPreamble() const = 0;
    virtual QByteArray GetBytes(QStringView pText) const = 0;
    virtual QString GetString(QByteArrayView pBytes) const = 0;
    virtual QString ClassName() const = 0;

    static const TEncoding* UTF8();
    // UTF-16 little endian.
    static const TEncoding* Unicode();
    static const TEncoding* BigEndianUnicode();
    // The system's single-byte code page: Windows-1252.
    static const TEncoding* ANSI();
    // The object that stands for single-byte text in the line reader; decodes as ANSI.
    static const TEncoding* ASCII();

    // The encoding whose byte-order mark starts pBytes (UTF-8, UTF-16 LE or BE), with the mark's
    // length; null and 0 when there is none.
    static const TEncoding* FromPreamble(QByteArrayView pBytes, int& pPreambleLength);
};

// UTF-8 with the mark EF BB BF.
class TUTF8Encoding : public TEncoding
{
public:
    QByteArray GetPreamble() const override;
    QByteArray GetBytes(QStringView pText) const override;
    QString GetString(QByteArrayView pBytes) const override;
    QString ClassName() const override;
};
