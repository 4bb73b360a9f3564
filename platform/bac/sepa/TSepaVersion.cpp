/*
 * Keeps one fixed row per TSepaVersion and answers lookups by version, by descriptor and by
 * namespace from it. Get indexes the table by the enum's value, so the rows must stay in the
 * enum's order, and a new version needs a row at the same position and a raised array count.
 * FromDescriptor and DescriptorOfNamespace scan every row. The namespace lookup also recognises
 * the two refused pain.008.001.01 namespaces, which have no row.
 */
#include "platform/bac/sepa/TSepaVersion.h"

#include <array>

namespace
{
// The booleans follow the fields of TSepaVersionInfo: debit, agent optional, own agent optional,
// COR1, payment info counts, blanks in mandate ids, original agent as BIC; pain.008.003.02, for
// example, allows COR1 but no blanks in mandate ids.
constexpr std::array<TSepaVersionInfo, 7> Versions{{
    {TSepaVersion::Pain00100102, "pain.001.001.02", "urn:sepade:xsd:pain.001.001.02",
     "pain.001.001.02", "CdtTrfTxInf", false, false, false, false, false, true, false},
    {TSepaVersion::Pain00100203, "pain.001.002.03",
     "urn:iso:std:iso:20022:tech:xsd:pain.001.002.03", "CstmrCdtTrfInitn", "CdtTrfTxInf", false,
     false, false, false, true, true, false},
    {TSepaVersion::Pain00100303, "pain.001.003.03",
     "urn:iso:std:iso:20022:tech:xsd:pain.001.003.03", "CstmrCdtTrfInitn", "CdtTrfTxInf", false,
     true, true, false, true, true, false},
    {TSepaVersion::Pain00100103, "pain.001.001.03",
     "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03", "CstmrCdtTrfInitn", "CdtTrfTxInf", false,
     true, true, false, true, true, false},
    {TSepaVersion::Pain00800202, "pain.008.002.02",
     "urn:iso:std:iso:20022:tech:xsd:pain.008.002.02", "CstmrDrctDbtInitn", "DrctDbtTxInf", true,
     false, false, false, true, false, false},
    {TSepaVersion::Pain00800302, "pain.008.003.02",
     "urn:iso:std:iso:20022:tech:xsd:pain.008.003.02", "CstmrDrctDbtInitn", "DrctDbtTxInf", true,
     true, true, true, true, false, false},
    {TSepaVersion::Pain00800102, "pain.008.001.02",
     "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02", "CstmrDrctDbtInitn", "DrctDbtTxInf", true,
     true, true, true, true, true, true},
}};
} // namespace

const TSepaVersionInfo& TSepaVersionInfo::Get(TSepaVersion pVersion)
{
    return Versions[static_cast<size_t>(pVersion)];
}

std::optional<TSepaVersion> TSepaVersionInfo::FromDescriptor(const QString& pDescriptor)
{
    // Surrounding blanks are ignored, so " PAIN.001.003.03 " still gives Pain00100303.
    const QString text = pDescriptor.trimmed();
    for (const TSepaVersionInfo& info : Versions)
        if (text.compare(QLatin1String(info.fDescriptor), Qt::CaseInsensitive) == 0)
            return info.fVersion;
    return std::nullopt;
}

QString TSepaVersionInfo::DescriptorOfNamespace(const QString& pNamespace)
{
    // Exact: "urn:evil:pain.001.001.03:x" is not the namespace of pain.001.001.03, and a
    // document that only mentions a version must not be read as one.
    for (const TSepaVersionInfo& info : Versions)
        if (pNamespace == QLatin1String(info.fNamespace))
            return info.Descriptor();
    if (pNamespace == QLatin1String("urn:sepade:xsd:pain.008.001.01") ||
        pNamespace == QLatin1String("urn:iso:std:iso:20022:tech:xsd:pain.008.001.01"))
        return QLatin1String(RefusedDebitDescriptor);
    return {};
}
