#include "app/cards/TMainFormCards.h"

#include "app/cards/TBalloonHint.h"
#include "app/cards/TECCardInfo.h"
#include "app/cards/TECCardOnTheFlyParser.h"
#include "app/cards/TGiroCardListeners.h"
#include "app/cards/TecForm.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TFileMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTimeText.h"
#include "core/utils/TDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

namespace
{
constexpr int cBalloonMs = 5000;
constexpr int cBalloonImageAfterCardError = 33;

QString cCardReaderCategory()
{
    return QStringLiteral("ECCardReader");
}

bool AutoDetection()
{
    return TGlobalOptions::GetInstance()->AutoGiroCardDetectionEnabled();
}

bool IsEditing(const TRecordSet& pSet)
{
    return pSet.State() == TRecordSet::dsEdit || pSet.State() == TRecordSet::dsInsert;
}
} // namespace

TMainFormCards::TMainFormCards(QWidget& pForm, TDatamodBookings& pDatamod, QAction& pReadCard)
    : QObject(&pForm), fForm(pForm), fDatamod(pDatamod),
      fSmartAccount(std::make_unique<TSmartAccountData>())
{
    setObjectName(QStringLiteral("MainFormCards"));
    pReadCard.setText(QStringLiteral("&EC-Karte auslesen"));
    pReadCard.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    pReadCard.setEnabled(true);
    connect(&pReadCard, &QAction::triggered, this,
            [this] { Guarded("AecKarteExecute", [this] { AecKarteExecute(); }); });
    // Key events go to the focused control; the application's filter sees them all first.
    qApp->installEventFilter(this);

    // The card-reader log: the account data of every card put into a booking.
    const QString logFile = TGlobalOptions::GetInstance()->ECCardLogFilePath();
    if (!logFile.isEmpty())
    {
        auto handler = std::make_shared<TFileMessageHandler>();
        handler->SetAppend(fmhmAppend);
        handler->SetPrintHeader(false);
        handler->SetFilePath(logFile);
        handler->SetCategories({cCardReaderCategory()});
        handler->SetMessageLevel(mlDetail);
        handler->SetMessageFormat(QStringLiteral("%DATE%T%TIME% - %MESSAGE%"));
        TMessageManager::Enregister(handler);
        fCardReaderLog = handler;
    }
}

TMainFormCards::~TMainFormCards()
{
    if (fCardReaderLog)
        TMessageManager::Deregister(fCardReaderLog);
    // The readers' threads end before the handlers they call go away.
    fGiroCardListeners.reset();
}

void TMainFormCards::Guarded(const char* pWhere, const std::function<void()>& pAction)
{
    try
    {
        pAction();
    }
    catch (const std::exception& error)
    {
        TCommonMessageManager::WriteError(
            QStringLiteral("TMainFormCards.%1: ").arg(QString::fromLatin1(pWhere)), error);
        TDialog::ShowError(error, QString());
    }
}

void TMainFormCards::CreateListeners()
{
    fGiroCardListeners = std::make_unique<TGiroCardListeners>();
    fGiroCardListeners->OnReadGiroCard = [this](const QString& pAccountNo, const QString& pPAN,
                                                const QDate& pExpireDate) {
        Guarded("DoReadGiroCard", [&] { DoReadGiroCard(pAccountNo, pPAN, pExpireDate); });
    };
    fGiroCardListeners->OnReadGiroCardError = [this](TGiroCardReader&) {
        Guarded("DoReadGiroCardError", [this] { DoReadGiroCardError(); });
    };
}

void TMainFormCards::StartCardListeners()
{
    if (!AutoDetection() || fGiroCardListeners)
        return;
    CreateListeners();
    if (fGiroCardListeners->Count() > 0)
        fGiroCardListeners->Start();
}

std::shared_ptr<void> TMainFormCards::PauseCardListeners()
{
    if (!AutoDetection() || !fGiroCardListeners)
        return {};
    fGiroCardListeners->Stop();
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (AutoDetection() && fGiroCardListeners && fGiroCardListeners->Count() > 0 &&
            !fGiroCardListeners->IsRunning())
            fGiroCardListeners->Start();
    });
}

