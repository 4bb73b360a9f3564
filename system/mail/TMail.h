#pragma once

#include "system/mail/IMail.h"

#include <QByteArray>

// Whether pAddress is an e-mail address: pStrict allows the quoted local parts and special
// characters of the mail standard, else only letters, digits, "_", "-" and dots. With pAllowList
// a text with ";" is a list whose every trimmed part must be an address (double quotes protect a
// ";"). Safe from any thread.
bool IsValidEmailAddress(const QString& pAddress, bool pStrict, bool pAllowList);
// The trimmed parts of an address list between the ";" outside double quotes; quotes are kept, as
// they belong to the address.
QStringList SplitEmailAddresses(const QString& pAddresses);

// The data of an e-mail with the checks and conversions every transport shares. A mail without a
// transport cannot be sent: Send raises.
class TMail : public IMail
{
public:
    // The subject names the program and its version; the body is plain text.
    TMail();

    QString GetMailFrom() const override { return fMailFrom; }
    void SetMailFrom(const QString& pValue) override { fMailFrom = pValue; }
    QString GetMailTo() const override { return fMailTo; }
    void SetMailTo(const QString& pValue) override { fMailTo = pValue; }
    QString GetSubject() const override { return fSubject; }
    void SetSubject(const QString& pValue) override { fSubject = pValue; }
    QString GetBody() const override { return fBody; }
    void SetBody(const QString& pValue) override { fBody = pValue; }
    TMailFormat GetFormat() const override { return fFormat; }
    void SetFormat(TMailFormat pValue) override { fFormat = pValue; }
    QStringList& GetAttachments() override { return fAttachments; }
    void SetAttachments(const QStringList& pValue) override { fAttachments = pValue; }
    void AssignFrom(IMail& pMail) override;
    // Raises ENotImplemented: only a transport sends.
    void Send() override;

    // Only the sender is checked, strictly and as a single address.
    bool IsValid() const;
    QString ErrorMessage() const override { return fErrorMessage; }
    bool Validate() const override { return IsValid(); }
    QString ValidationErrorText() const override { return fErrorMessage; }

    // Plain text with light markup as HTML: links, paragraphs and line breaks (CR LF only),
    // double blanks, and *bold*, /italic/, _underlined_ and -struck- words.
    static QString CreateHtmlFromPlain(const QString& pPlain);
    // A subject that leaves room for a time stamp and pPath in a file name of 245 characters; 50
    // characters at most without a path.
    static QString ShortenSubject(const QString& pSubject, const QString& pPath);
    // Standard Base64 with "=" padding. Decoding raises Exception for a length that is not a
    // multiple of four.
    static QByteArray Base64Encode(const QByteArray& pBytes);
    static QByteArray Base64Decode(const QByteArray& pText);
    // Base64 of the text's UTF-16 code units, low byte first, without padding; decoding stops at
    // the first character outside the alphabet.
    static QByteArray Encode64Unicode(const QString& pText);
    static QString Decode64Unicode(const QByteArray& pText);

private:
    QString fMailFrom;
    QString fMailTo;
    QString fBody;
    QString fSubject;
    TMailFormat fFormat = mfText;
    QStringList fAttachments;
    // The text of the last failed IsValid, which a check may set.
    mutable QString fErrorMessage;
};
