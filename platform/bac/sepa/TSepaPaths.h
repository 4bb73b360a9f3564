#pragma once

#include <QString>
#include <QStringView>

struct TSepaDocument;
struct TSepaGroupHeader;
struct TSepaPaymentInfo;
struct TSepaTransaction;
struct TSepaVersionInfo;

// Values of a SEPA document by element path, the way the program addresses them: a document
// path starts with the root element below "Document" ("*" stands for it) and continues with
// "GrpHdr/..." or "PmtInf/..." (the first block, and its first transaction for a path through
// "CdtTrfTxInf" or "DrctDbtTxInf"); a transaction path starts below the transaction element.
// A leading "/" is ignored. Paths the document's version does not define read as empty, and
// setting them changes nothing, so that a document always stays valid under its schema.
class TSepaPaths
{
public:
    enum TMode : quint8
    {
        pmStrict, // a value that does not fit its element (date, number, flag) raises
        pmReading // a file being read: a bad date counts as absent
    };

    static QString GetValue(const TSepaDocument& pDocument, QStringView pPath);
    // True when the version defines the path and the value was taken.
    static bool SetValue(TSepaDocument& pDocument, QStringView pPath, const QString& pValue);

    static QString GetValue(const TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                            QStringView pPath);
    static bool SetValue(TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                         QStringView pPath, const QString& pValue, TMode pMode = pmStrict);
    // For the reader: a path without leading "/", looked up without a copy.
    static bool SetValue(TSepaTransaction& pTransaction, const TSepaVersionInfo& pInfo,
                         const QString& pPath, const QString& pValue, TMode pMode);

    // For the reader: paths below "GrpHdr" (with it: "GrpHdr/MsgId") and below "PmtInf".
    static bool SetHeaderValue(TSepaGroupHeader& pHeader, const TSepaVersionInfo& pInfo,
                               QStringView pPath, const QString& pValue, TMode pMode);
    static bool SetPaymentInfoValue(TSepaPaymentInfo& pBlock, const TSepaVersionInfo& pInfo,
                                    QStringView pPath, const QString& pValue, TMode pMode);
};
