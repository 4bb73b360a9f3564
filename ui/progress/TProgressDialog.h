#pragma once

#include "core/utils/IQuorProgressControl.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TProgressPanel;
class TQUORProgressForm;
class QWidget;

// Where the progress window appears.
enum TProgressFormPosition : quint8
{
    fpMainFormCenter,
    fpScreenCenter,
    fpDesigned
};

// Progress of a long loop on the user-interface thread: once the loop has run longer than Delay,
// a window with the counts, the times and a Cancel button appears, so short operations never show
// one. While it shows, the program's other windows take no input, and the loop keeps running
// (there is no modal loop of its own). In silent runs and without a widget application no window
// and no widget is made; the counts and the cancelled flag work all the same.
class TProgressDialog : public QObject, public IQuorProgressControl
{
    Q_OBJECT

public:
    using TTickSource = std::function<quint64()>;

    explicit TProgressDialog(QObject* pOwner = nullptr);
    TProgressDialog(QObject* pOwner, const QString& pCaptionForm, const QString& pCaptionLeft,
                    const QString& pCaptionDone, int pDelay);
    ~TProgressDialog() override;

    int GetMax() const override { return Max(); }
    QString GetCaption() const override { return fCaption; }
    void SetMax(int pMax) override;
    void SetCaption(const QString& pCaption) override { fCaption = pCaption; }
    void StepIt() override;
    void StepIt(int pDelta, const QString& pNewTextLine1, const QString& pNewTextLine2) override;
    void StepBy(int pValue) override;
    void Show() override;
    void Close() override;
    void Cancel() override { fCancelled = true; }
    bool IsCancelled() const override { return fCancelled; }

    void Start();

    int Max() const;
    int Position() const;
    void SetPosition(int pValue);
    QString CaptionForm() const { return fCaption; }
    // Also retitles a window that shows.
    void SetCaptionForm(const QString& pValue);
    QString CaptionFrame() const;
    void SetCaptionFrame(const QString& pValue);
    QString CaptionCancel() const { return fCaptionCancel; }
    // Empty: no Cancel button.
    void SetCaptionCancel(const QString& pValue) { fCaptionCancel = pValue; }
    int Delay() const { return fDelay; }
    void SetDelay(int pValue) { fDelay = pValue; }
    bool ShowModal() const { return fShowModal; }
    void SetShowModal(bool pValue) { fShowModal = pValue; }
    TProgressFormPosition FormPosition() const { return fFormPosition; }
    void SetFormPosition(TProgressFormPosition pValue) { fFormPosition = pValue; }
    int WindowLeft() const;
    void SetWindowLeft(int pValue);
    int WindowTop() const;
    void SetWindowTop(int pValue);
    int WindowWidth() const;
    void SetWindowWidth(int pValue);
    int WindowHeight() const;
    void SetWindowHeight(int pValue);
    int BorderWidth() const { return fBorderWidth; }
    // The border adds twice its width to the window's height.
    void SetBorderWidth(int pValue);
    bool Cancelled() const { return fCancelled; }
    bool DialogClosed() const { return fDialogClosed; }
    bool Paused() const { return fPaused; }
    // True hides a showing window; false shows it again.
    void SetPaused(bool pValue);
    bool DisableCancelButton() const { return fDisableCancelButton; }
    void SetDisableCancelButton(bool pValue);
    // Handler for the zip pack's progress: the percentage becomes the position.
    void ZipProgress(QObject* pSender, int pPercent);

    // Null in silent runs; the window null until the first Show.
    TProgressPanel* Panel() const;
    TQUORProgressForm* Form() const;
    bool FormVisible() const;
    void SetTickSource(TTickSource pTickSource);

private:
    void ShowFormIfDue();
    void CreateForm();
    void ApplyGeometry();
    void ApplyBorder();
    void RestoreCursor();
    quint64 Now() const { return fTickSource(); }

    TTickSource fTickSource;
    QPointer<TProgressPanel> fPanel;
    QPointer<TQUORProgressForm> fForm;
    // The counts when there is no panel (silent runs).
    int fMax = 0;
    int fPosition = 0;
    QString fCaption;
    QString fCaptionCancel;
    int fDelay = 1000;
    bool fShowModal = true;
    TProgressFormPosition fFormPosition = fpMainFormCenter;
    int fWindowLeft = 0;
    int fWindowTop = 0;
    int fWindowWidth = 360;
    int fWindowHeight = 0;
    int fBorderWidth = 0;
    bool fCancelled = false;
    bool fDialogClosed = true;
    bool fPaused = false;
    bool fDisableCancelButton = false;
    bool fCursorSet = false;
    quint64 fStartTick = 0;
};
