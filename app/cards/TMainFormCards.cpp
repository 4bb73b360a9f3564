#include "app/cards/TMainFormCards.h"

#include "app/cards/TECCardInfo.h"
#include "app/cards/TECCardOnTheFlyParser.h"
#include "app/cards/TGiroCardListeners.h"
#include "app/cards/TecForm.h"
#include "app/editor/TBookingEditor.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TFileMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTimeText.h"
#include "core/utils/TDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/controls/TQuorDBFilterEdit.h"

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
} // namespace

TMainFormCards::TMainFormCards(QWidget& pForm, TBookingEditor& pEditor, QAction& pReadCard)
    : QObject(&pForm), fForm(pForm), fEditor(pEditor)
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
        fEditor.ApplyECCardData(dialog.KtoNr(), dialog.BLZ());
    ECCardParser().ResetBuffer();
    fECDialog = nullptr;
    if (!AutoDetection())
        fGiroCardListeners->Stop();
    fEditor.FocusNameOrAmount();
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
    fEditor.ApplyECCardData(pAccountNo, pPAN);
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
    bool card = false;
    for (QChar c : text)
        Guarded("FormKeyPress", [&] { card = FormKeyPress(c) || card; });
    // The line end that closed a card's data is the reader's, not the user's.
    return card;
}

bool TMainFormCards::FormKeyPress(QChar pKey)
{
    // Ctrl+A selects a field's text to type over it: the booking is about to change.
    if (pKey == QChar(1))
    {
        fEditor.EnsureEditing();
        return false;
    }
    NoteSwipeStart(pKey);
    TECCardOnTheFlyParser& parser = ECCardParser();
    parser.AppendBuffer(pKey);
    const std::unique_ptr<TECCardInfo> info = parser.GetEcCardInfo();
    if (!info)
        return false;
    // The buffer is emptied first: the booking may ask questions, and keys typed meanwhile
    // belong to the next card.
    parser.ResetBuffer();
    RestoreSwipedFields(!info->OnlyNumeric());
    fEditor.ApplyECCardData(info->AccountNo(), info->BankNo());
    return true;
}

void TMainFormCards::NoteSwipeStart(QChar pKey)
{
    // Track 1 begins with "%"; a reader without it begins with the sentinel of track 2 or 3,
    // which inside a stripe follow the end sentinel of the track before.
    const bool start =
        pKey == u'%' || ((pKey == u'\u00f6' || pKey == u'`') && fPreviousKey != u'_');
    fPreviousKey = pKey;
    if (!start)
        return;
    fTextsBeforeSwipe.clear();
    for (TQuorDBFilterEdit* field : fForm.findChildren<TQuorDBFilterEdit*>())
        fTextsBeforeSwipe.append({field, field->text()});
}

void TMainFormCards::RestoreSwipedFields(bool pSentinels)
{
    const auto restore = [](QLineEdit& pField, const QString& pText) {
        if (pField.text() == pText || pField.isReadOnly())
            return;
        // Changed as typing changes it, so that a bound field writes its row.
        pField.selectAll();
        if (pText.isEmpty())
            pField.del();
        else
            pField.insert(pText);
    };
    const auto before = std::exchange(fTextsBeforeSwipe, {});
    if (pSentinels && !before.isEmpty())
    {
        // The reader's keys go where the focus goes, also on into the next purpose line.
        for (const auto& [field, text] : before)
            if (field)
                restore(*field, text);
        return;
    }
    // Without sentinels the stripe's start is unknown: the focused field held nothing else.
    if (auto* field = qobject_cast<TQuorDBFilterEdit*>(QApplication::focusWidget()))
        restore(*field, QString());
}
