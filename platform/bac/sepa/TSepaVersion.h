#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The payment-initiation formats the banking layer builds and reads, with what differs between
// them. Knowing the differences in one table keeps the writer and the reader from guessing, so
// that every document written is valid under the German banks' schema for its version.
enum class TSepaVersion : quint8
{
    Pain00100102, // credit transfer, "sepade" namespace, root element named after the version
    Pain00100203,
    Pain00100303,
    Pain00100103,
    Pain00800202,
    Pain00800302,
    Pain00800102,
};

struct TSepaVersionInfo
{
    TSepaVersion fVersion;
    const char* fDescriptor; // "pain.001.003.03"
    const char* fNamespace;  // the document's default namespace
    const char* fRootName;   // element below Document
    const char* fTxName;     // "CdtTrfTxInf" or "DrctDbtTxInf"
    bool fDebit;
    bool fAgentOptional;      // counter-party agent may be left out or "NOTPROVIDED"
    bool fOwnAgentOptional;   // own agent may be "NOTPROVIDED" instead of a BIC
    bool fCOR1;               // local instrument is free text (COR1 allowed)
    bool fPaymentInfoCounts;  // PmtInf carries NbOfTxs, CtrlSum and BtchBookg
    bool fSpaceInMandateId;   // mandate ids may hold blanks
    bool fOriginalAgentIsBic; // amendment's original debtor agent is a BIC (else "SMNDA")

    bool IsVersion1002() const { return fVersion == TSepaVersion::Pain00100102; }
    bool IsVersion8001() const { return fVersion == TSepaVersion::Pain00800102; }
    QString Descriptor() const { return QString::fromLatin1(fDescriptor); }
    QString Namespace() const { return QString::fromLatin1(fNamespace); }
    QString RootName() const { return QString::fromLatin1(fRootName); }
    QString TxName() const { return QString::fromLatin1(fTxName); }

    static const TSepaVersionInfo& Get(TSepaVersion pVersion);
    // The version for a descriptor ("pain.008.003.02"), compared case-insensitively; none for
    // any other text, the refused pain.008.001.01 included.
    static std::optional<TSepaVersion> FromDescriptor(const QString& pDescriptor);
    // The descriptor of a version's namespace ("urn:iso:std:iso:20022:tech:xsd:pain.001.003.03"
    // gives "pain.001.003.03"), the refused pain.008.001.01 included; empty for any other text.
    static QString DescriptorOfNamespace(const QString& pNamespace);
    static constexpr const char* RefusedDebitDescriptor = "pain.008.001.01";
};
