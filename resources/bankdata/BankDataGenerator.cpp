// Build-time tool: merges the central bank's bank-code file (as shipped by Debian's ktoblzcheck)
// and the aqbanking bank list into the one bank-data file that the banking layer loads.
//
// Where both sources know a bank and give different non-empty values for name, city or BIC, the
// source with the newer date wins; on equal dates the central bank's file wins. Card number (PAN),
// check method and successor code come from the central bank's file only, the FinTS addresses
// from the aqbanking list only. Banks known to one source only are taken as they are.
#include "platform/bac/bankinfo/TBankDataFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>
#include <QUrl>

#include <array>
#include <cstdio>

namespace
{
using TRow = std::array<QString, TBankDataFormat::colCount>;

struct TSourceInfo
{
    QString kind;
    QString fileName;
    QDate date;
    QString version;
};

struct TFailure
{
    QString message;
};

QString Clean(const QString& pValue)
{
    QString result = pValue;
    result.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return result.trimmed();
}

// FinTS writes its protocol version as three digits ("300" for 3.0, "220" for 2.2).
QString FinTSVersion(const QString& pVersion)
{
    QString digits = pVersion;
    digits.remove(u'.');
    if (digits.isEmpty())
        return {};
    while (digits.size() < 3)
        digits.append(u'0');
    return digits;
}

// The central bank's fixed-width file, ISO 8859-1: only the main record of each bank code
// (feature "1"); branch records repeat the bank under other places.
QMap<QString, TRow> ReadCentralBankFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TFailure{QStringLiteral("cannot open %1: %2").arg(pPath, file.errorString())};
    QMap<QString, TRow> banks;
    QStringDecoder latin1(QStringDecoder::Latin1);
    int lineNo = 0;
    while (!file.atEnd())
    {
        ++lineNo;
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = latin1.decode(raw);
        if (line.size() < 168)
            throw TFailure{
                QStringLiteral("%1:%2: record shorter than 168 characters").arg(pPath).arg(lineNo)};
        if (line.at(8) != u'1')
            continue;
        TRow row;
        row[TBankDataFormat::colBLZ] = line.mid(0, 8);
        row[TBankDataFormat::colName] = Clean(line.mid(9, 58));
        row[TBankDataFormat::colCity] = Clean(line.mid(72, 35));
        row[TBankDataFormat::colPAN] = Clean(line.mid(134, 5));
        row[TBankDataFormat::colBIC] = Clean(line.mid(139, 11));
        row[TBankDataFormat::colCheckMethod] = Clean(line.mid(150, 2));
        const QString successor = line.mid(160, 8);
        if (successor != QLatin1String("00000000"))
            row[TBankDataFormat::colSuccessor] = Clean(successor);
        static const QRegularExpression blzPattern(QStringLiteral("^[0-9]{8}$"));
        if (!blzPattern.match(row[TBankDataFormat::colBLZ]).hasMatch())
            throw TFailure{QStringLiteral("%1:%2: bad bank code").arg(pPath).arg(lineNo)};
        banks.insert(row[TBankDataFormat::colBLZ], row);
    }
    return banks;
}

struct TAqBank
{
    QString blz;
    QString bic;
    QString name;
    QString city;
    QString hbciAddress;
    QString hbciVersion;
    QString pinTanAddress;
    QString pinTanVersion;
};

