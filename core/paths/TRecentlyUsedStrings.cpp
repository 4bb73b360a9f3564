/*
 * Keeps a most-recently-used list as pairs of text and time, in the order the entries were first
 * added. All lookups go through IndexOf, a linear search that ignores case. Add stamps an entry
 * with Now, sends new texts through the virtual AddEntry and then trims the oldest entries down to
 * the capacity. ReadProperties refills the list through the same AddEntry, so a subclass's filter
 * applies to both paths.
 */
#include "core/paths/TRecentlyUsedStrings.h"

#include "core/options/IOptionsReaderWriter.h"
#include "core/rtl/DateTime.h"

TRecentlyUsedStrings::TRecentlyUsedStrings(int pMaxEntries) : fMaxEntries(pMaxEntries)
{
    // A negative capacity reserves nothing.
    fPathList.reserve(std::max(pMaxEntries, 0));
}

// Copies the capacity and the entries; the interface bases start fresh.
TRecentlyUsedStrings::TRecentlyUsedStrings(const TRecentlyUsedStrings& pSource)
    : IRecentlyUsedStrings(), IQUORSerializable(), fMaxEntries(pSource.fMaxEntries),
      fPathList(pSource.fPathList)
{}

TRecentlyUsedStrings::~TRecentlyUsedStrings() = default;

// "ABC" and "abc" are the same entry; the first match is returned.
qsizetype TRecentlyUsedStrings::IndexOf(const QString& pString) const
{
    for (qsizetype i = 0; i < fPathList.size(); ++i)
    {
        if (fPathList.at(i).first.compare(pString, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TRecentlyUsedStrings::AddEntry(const QString& pString, const QDateTime& pTime)
{
    if (pString.isEmpty())
        return;
    const qsizetype index = IndexOf(pString);
    // An existing entry keeps its stored spelling; only its time is replaced.
    if (index >= 0)
        fPathList[index].second = pTime;
    else
        fPathList.append({pString, pTime});
}

void TRecentlyUsedStrings::RemoveOldestWhileOverCapacity()
{
    // The Count() > 0 test ends the loop even for a negative capacity. Delete is virtual, so a
    // subclass's Delete runs here. With a capacity of 3 and 4 entries, only the entry with the
    // earliest time goes.
    while (Count() > fMaxEntries && Count() > 0)
        Delete(GetOldest());
}

void TRecentlyUsedStrings::Add(const QString& pString)
{
    // Using an existing text again only refreshes its time. It bypasses AddEntry, and the count
    // does not change.
    const qsizetype index = IndexOf(pString);
    if (index >= 0)
    {
        fPathList[index].second = Now();
        return;
    }
    // AddEntry may refuse the text in a subclass; trimming happens either way.
    AddEntry(pString, Now());
    RemoveOldestWhileOverCapacity();
}

void TRecentlyUsedStrings::Delete(const QString& pString)
{
    const qsizetype index = IndexOf(pString);
    if (index >= 0)
        fPathList.removeAt(index);
}

void TRecentlyUsedStrings::Clear()
{
    fPathList.clear();
}

void TRecentlyUsedStrings::SetMaxEntries(int pValue)
{
    fMaxEntries = pValue;
    // Lowering the capacity trims at once: going from 10 to 5 with ten entries drops the five
    // oldest.
    RemoveOldestWhileOverCapacity();
}

QStringList TRecentlyUsedStrings::GetEnumerator() const
{
    QStringList result;
    for (const auto& entry : fPathList)
        result.append(entry.first);
    return result;
}

QString TRecentlyUsedStrings::GetOldest() const
{
    QString result;
    QDateTime time;
    for (const auto& entry : fPathList)
    {
        // The first entry seeds the search, and only a strictly older time replaces it, so a tie
        // goes to the earlier list position. An empty list gives an empty string.
        if (result.isEmpty() || entry.second < time)
        {
            result = entry.first;
            time = entry.second;
        }
    }
    return result;
}

QString TRecentlyUsedStrings::GetNewest() const
{
    QString result;
    QDateTime time;
    for (const auto& entry : fPathList)
    {
        if (result.isEmpty() || entry.second > time)
        {
            result = entry.first;
            time = entry.second;
        }
    }
    return result;
}

QDateTime TRecentlyUsedStrings::TimeOf(const QString& pString) const
{
    const qsizetype index = IndexOf(pString);
    return index < 0 ? QDateTime() : fPathList.at(index).second;
}

void TRecentlyUsedStrings::Assign(const TRecentlyUsedStrings& pSource)
{
    // Only the entries are copied; this list keeps its own capacity and is not trimmed.
    fPathList = pSource.fPathList;
}

std::shared_ptr<IRecentlyUsedStrings> TRecentlyUsedStrings::Clone() const
{
    return std::make_shared<TRecentlyUsedStrings>(*this);
}

void TRecentlyUsedStrings::WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                                           const QString& pPrefix)
{
    // A non-empty prefix enters or creates a child section, and the guard returns to the parent
    // only when one was entered.
    const bool entered = !pPrefix.isEmpty() && pWriter->MoveToChildSection(pPrefix, coIfNotExists);
    TParentSectionGuard back(*pWriter, entered);
    // Erasing first keeps Items from an earlier save from lingering beside the new ones.
    pWriter->EraseCurrentSection();
    pWriter->WriteObjectType(ClassName());
    for (const auto& entry : fPathList)
    {
        // coAlways creates a new "Item" each time, so the entries become sibling sections in list
        // order.
        pWriter->MoveToChildSection(QStringLiteral("Item"), coAlways);
        TParentSectionGuard itemBack(*pWriter);
        pWriter->WriteString(QStringLiteral("Path"), entry.first);
        pWriter->WriteFloat(QStringLiteral("TimeStamp"), QDateTimeToDateTime(entry.second), false);
    }
}

bool TRecentlyUsedStrings::ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                                          const QString& pPrefix)
{
    // A missing section returns false with the list untouched.
    if (!pPrefix.isEmpty() && !pReader->MoveToChildSection(pPrefix, coNever))
        return false;
    TParentSectionGuard back(*pReader, !pPrefix.isEmpty());
    // The list is cleared only once the section is found, so a section without valid items leaves
    // it empty and returns false.
    Clear();
    bool result = false;
    if (pReader->MoveToFirstChild())
    {
        TParentSectionGuard childBack(*pReader);
        do
        {
            QString path;
            double stamp = 0;
            // An item lacking either value is skipped. Capacity is not enforced while reading.
            if (pReader->ReadString(QStringLiteral("Path"), path) &&
                pReader->ReadFloat(QStringLiteral("TimeStamp"), stamp, false))
            {
                AddEntry(path, DateTimeToQDateTime(stamp));
                result = true;
            }
        } while (pReader->MoveToNextSibling());
    }
    return result;
}
