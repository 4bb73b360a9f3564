/*
 * Accepts an item of the wrapped enumerator when the text chosen by fViewTypeToMatch matches the
 * include patterns and not the exclude patterns; TBaseFilterEnumerator::Next calls IsAccepted for
 * each item. The string constructor builds both pattern sets itself, while the other takes
 * ownership of ready sets and the kind of text to match.
 */
#include "core/enum/TFileFilterEnumerator.h"

#include "core/enum/TPatterns.h"
#include "core/errors/Exceptions.h"
#include "core/paths/TPath.h"

TFileFilterEnumerator::TFileFilterEnumerator(IHierarchicalEnumeratorPtr pHierarchicalEnumerator,
                                             const QString& pIncludePattern,
                                             const QString& pExcludePattern)
    : TBaseFilterEnumerator(std::move(pHierarchicalEnumerator)),
      fIncludeFilter(std::make_unique<TPatterns>(QStringLiteral("IncludeFilter"), true)),
      fExcludeFilter(std::make_unique<TPatterns>(QStringLiteral("ExcludeFilter"), false))
{
    if (pIncludePattern.contains(u'/') || pExcludePattern.contains(u'/'))
        fViewTypeToMatch = vt_FullPath;
    fIncludeFilter->AssignFromString(pIncludePattern);
    fExcludeFilter->AssignFromString(pExcludePattern);
}

TFileFilterEnumerator::TFileFilterEnumerator(IHierarchicalEnumeratorPtr pHierarchicalEnumerator,
                                             std::unique_ptr<TPatterns> pIncludeFilter,
                                             std::unique_ptr<TPatterns> pExcludeFilter,
                                             TViewType pViewTypeToMatch)
    : TBaseFilterEnumerator(std::move(pHierarchicalEnumerator)),
      fIncludeFilter(std::move(pIncludeFilter)), fExcludeFilter(std::move(pExcludeFilter)),
      fViewTypeToMatch(pViewTypeToMatch)
{}

TFileFilterEnumerator::~TFileFilterEnumerator() = default;

bool TFileFilterEnumerator::IsAccepted()
{
    QString text;
    switch (fViewTypeToMatch)
    {
    case vt_Name:
        text = GetObjectName();
        break;
    case vt_FullPath:
        text = GetFullPath();
        break;
    case vt_Owner:
        text = GetOwner();
        break;
    case vt_Attributes:
        text = FileAttributesToString(GetAttributes());
        break;
    case vt_Extension:
        text = TPath::ExtractFileExtension(GetObjectName());
        break;
    case vt_PathWithoutName:
        text = GetEnumeratedPath();
        break;
    // An unsupported view type is raised on the first item tested, not at construction.
    default:
        throw EUnknownEnumException(QStringLiteral("TViewType"),
                                    QString::number(int(fViewTypeToMatch)));
    }
    // Exclusion wins over inclusion; a missing exclude set excludes nothing, while a missing
    // include set accepts nothing. What an empty pattern string matches rests on TPatterns.
    if (fExcludeFilter && fExcludeFilter->Matches(text))
        return false;
    return fIncludeFilter && fIncludeFilter->Matches(text);
}
