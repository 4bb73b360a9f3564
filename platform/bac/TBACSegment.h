#pragma once

#include "platform/bac/IBACSegment3.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <memory>

// The banking layer's segment object: order, answer or return segment.
class TBACSegment : public IBACSegment3
{
public:
    explicit TBACSegment(const QString& pName, int pVersion = 0)
        : fName(pName), fVersion(pVersion)
    {}
    static std::shared_ptr<IBACSegment3> Create(const QString& pName);
    static std::shared_ptr<TBACSegment> Create(const QString& pName, int pVersion);

    QString Name() const override { return fName; }
    int Version() const override { return fVersion; }
    QString Value(const QString& pGroup, const QString& pElement) const override;
    void SetValue(const QString& pGroup, const QString& pElement, const QString& pValue) override;
    bool HasValue(const QString& pGroup, const QString& pElement) const override;
    std::optional<QString> ReturnValue(int pGroup, int pElement) const override;
    bool Continuation() const override { return fContinuation; }
    QString XML() const override;

    // Appends a return message as the next group (2, 3, ...).
    void AddReturn(int pCode, const QString& pText, const QString& pParameter = QString());
    void SetContinuation(bool pContinuation) { fContinuation = pContinuation; }

private:
    struct TReturn
    {
        int code;
        QString text;
        QString parameter;
    };

    QString fName;
    int fVersion;
    // Insertion order matters for the XML text, so groups keep a list of their elements.
    QList<QPair<QString, QList<QPair<QString, QString>>>> fGroups;
    QList<TReturn> fReturns;
    bool fContinuation = false;
};
