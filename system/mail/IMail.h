#pragma once

#include "core/utils/IValidator.h"

#include <QString>
#include <QStringList>

#include <memory>

enum TMailFormat : quint8
{
    mfHtml,
    mfText
};

// An e-mail: sender, recipients (separated by ";"), subject, body in one of two formats and the
// full paths of the files to attach. A transport implements Send.
class IMail : public IValidator
{
public:
    virtual QString GetMailFrom() const = 0;
    virtual void SetMailFrom(const QString& pValue) = 0;
    virtual QString GetMailTo() const = 0;
    virtual void SetMailTo(const QString& pValue) = 0;
    virtual QString GetSubject() const = 0;
    virtual void SetSubject(const QString& pValue) = 0;
    virtual QString GetBody() const = 0;
    virtual void SetBody(const QString& pValue) = 0;
    virtual TMailFormat GetFormat() const = 0;
    virtual void SetFormat(TMailFormat pValue) = 0;
    // The list itself, not a copy: callers add to it.
    virtual QStringList& GetAttachments() = 0;
    virtual void SetAttachments(const QStringList& pValue) = 0;
    // Takes over everything of the other mail, its attachments replacing the own ones.
    virtual void AssignFrom(IMail& pMail) = 0;
    // Raises EMailException when the transport fails.
    virtual void Send() = 0;
};

using IMailPtr = std::shared_ptr<IMail>;