// The aqbanking list: blocks of key="value" lines separated by blank lines, values percent-
// encoded, each bank code once per branch. The first block of a code is its main record; the
// FinTS addresses are taken from the first block of the code that has them.
QMap<QString, TAqBank> ReadAqBankingFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw TFailure{QStringLiteral("cannot open %1: %2").arg(pPath, file.errorString())};
    static const QRegularExpression keyValue(QStringLiteral("^\\s*([A-Za-z]+)=\"(.*)\"\\s*$"));

    QMap<QString, TAqBank> banks;
    TAqBank current;
    bool inBlock = false;
    QString mode, address, version;

    const auto decode = [](const QString& pValue) {
        return Clean(QUrl::fromPercentEncoding(pValue.toUtf8()));
    };
    const auto finishElement = [&]() {
        if (address.isEmpty())
            return;
        if (mode == QLatin1String("PINTAN"))
        {
            if (current.pinTanAddress.isEmpty())
            {
                current.pinTanAddress = address;
                current.pinTanVersion = FinTSVersion(version);
            }
        }
        else if (current.hbciAddress.isEmpty())
        {
            current.hbciAddress = address;
            current.hbciVersion = FinTSVersion(version);
        }
    };
    const auto finishBlock = [&]() {
        static const QRegularExpression blzPattern(QStringLiteral("^[0-9]{8}$"));
        if (!inBlock || !blzPattern.match(current.blz).hasMatch())
        {
            current = TAqBank{};
            inBlock = false;
            return;
        }
        auto found = banks.find(current.blz);
        if (found == banks.end())
        {
            banks.insert(current.blz, current);
        }
        else
        {
            if (found->bic.isEmpty())
                found->bic = current.bic;
            if (found->hbciAddress.isEmpty())
            {
                found->hbciAddress = current.hbciAddress;
                found->hbciVersion = current.hbciVersion;
            }
            if (found->pinTanAddress.isEmpty())
            {
                found->pinTanAddress = current.pinTanAddress;
                found->pinTanVersion = current.pinTanVersion;
            }
        }
        current = TAqBank{};
        inBlock = false;
    };

    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
    {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'#'))
            continue;
        if (trimmed.isEmpty())
        {
            finishBlock();
            continue;
        }
        if (trimmed == QLatin1String("element {"))
        {
            mode.clear();
            address.clear();
            version.clear();
            continue;
        }
        if (trimmed == QLatin1String("}"))
        {
            // Closes an element or the services list; an element is complete once its mode is set.
            if (!mode.isEmpty())
                finishElement();
            mode.clear();
            address.clear();
            version.clear();
            continue;
        }
        const QRegularExpressionMatch match = keyValue.match(line);
        if (!match.hasMatch())
            continue;
        inBlock = true;
        const QString key = match.captured(1);
        const QString value = decode(match.captured(2));
        if (key == QLatin1String("bankId"))
            current.blz = value;
        else if (key == QLatin1String("bic"))
            current.bic = value;
        else if (key == QLatin1String("bankName"))
            current.name = value;
        else if (key == QLatin1String("city"))
            current.city = value;
        else if (key == QLatin1String("mode"))
            mode = value;
        else if (key == QLatin1String("address"))
            address = value;
        else if (key == QLatin1String("pversion"))
            version = value;
    }
    finishBlock();
    return banks;
}

// Takes the newer source's value where both have one and they differ.
void Merge(QString& pCentral, const QString& pAq, bool pAqIsNewer)
{
    if (pAq.isEmpty())
        return;
    if (pCentral.isEmpty() || pAqIsNewer)
        pCentral = pAq;
}

QDate DateFromFileName(const QString& pPath)
{
    static const QRegularExpression datePattern(QStringLiteral("(\\d{8})"));
    const QRegularExpressionMatch match = datePattern.match(QFileInfo(pPath).fileName());
    if (match.hasMatch())
    {
        const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            return date;
    }
    return QFileInfo(pPath).lastModified().date();
}

QDate DateOption(const QString& pValue, const QDate& pFallback)
{
    if (pValue.isEmpty())
        return pFallback;
    const QDate date = QDate::fromString(pValue, Qt::ISODate);
    if (!date.isValid())
        throw TFailure{QStringLiteral("bad date %1 (expected yyyy-MM-dd)").arg(pValue)};
    return date;
}

