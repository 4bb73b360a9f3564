/*
 * Drives one PC/SC connector: an inserted card is connected, and once it is active the card
 * application is selected, its info record read and parsed, and the result or a failure reported
 * through the events. Commands are hexadecimal text turned into bytes by Exchange; each answer
 * comes back as upper-case hex and is judged by its status word. The three parsers share
 * ParseRecord, which takes capture group numbers so that each record layout fills the same
 * outputs. A reader-gone error raises OnReaderError and then closes the connector.
 */
#include "app/cards/TGiroCardReader.h"

#include "core/log/TCommonMessageManager.h"
#include "core/rtl/DateTimeText.h"

#include <QApplication>
#include <QRegularExpression>

#include <stdexcept>

namespace
{
const char* const CMD_SELECT_DEFAULT_DF = "00A4040C07A0000000043060";
const char* const CMD_SELECT_VPAY_DF = "00A4040C07A0000000032020";
const char* const CMD_SELECT_INFO_FILE = "00A4020C020401";
const char* const CMD_READ_INFO_RECORD = "00B2030400";
const char* const CMD_READ_RECORD_4 = "00B2040400";

// The answer of a command without answer data: the status word alone.
bool Success(const QString& pAnswer)
{
    return pAnswer == QStringLiteral("9000");
}

void Log(const QString& pText)
{
    TCommonMessageManager::WriteDebug(QStringLiteral("GiroCardCardActive: ") + pText);
}

QString ShortDate(const QDate& pDate)
{
    // Empty for an invalid date, as before any successful read.
    return pDate.isValid() ? DateToStr(QDateToDateTime(pDate)) : QString();
}

// The capture group number of each field in one record pattern.
struct TRecordGroups
{
    int PAN;
    int Account;
    int Year;
    int Month;
};

bool ParseRecord(const QRegularExpression& pExpression, const TRecordGroups& pGroups,
                 const QString& pInput, QString& pPAN, QString& pAccountID, QDate& pExpireDate)
{
    const QRegularExpressionMatch match = pExpression.match(pInput);
    if (!match.hasMatch())
        return false;
    pPAN = match.captured(pGroups.PAN);
    QString account = match.captured(pGroups.Account);
    // Leading zeros go, so "0001234567" becomes "1234567"; an account of zeros only becomes empty.
    while (account.startsWith(u'0'))
        account.remove(0, 1);
    pAccountID = account;
    // Years count from 2000: year "27" and month "12" give 2027-12-01 and then 2027-12-31; month
    // "13" gives an invalid date.
    const QDate first(2000 + match.captured(pGroups.Year).toInt(),
                      match.captured(pGroups.Month).toInt(), 1);
    pExpireDate = first.isValid() ? first.addDays(first.daysInMonth() - 1) : QDate();
    return true;
}

// The busy cursor for the card dialogue; in every way out the cursor comes back and the end is
// logged.
class TDialogueScope
{
public:
    TDialogueScope() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TDialogueScope()
    {
        QApplication::restoreOverrideCursor();
        Log(QStringLiteral("End"));
    }
    TDialogueScope(const TDialogueScope&) = delete;
    TDialogueScope& operator=(const TDialogueScope&) = delete;
};
} // namespace

TGiroCardReader::TGiroCardReader(std::unique_ptr<IPCSCConnector> pConnector)
    : fGiroCard(std::move(pConnector))
{
    // Insertion only connects; the read follows when the connector reports the card active.
    fGiroCard->OnCardInserted = [this] { GiroCardCardInserted(); };
    // The connector raises its events from the event loop: nothing may leave them.
    fGiroCard->OnCardActive = [this] {
        try
        {
            GiroCardCardActive();
        }
        catch (const std::exception& error)
        {
            TCommonMessageManager::WriteError(
                QStringLiteral("TGiroCardReader.GiroCardCardActive: "), error);
        }
    };
    fGiroCard->OnError = [this](TPCSCErrSource pSource, quint32 pCode) {
        GiroCardError(pSource, pCode);
    };
    fGiroCard->Init();
}

TGiroCardReader::~TGiroCardReader()
{
    fGiroCard->Close();
}

void TGiroCardReader::Start()
{
    fGiroCard->Open();
}

void TGiroCardReader::Stop()
{
    fGiroCard->Close();
}

bool TGiroCardReader::Parse(const QString& pInput, QString& pPAN, QString& pAccountID,
                            QDate& pExpireDate)
{
    static const QRegularExpression expression(
        QStringLiteral("672(\\d{5})(\\d{10}).D(\\d{2})(\\d{2})"));
    // pPAN gets the five digits after "672", pAccountID the ten after those, and the date the year
    // and month pairs after the "D".
    return ParseRecord(expression, {1, 2, 3, 4}, pInput, pPAN, pAccountID, pExpireDate);
}

