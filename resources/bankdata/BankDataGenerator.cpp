// Build-time tool: merges the central bank's bank-code file (as shipped by Debian's ktoblzcheck)
// and the aqbanking bank list into the one bank-data file that the banking layer loads.
//
// Where both sources know a bank and give different non-empty values for name, city or BIC, the
// source with the newer date wins; on equal dates the central bank's file wins. Card number (PAN),
// check method and successor code come from the central bank's file only, the FinTS addresses
// from the aqbanking list only. Banks known to one source only are taken as they are.
#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/TBankDataFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace
{
// Carries the tool's own error message; main prints it to stderr and exits with 1.
struct TFailure
{
    QString message;
};

// FinTS writes its protocol version as three digits ("300" for 3.0, "220" for 2.2).
QString FinTSVersion(const QString& pVersion)
{
    // Dots are dropped and the digits are padded with zeros to three: "3.0" gives "30" and then
    // "300", and "3" gives "300". An empty or all-dot version gives an empty string, and longer
    // digit strings are kept whole.
    QString digits = pVersion;
    digits.remove(u'.');
    if (digits.isEmpty())
        return {};
    while (digits.size() < 3)
        digits.append(u'0');
    return digits;
}

// One bank code's record from the aqbanking list: the values of its main block plus the first
// FinTS addresses found for the code, with their versions in three-digit form.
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
    // State kept across lines: the block being read, whether it has had any key line, and the
    // element being read (mode, address and version).
    TAqBank current;
    bool inBlock = false;
    QString mode, address, version;

    // Each value is percent-decoded as UTF-8 and then passed through TBankDataFile::Clean.
    const auto decode = [](const QString& pValue) {
        return TBankDataFile::Clean(QUrl::fromPercentEncoding(pValue.toUtf8()));
    };
    // Files a finished element into the current block. The first PINTAN element with an address
    // gives the PIN/TAN address, and the first element of any other mode gives the HBCI address.
    // Later elements and elements without an address are ignored.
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
    // Ends a block at a blank line or at the end of the file. A block with no key lines, or whose
    // bankId is not exactly eight digits (such as "1234567" or "1234567A"), is dropped. A new code
    // is inserted whole. A repeated code only fills the BIC and addresses that are still empty, so
    // its name and city stay those of its first block. The state is reset in every case.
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
        // Comment lines are skipped without ending the block.
        if (trimmed.startsWith(u'#'))
            continue;
        if (trimmed.isEmpty())
        {
            finishBlock();
            continue;
        }
        // A new element starts with empty mode, address and version, so nothing from the element
        // before carries over into it.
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
        // The untrimmed line is matched, because the pattern itself allows spaces around the pair.
        // Lines that do not match are skipped.
        const QRegularExpressionMatch match = keyValue.match(line);
        if (!match.hasMatch())
            continue;
        // Any key line marks the block as having content, even a key that the chain below ignores.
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
    // The last block counts even when no blank line follows it.
    finishBlock();
    return banks;
}

// An empty option gives the fallback; anything else must be a valid ISO yyyy-MM-dd date, or the
// run fails.
QDate DateOption(const QString& pValue, const QDate& pFallback)
{
    if (pValue.isEmpty())
        return pFallback;
    const QDate date = QDate::fromString(pValue, Qt::ISODate);
    if (!date.isValid())
        throw TFailure{QStringLiteral("bad date %1 (expected yyyy-MM-dd)").arg(pValue)};
    return date;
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
    // process handles --help and stops the program on unknown options before any work is done.
    parser.process(app);

    try
    {
        // Dates and versions may be left out; the three file options may not.
        if (!parser.isSet(blzOption) || !parser.isSet(aqOption) || !parser.isSet(outputOption))
            throw TFailure{QStringLiteral("--blz, --aqbanking and --output are required")};
        const QString blzPath = parser.value(blzOption);
        const QString aqPath = parser.value(aqOption);

        // Each source records its kind, its file name without the directory, its date and its
        // package version, and all of these are handed to Write together with the records.
        const TBankDataSource central{
            QLatin1String(TBankDataFile::CentralBankKind), QFileInfo(blzPath).fileName(),
            DateOption(parser.value(blzDateOption), TBankDataFile::DateFromFileName(blzPath)),
            parser.value(blzVersionOption)};
        const TBankDataSource aq{
            QLatin1String(TBankDataFile::AqBankingKind), QFileInfo(aqPath).fileName(),
            DateOption(parser.value(aqDateOption), QFileInfo(aqPath).lastModified().date()),
            parser.value(aqVersionOption)};
        // Only a strictly newer date counts: on equal dates, differing aqbanking values do not
        // replace the central bank's values.
        const bool aqIsNewer = aq.Date > central.Date;

        QMap<QString, TBankRecord> banks = TBankDataFile::ReadCentralBankFile(blzPath);
        const QMap<QString, TAqBank> aqBanks = ReadAqBankingFile(aqPath);
        for (const TAqBank& aqBank : aqBanks)
        {
            // operator[] makes an empty record for a code the central file lacks, so BLZ is set
            // here. Name, city and BIC then go through Merge with the date decision.
            TBankRecord& bank = banks[aqBank.blz];
            bank.BLZ = aqBank.blz;
            TBankDataFile::Merge(bank.Name, aqBank.name, aqIsNewer);
            TBankDataFile::Merge(bank.City, aqBank.city, aqIsNewer);
            TBankDataFile::Merge(bank.BIC, aqBank.bic, aqIsNewer);
            // The FinTS fields are always taken from the aqbanking record, empty or not, because
            // the central file does not supply them.
            bank.HBCI_IP = aqBank.hbciAddress;
            bank.HBCI_Ver = aqBank.hbciVersion;
            bank.PTAN_URL = aqBank.pinTanAddress;
            bank.PTAN_Ver = aqBank.pinTanVersion;
        }
        // The QMap gives its values in ascending order of bank code.
        TBankDataFile::Write(parser.value(outputOption), {central, aq}, banks.values());
    }
    catch (const Exception& failure)
    {
        // Exception covers errors raised as that type by the bank-data calls. Both kinds of
        // failure end with exit code 1.
        std::fprintf(stderr, "remitra-bankdata: %s\n", qPrintable(failure.Message()));
        return 1;
    }
    catch (const TFailure& failure)
    {
        std::fprintf(stderr, "remitra-bankdata: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}