void Write(const QString& pPath, const QList<TSourceInfo>& pSources,
           const QMap<QString, TRow>& pBanks)
{
    QSaveFile file(pPath);
    if (!file.open(QIODevice::WriteOnly))
        throw TFailure{QStringLiteral("cannot write %1: %2").arg(pPath, file.errorString())};
    QByteArray out;
    out += TBankDataFormat::Magic;
    out += '\t' + QByteArray::number(TBankDataFormat::Version) + '\n';
    for (const TSourceInfo& source : pSources)
    {
        out += TBankDataFormat::SourcePrefix;
        for (const QString& value :
             {source.kind, source.fileName, source.date.toString(Qt::ISODate), source.version})
            out += '\t' + Clean(value).toUtf8();
        out += '\n';
    }
    out += TBankDataFormat::ColumnsPrefix;
    for (const char* name : TBankDataFormat::ColumnNames)
        out += QByteArray("\t") + name;
    out += '\n';
    for (const TRow& row : pBanks)
    {
        for (int i = 0; i < TBankDataFormat::colCount; ++i)
        {
            if (i > 0)
                out += '\t';
            out += row[i].toUtf8();
        }
        out += '\n';
    }
    file.write(out);
    if (!file.commit())
        throw TFailure{QStringLiteral("cannot write %1: %2").arg(pPath, file.errorString())};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds Remitra's bank-data file from the central bank's bank-code file and "
                       "the aqbanking bank list."));
    parser.addHelpOption();
    const QCommandLineOption blzOption(QStringLiteral("blz"),
                                       QStringLiteral("central bank's bank-code file (blz_*.txt)"),
                                       QStringLiteral("file"));
    const QCommandLineOption blzDateOption(QStringLiteral("blz-date"),
                                           QStringLiteral("its date; default: from its file name"),
                                           QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption blzVersionOption(
        QStringLiteral("blz-version"), QStringLiteral("version of the package that ships it"),
        QStringLiteral("version"));
    const QCommandLineOption aqOption(QStringLiteral("aqbanking"),
                                      QStringLiteral("aqbanking bank list (banks.data)"),
                                      QStringLiteral("file"));
    const QCommandLineOption aqDateOption(
        QStringLiteral("aqbanking-date"),
        QStringLiteral("its date; default: the file's modification date"),
        QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption aqVersionOption(QStringLiteral("aqbanking-version"),
                                             QStringLiteral("version of the package that ships it"),
                                             QStringLiteral("version"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("bank-data file to write"),
                                          QStringLiteral("file"));
    parser.addOptions({blzOption, blzDateOption, blzVersionOption, aqOption, aqDateOption,
                       aqVersionOption, outputOption});
    parser.process(app);

    try
    {
        if (!parser.isSet(blzOption) || !parser.isSet(aqOption) || !parser.isSet(outputOption))
            throw TFailure{QStringLiteral("--blz, --aqbanking and --output are required")};
        const QString blzPath = parser.value(blzOption);
        const QString aqPath = parser.value(aqOption);

        const TSourceInfo central{
            QStringLiteral("central-bank"), QFileInfo(blzPath).fileName(),
            DateOption(parser.value(blzDateOption), DateFromFileName(blzPath)),
            parser.value(blzVersionOption)};
        const TSourceInfo aq{
            QStringLiteral("aqbanking"), QFileInfo(aqPath).fileName(),
            DateOption(parser.value(aqDateOption), QFileInfo(aqPath).lastModified().date()),
            parser.value(aqVersionOption)};
        const bool aqIsNewer = aq.date > central.date;

        QMap<QString, TRow> banks = ReadCentralBankFile(blzPath);
        const QMap<QString, TAqBank> aqBanks = ReadAqBankingFile(aqPath);
        for (const TAqBank& aqBank : aqBanks)
        {
            TRow& row = banks[aqBank.blz];
            row[TBankDataFormat::colBLZ] = aqBank.blz;
            Merge(row[TBankDataFormat::colName], aqBank.name, aqIsNewer);
            Merge(row[TBankDataFormat::colCity], aqBank.city, aqIsNewer);
            Merge(row[TBankDataFormat::colBIC], aqBank.bic, aqIsNewer);
            row[TBankDataFormat::colHBCI_IP] = aqBank.hbciAddress;
            row[TBankDataFormat::colHBCI_Ver] = aqBank.hbciVersion;
            row[TBankDataFormat::colPTAN_URL] = aqBank.pinTanAddress;
            row[TBankDataFormat::colPTAN_Ver] = aqBank.pinTanVersion;
        }
        Write(parser.value(outputOption), {central, aq}, banks);
    }
    catch (const TFailure& failure)
    {
        std::fprintf(stderr, "remitra-bankdata: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}