void TMainFormCards::AecKarteExecute()
{
    TecForm dialog(&fForm);
    fECDialog = &dialog;
    if (!fGiroCardListeners)
        CreateListeners();
    if (!fGiroCardListeners->IsRunning())
        fGiroCardListeners->Start();
    if (dialog.exec() == QDialog::Accepted)
        ApplyECCardData(dialog.KtoNr(), dialog.BLZ());
    ECCardParser().ResetBuffer();
    fECDialog = nullptr;
    if (!AutoDetection())
        fGiroCardListeners->Stop();
}

void TMainFormCards::CloseECDialog()
{
    if (!fECDialog)
        return;
    fECDialog->reject();
    if (!AutoDetection() && fGiroCardListeners)
        fGiroCardListeners->Stop();
}

void TMainFormCards::DoReadGiroCard(const QString& pAccountNo, const QString& pPAN,
                                    const QDate& pExpireDate)
{
    TCommonMessageManager::WriteDebug(
        QStringLiteral("OnReadGiroCard => pAccountNo: %1, pPAN: %2, pExpireDate: %3")
            .arg(pAccountNo, pPAN,
                 pExpireDate.isValid() ? DateToStr(QDateToDateTime(pExpireDate)) : QString()));
    CloseECDialog();
    if (pExpireDate < QDate::currentDate())
    {
        TDialog::Show(QStringLiteral("Die eingelegte Karte ist nicht mehr gültig."), dtWarning,
                      {dbOk}, drOk);
        return;
    }
    ApplyECCardData(pAccountNo, pPAN);
}

void TMainFormCards::DoReadGiroCardError()
{
    // The card dialog counts as open even while it closes now, so its user sees no balloon.
    const bool modal = QApplication::activeModalWidget() || fECDialog;
    CloseECDialog();
    if (modal)
        return;
    TBalloonHint& balloon = GetBalloonHint();
    QWidget* anchor = fForm.findChild<QStatusBar*>();
    balloon.ShowHint(anchor ? *anchor : fForm, QStringLiteral("Kartenfehler"),
                     QStringLiteral("Die Karte konnte nicht gelesen werden."), cBalloonMs);
    balloon.SetDefaultImageIndex(cBalloonImageAfterCardError);
}

TecForm* TMainFormCards::ECDialog() const
{
    return fECDialog;
}

TBalloonHint* TMainFormCards::BalloonHint() const
{
    return fBalloonHint;
}

TBalloonHint& TMainFormCards::GetBalloonHint()
{
    if (!fBalloonHint)
        fBalloonHint = new TBalloonHint(&fForm);
    return *fBalloonHint;
}

void TMainFormCards::ApplyECCardData(const QString& pAccountNo, const QString& pBankNo)
{
    if (pAccountNo.isEmpty() || pBankNo.isEmpty())
        return;
    // The card's short bank number of one institute that the bank directory knows by another.
    const QString bank = pBankNo == QStringLiteral("51100") ? QStringLiteral("51011") : pBankNo;
    const std::shared_ptr<ISettingsAccountData> account = TCurrentAccount::GetInstance();
    const bool sepaAccount =
        account->GetConvertToIBAN() || IsSEPADebitType(account->GetDebitType());
    fSmartAccount->FillRawData(pAccountNo, bank, QString(), sepaAccount, true);
    if (!TGlobalOptions::GetInstance()->ECCardLogFilePath().isEmpty())
    {
        const QString line = sepaAccount ? QStringLiteral("%1 - %2 - %3 - %4")
                                               .arg(pAccountNo, bank, fSmartAccount->GetIBAN(),
                                                    fSmartAccount->GetBIC())
                                         : QStringLiteral("%1 - %2").arg(pAccountNo, bank);
        TCommonMessageManager::WriteDetail(line, cCardReaderCategory());
    }
    const TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    const bool rowInUse = !bookings.IsEmpty() &&
                          !bookings.AsString(QStringLiteral("EmpfaengerName")).isEmpty() &&
                          !bookings.AsString(QStringLiteral("EmpfaengerKtoNr")).isEmpty();
    NewBooking(bookings.IsEmpty() || rowInUse);
}

