/*
 * A segment built in memory: named data elements grouped by name and kept in insertion order, plus
 * a list of return messages addressed by group number. SetValue, Value and HasValue share one
 * linear search over groups, then elements, by exact, case-sensitive name. ReturnValue and XML
 * read the returns, and XML renders groups first, then returns, each in the order they were added.
 */
#include "platform/bac/TBACSegment.h"

#include "platform/bac/BACError.h"

std::shared_ptr<IBACSegment3> TBACSegment::Create(const QString& pName)
{
    // Example: " hkcc " becomes "HKCC"; the version keeps the constructor's default of 0.
    return std::make_shared<TBACSegment>(pName.trimmed().toUpper());
}

std::shared_ptr<TBACSegment> TBACSegment::Create(const QString& pName, int pVersion)
{
    return std::make_shared<TBACSegment>(pName.trimmed().toUpper(), pVersion);
}

QString TBACSegment::Value(const QString& pGroup, const QString& pElement) const
{
    for (const auto& group : fGroups)
        if (group.first == pGroup)
            for (const auto& element : group.second)
                if (element.first == pElement)
                    return element.second;
    // Reached only when no group/element pair matches. An element set to an empty string still
    // counts as set and returns empty instead of raising.
    RaiseBACError(QStringLiteral("Das Datenelement %1/%2 ist im Segment %3 nicht belegt.")
                      .arg(pGroup, pElement, fName));
}

void TBACSegment::SetValue(const QString& pGroup, const QString& pElement, const QString& pValue)
{
    for (auto& group : fGroups)
    {
        if (group.first != pGroup)
            continue;
        for (auto& element : group.second)
            if (element.first == pElement)
            {
                element.second = pValue;
                return;
            }
        // The group exists but the element does not, so the element goes to the end of that group,
        // keeping insertion order for XML.
        group.second.append({pElement, pValue});
        return;
    }
    // No group of that name yet, so a new group holding just this element is appended; SetValue
    // therefore never creates two groups with the same name.
    fGroups.append({pGroup, {{pElement, pValue}}});
}

bool TBACSegment::HasValue(const QString& pGroup, const QString& pElement) const
{
    for (const auto& group : fGroups)
        if (group.first == pGroup)
            for (const auto& element : group.second)
                if (element.first == pElement)
                    return true;
    return false;
}

std::optional<QString> TBACSegment::ReturnValue(int pGroup, int pElement) const
{
    // Return groups start at 2: group 2 is the first added return and group 3 the second, so group
    // 3 reads fReturns[1]. Group 0, 1 or one past the last return gives nullopt.
    const int index = pGroup - 2;
    if (index < 0 || index >= fReturns.size())
        return std::nullopt;
    const TReturn& item = fReturns.at(index);
    switch (pElement)
    {
    case 1:
        // Four digits, zero-padded: code 10 gives "0010", and 3010 stays "3010".
        return QStringLiteral("%1").arg(item.code, 4, 10, QLatin1Char('0'));
    case 3:
        return item.text;
    case 4:
        return item.parameter;
    // Any other element number of an existing return gives an empty string, not nullopt, so
    // callers can tell an unknown element from a missing group.
    default:
        return QString();
    }
}

void TBACSegment::AddReturn(int pCode, const QString& pText, const QString& pParameter)
{
    fReturns.append({pCode, pText, pParameter});
}

QString TBACSegment::XML() const
{
    // Group names end in a running number ("SaldoGebucht1"); the tag is the name without it.
    const auto tag = [](QString pName) {
        // Strips trailing digits only: "SaldoGebucht12" gives "SaldoGebucht", while a name made
        // only of digits becomes empty.
        while (!pName.isEmpty() && pName.back().isDigit())
            pName.chop(1);
        return pName;
    };
    // Element values and return texts are HTML-escaped so that <, > and & cannot break the markup;
    // tag names and the segment name are written as they stand.
    const auto escaped = [](const QString& pText) { return pText.toHtmlEscaped(); };
    QString xml = QStringLiteral("<%1 Version=\"%2\">").arg(fName).arg(fVersion);
    for (const auto& group : fGroups)
    {
        xml += u'<' + tag(group.first) + u'>';
        for (const auto& element : group.second)
        {
            // Elements whose name begins with "Wert" are marked with the value format, and every
            // other element alphanumeric.
            const QString format = element.first.startsWith(QLatin1String("Wert"))
                                       ? QStringLiteral("value")
                                       : QStringLiteral("alphanumeric");
            xml += QStringLiteral("<%1 Format=\"%2\">%3</%1>")
                       .arg(tag(element.first), format, escaped(element.second));
        }
        xml += QStringLiteral("</") + tag(group.first) + u'>';
    }
    // Returns follow all groups, each with its four-digit code and escaped text; the parameter is
    // not written.
    for (const TReturn& item : fReturns)
        xml += QStringLiteral("<Rueckmeldung Code=\"%1\">%2</Rueckmeldung>")
                   .arg(item.code, 4, 10, QLatin1Char('0'))
                   .arg(escaped(item.text));
    return xml + QStringLiteral("</%1>").arg(fName);
}
