/*
 * Looks up segments of bank parameter data by name and version, and converts them to and from the
 * JSON form kept in the contact file. Segment positions are indexes into the stored list. At
 * checks every position and raises the component's error when it is out of range.
 */
#include "platform/bac/TBACBankParameterData.h"

#include "platform/bac/BACError.h"

#include <QJsonObject>

int TBACBankParameterData::FindSegment(const QString& pName, int pStart)
{
    // A negative start counts as 0. To find the next segment with the same name, call again with
    // the last result plus 1.
    for (int i = qMax(0, pStart); i < fSegments.size(); ++i)
        if (fSegments.at(i).name.compare(pName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TBACBankParameterData::TSegment& TBACBankParameterData::At(int pSegment) const
{
    if (pSegment < 0 || pSegment >= fSegments.size())
        RaiseBACError(QStringLiteral("Bankparameterdaten: kein Segment an Position %1.").arg(pSegment));
    return fSegments.at(pSegment);
}

QString TBACBankParameterData::SegmentValue(int pSegment, int pElement, int pPart)
{
    const TSegment& segment = At(pSegment);
    // Only data element part 5 is kept, and elements count from 1, so element 1 reads
    // parameters[0]. Any other part, or an element beyond the list, raises.
    if (pPart != 5 || pElement < 1 || pElement > segment.parameters.size())
        RaiseBACError(QStringLiteral("Bankparameterdaten: %1 hat keinen Wert %2:%3.")
                          .arg(segment.name)
                          .arg(pElement)
                          .arg(pPart));
    return segment.parameters.at(pElement - 1);
}

int TBACBankParameterData::FindSegmentVersion(const QString& pName, int pVersion)
{
    // A version of 0 accepts any version. The first match in stored order wins.
    for (int i = 0; i < fSegments.size(); ++i)
        if (fSegments.at(i).name.compare(pName, Qt::CaseInsensitive) == 0 &&
            (pVersion == 0 || fSegments.at(i).version == pVersion))
            return i;
    return -1;
}

int TBACBankParameterData::SegmentVersion(int pSegment)
{
    return At(pSegment).version;
}

QJsonArray TBACBankParameterData::ToJson() const
{
    QJsonArray array;
    for (const TSegment& segment : fSegments)
        array.append(QJsonObject{{QStringLiteral("name"), segment.name},
                                 {QStringLiteral("version"), segment.version},
                                 {QStringLiteral("parameters"),
                                  QJsonArray::fromStringList(segment.parameters)}});
    return array;
}

QList<TBACBankParameterData::TSegment> TBACBankParameterData::FromJson(const QJsonArray& pArray)
{
    QList<TSegment> segments;
    for (const auto& value : pArray)
    {
        const QJsonObject object = value.toObject();
        TSegment segment;
        // Names are uppercased on reading. A missing version becomes 1, and a missing parameter
        // list becomes empty.
        segment.name = object.value(QStringLiteral("name")).toString().toUpper();
        segment.version = object.value(QStringLiteral("version")).toInt(1);
        for (const auto& parameter : object.value(QStringLiteral("parameters")).toArray())
            segment.parameters << parameter.toString();
        // Entries without a name are dropped, so positions after them shift down by one.
        if (!segment.name.isEmpty())
            segments << segment;
    }
    return segments;
}