void TMainFormCards::NewBooking(bool pCreateNewRecord)
{
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    if (pCreateNewRecord)
    {
        QVariant key;
        QVariant debit;
        if (IsEditing(bookings))
            bookings.Post();
        if (!bookings.IsEmpty())
        {
            key = bookings.Value(QStringLiteral("Zahlungsschluessel"));
            debit = bookings.Value(QStringLiteral("Lastschrift"));
        }
        bookings.Append();
        // The new booking is of the kind of the one before it.
        if (!key.isNull())
        {
            bookings.SetValue(QStringLiteral("Zahlungsschluessel"), key);
            bookings.SetValue(QStringLiteral("Lastschrift"), debit);
        }
        if (bookings.Value(QStringLiteral("Betrag")).isNull())
            bookings.SetValue(QStringLiteral("Betrag"), 0);
    }
    else
        TDatamodBookings::EnsureDataSetInEditMode(bookings);

    const std::shared_ptr<ISettingsAccountData> account = TCurrentAccount::GetInstance();
    const TSmartAccountData& card = *fSmartAccount;
    const QString accountNo = card.GetKTO();
    const QString bankCode = card.GetBLZ();
    const bool dtaAccount =
        !IsSEPADebitType(account->GetDebitType()) && !account->GetConvertToIBAN();
    const bool national = dtaAccount && !accountNo.isEmpty() && !bankCode.isEmpty();
    const bool useIBAN = card.GetIsValidSEPA() && !national;
    bookings.SetValue(QStringLiteral("EmpfaengerKtoNr"), useIBAN ? card.GetIBAN() : accountNo);
    bookings.SetValue(QStringLiteral("EmpfaengerBLZ"), useIBAN ? card.GetBIC() : bankCode);
    if (bookings.AsString(QStringLiteral("EmpfaengerName")).isEmpty())
    {
        // The payee of the newest booking with these bank data, else a name from them.
        const QString known =
            TQuorSqlQuery::SelectValue(
                TDatamod::GetInstance().Connection(),
                QStringLiteral(
                    "SELECT EmpfaengerName FROM Buchungen WHERE (EmpfaengerKtoNr = :kto AND "
                    "EmpfaengerBLZ = :blz) OR (EmpfaengerKtoNr = :iban AND EmpfaengerBLZ = :bic) "
                    "ORDER BY Datum DESC"),
                {{QStringLiteral("kto"), accountNo},
                 {QStringLiteral("blz"), bankCode},
                 {QStringLiteral("iban"), card.GetIBAN()},
                 {QStringLiteral("bic"), card.GetBIC()}})
                .toString();
        QString name = known;
        if (name.isEmpty())
            name = national ? QStringLiteral("Kunde %1 %2").arg(accountNo, bankCode)
                            : QStringLiteral("Kunde ") + card.GetIBAN();
        bookings.SetValue(QStringLiteral("EmpfaengerName"), name);
    }
    const QDateTime today = QDate::currentDate().startOfDay();
    bookings.SetValue(QStringLiteral("Datum"), today);
    bookings.SetValue(QStringLiteral("SEPAMandateDate"), today);
    bookings.Post();
}

bool TMainFormCards::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress || !pWatched->isWidgetType())
        return QObject::eventFilter(pWatched, pEvent);
    auto* widget = static_cast<QWidget*>(pWatched);
    if (widget->window() != &fForm)
        return QObject::eventFilter(pWatched, pEvent);
    // A key that its control left unused travels on to the parents; it is one keystroke.
    if (pEvent == fLastKeyEvent && fLastKeyTarget && widget != fLastKeyTarget &&
        widget->isAncestorOf(fLastKeyTarget))
        return false;
    fLastKeyEvent = pEvent;
    fLastKeyTarget = widget;
    const QString text = static_cast<QKeyEvent*>(pEvent)->text();
    for (QChar c : text)
        Guarded("FormKeyPress", [&] { FormKeyPress(c); });
    return false;
}

void TMainFormCards::FormKeyPress(QChar pKey)
{
    TECCardOnTheFlyParser& parser = ECCardParser();
    parser.AppendBuffer(pKey);
    const std::unique_ptr<TECCardInfo> info = parser.GetEcCardInfo();
    if (!info)
        return;
    // The buffer is emptied first: the booking may ask questions, and keys typed meanwhile
    // belong to the next card.
    parser.ResetBuffer();
    ApplyECCardData(info->AccountNo(), info->BankNo());
}