bool TGiroCardReader::ParseVPAY(const QString& pInput, QString& pPAN, QString& pAccountID,
                                QDate& pExpireDate)
{
    static const QRegularExpression expression(
        QStringLiteral("4(71|82|66|58)(\\d{5})(\\d*).D(\\d{2})(\\d{2})"));
    // The three digits after "4" are group 1 and are not stored; the account takes the digits up
    // to the character before the "D".
    return ParseRecord(expression, {2, 3, 4, 5}, pInput, pPAN, pAccountID, pExpireDate);
}

bool TGiroCardReader::ParseVPAY_V4(const QString& pInput, QString& pPAN, QString& pAccountID,
                                   QDate& pExpireDate)
{
    static const QRegularExpression expression(
        QStringLiteral("(\\d{2})(\\d{2}).{6}4(71|82|66|58)(\\d{5})(\\d{10})"));
    // In this layout year and month come first, six characters ahead of the "4", so groups 1 and 2
    // are the date and 4 and 5 the PAN and account.
    return ParseRecord(expression, {4, 5, 1, 2}, pInput, pPAN, pAccountID, pExpireDate);
}

void TGiroCardReader::GiroCardCardInserted()
{
    fGiroCard->Connect();
}

void TGiroCardReader::GiroCardError(TPCSCErrSource pSource, quint32 pCode)
{
    Q_UNUSED(pSource);
    // Only the reader-gone code acts; every other error is ignored.
    if (pCode != IPCSCConnector::cReaderGone)
        return;
    if (OnReaderError)
        OnReaderError(*this);
    fGiroCard->Close();
}

QString TGiroCardReader::Exchange(const QString& pCommand)
{
    // A text of odd length stands for a leading zero digit.
    const QString hex = pCommand.size() % 2 ? QStringLiteral("0") + pCommand : pCommand;
    return QString::fromLatin1(
        fGiroCard->GetResponseFromCard(QByteArray::fromHex(hex.toLatin1())).toHex().toUpper());
}

void TGiroCardReader::ReadGiroCardError()
{
    if (!OnReadGiroCardError)
        return;
    Log(QStringLiteral("Raise OnReadGiroCardError"));
    OnReadGiroCardError(*this);
}

void TGiroCardReader::GiroCardCardActive()
{
    Log(QStringLiteral("Begin"));
    // Cleared first, so a failed read keeps no values of the previous card.
    fPAN.clear();
    fAccountNo.clear();
    fDate = QDate();
    // Made after "Begin" is logged, so every "Begin" is followed by an "End".
    TDialogueScope scope;
    const auto logValues = [this] {
        Log(QStringLiteral("fPAN:") + fPAN);
        Log(QStringLiteral("fAccountNo:") + fAccountNo);
        Log(QStringLiteral("fDate:") + ShortDate(fDate));
    };

    QString answer;
    // Only std::out_of_range from the first select is caught; answer then stays empty, counts as a
    // failure and leads to the V PAY select.
    try
    {
        answer = Exchange(QString::fromLatin1(CMD_SELECT_DEFAULT_DF));
    }
    catch (const std::out_of_range& error)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Error on reading EC chip and magnet stripe in parallel."), error);
    }
    Log(QStringLiteral("CMD_SELECT_DEFAULT_DF Result:") + answer);
    bool vpay = false;
    // A card without the default application is tried as V PAY, and vpay picks the record parser.
    if (!Success(answer))
    {
        answer = Exchange(QString::fromLatin1(CMD_SELECT_VPAY_DF));
        vpay = true;
        Log(QStringLiteral("CMD_SELECT_VPAY_DF Result:") + answer);
    }
    if (!Success(answer))
    {
        ReadGiroCardError();
        return;
    }
    answer = Exchange(QString::fromLatin1(CMD_SELECT_INFO_FILE));
    Log(QStringLiteral("CMD_SELECT_INFO_FILE Result:") + answer);
    // A failed info file select returns without raising any event.
    if (!Success(answer))
        return;
    answer = Exchange(QString::fromLatin1(CMD_READ_INFO_RECORD));
    Log(QStringLiteral("CMD_READ_INFO_RECORD Result:") + answer);
    logValues();
    bool matched = false;
    if (vpay)
    {
        Log(QStringLiteral("ParseVPAY()"));
        matched = ParseVPAY(answer, fPAN, fAccountNo, fDate);
        // When the info record left PAN or account empty, record 4 is read and tried in the V4
        // layout; a match in either counts.
        if (fPAN.isEmpty() || fAccountNo.isEmpty())
            matched |= ParseVPAY_V4(Exchange(QString::fromLatin1(CMD_READ_RECORD_4)), fPAN,
                                    fAccountNo, fDate);
    }
    else
    {
        Log(QStringLiteral("Parse()"));
        matched = Parse(answer, fPAN, fAccountNo, fDate);
    }
    logValues();
    // A record without the card's data, or with a month that is none, is a failed read: told
    // as an expired card it would send the user after the wrong cause.
    if (!matched || !fDate.isValid())
    {
        ReadGiroCardError();
        return;
    }
    if (OnReadGiroCard)
    {
        Log(QStringLiteral("Raise OnReadGiroCard"));
        // The account comes first, then the PAN, in the event's order.
        OnReadGiroCard(fAccountNo, fPAN, fDate);
    }
}
