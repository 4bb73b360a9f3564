#pragma once

#include "platform/bac/IBACBankParameterData.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// Bank parameter data as a contact keeps them: the segments the bank announced, each with its
// version and the values of its parameter group (data element part 5, from element 1).
class TBACBankParameterData : public IBACBankParameterData
{
public:
    struct TSegment
    {
        QString name;
        int version = 1;
        QStringList parameters;
    };

    int FindSegment(const QString& pName, int pStart) override;
    QString SegmentValue(int pSegment, int pElement, int pPart) override;
    int FindSegmentVersion(const QString& pName, int pVersion) override;
    int SegmentVersion(int pSegment) override;

    const QList<TSegment>& Segments() const { return fSegments; }
    void SetSegments(const QList<TSegment>& pSegments) { fSegments = pSegments; }

    // [{"name": "HISPAS", "version": 1, "parameters": ["pain.001.003.03", ...]}, ...]
    QJsonArray ToJson() const;
    static QList<TSegment> FromJson(const QJsonArray& pArray);

private:
    const TSegment& At(int pSegment) const;

    QList<TSegment> fSegments;
};
