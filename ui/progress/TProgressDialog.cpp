/*
 * Progress for a loop on the GUI thread, with a window that appears only after a delay. Counts go
 * to a TProgressPanel when widgets are allowed; otherwise the class keeps its own fMax and
 * fPosition. Show resets the flags, builds the TQUORProgressForm around the panel on first use and
 * starts the clock. Each StepBy then lets ShowFormIfDue decide whether the window is due. Geometry
 * and border settings are stored in fields and applied whenever the form exists, so they can be
 * set before or after the first Show. Close hides the window and gives back the busy cursor.
 */
#include "ui/progress/TProgressDialog.h"

#include "core/errors/Exceptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/utils/TSystem.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/forms/FormUtils.h"
#include "ui/progress/TProgressPanel.h"
#include "ui/progress/TQUORProgressForm.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace
{
// Widgets need a QApplication, and silent runs make nothing visible.
bool WidgetsAllowed()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !SilentMode();
}
} // namespace

TProgressDialog::TProgressDialog(QObject* pOwner)
    : TProgressDialog(pOwner, QStringLiteral("Progress"), QString(), QString(), 1000)
{}

TProgressDialog::TProgressDialog(QObject* pOwner, const QString& pCaptionForm,
                                 const QString& pCaptionLeft, const QString& pCaptionDone,
                                 int pDelay)
    : QObject(pOwner), fTickSource([] { return TSystem::TickCount(); })
{
    fWindowWidth = 360;
    SetBorderWidth(2);
    fFormPosition = fpMainFormCenter;
    // Without a panel, every count uses fMax and fPosition and no form is ever created, because
    // Show builds the form only around a panel.
    if (WidgetsAllowed())
        fPanel = new TProgressPanel();
    fWindowHeight = 145;
    fCaption = pCaptionForm;
    SetCaptionFrame(QStringLiteral("Progress"));
    if (fPanel && !pCaptionLeft.isEmpty())
        fPanel->SetCaptionLeft(pCaptionLeft);
    if (fPanel && !pCaptionDone.isEmpty())
        fPanel->SetCaptionDone(pCaptionDone);
    fCaptionCancel = QStringLiteral("Cancel");
    fShowModal = true;
    // Stays closed until Show, so ShowFormIfDue shows nothing before then.
    fDialogClosed = true;
    fDelay = pDelay;
}

TProgressDialog::~TProgressDialog()
{
    // Close runs first so the override cursor is restored. QPointer turns a widget already deleted
    // with its parent into null, so each delete runs at most once.
    Close();
    delete fForm;
    delete fPanel;
}

void TProgressDialog::SetTickSource(TTickSource pTickSource)
{
    // Kept here for the delay check and also handed to the panel for its times, so a test clock
    // drives both.
    fTickSource = pTickSource;
    if (fPanel)
        fPanel->SetTickSource(std::move(pTickSource));
}

TProgressPanel* TProgressDialog::Panel() const
{
    return fPanel;
}

TQUORProgressForm* TProgressDialog::Form() const
{
    return fForm;
}

int TProgressDialog::Max() const
{
    return fPanel ? fPanel->Max() : fMax;
}

int TProgressDialog::Position() const
{
    return fPanel ? fPanel->Position() : fPosition;
}

// Without a panel, a position past fMax is ignored, as the panel also does.
void TProgressDialog::SetPosition(int pValue)
{
    if (fPanel)
        fPanel->SetPosition(pValue);
    else if (pValue <= fMax)
        fPosition = pValue;
}

void TProgressDialog::SetMax(int pMax)
{
    try
    {
        if (fPanel)
            fPanel->SetMax(pMax);
        else
            fMax = pMax;
    }
    catch (Exception& e)
    {
        // Appends the requested maximum to the message, as " (250)", and rethrows the same
        // exception object.
        e.SetMessage(e.Message() + QStringLiteral(" (") + QString::number(pMax) + u')');
        throw;
    }
}

QString TProgressDialog::CaptionFrame() const
{
    return fPanel ? fPanel->title() : QString();
}

void TProgressDialog::SetCaptionFrame(const QString& pValue)
{
    if (fPanel)
        fPanel->setTitle(pValue);
}

void TProgressDialog::SetCaptionForm(const QString& pValue)
{
    fCaption = pValue;
    if (fForm)
        fForm->setWindowTitle(pValue);
}

void TProgressDialog::SetBorderWidth(int pValue)
{
    // Each call adds twice its value to the stored height: a width of 2 adds 4.
    fWindowHeight += 2 * pValue;
    fBorderWidth = pValue;
    ApplyBorder();
}

void TProgressDialog::ApplyBorder()
{
    if (!fForm)
        return;
    // The margin is the border plus six, scaled for the form's DPI and applied on all four sides.
    const int margin = ScaleForDpi(fForm, fBorderWidth + 6);
    fForm->layout()->setContentsMargins(margin, margin, margin, margin);
}

int TProgressDialog::WindowLeft() const
{
    // Reads the live window once it exists, and the stored value before that.
    return fForm ? fForm->x() : fWindowLeft;
}

void TProgressDialog::SetWindowLeft(int pValue)
{
    fWindowLeft = pValue;
    ApplyGeometry();
}

int TProgressDialog::WindowTop() const
{
    return fForm ? fForm->y() : fWindowTop;
}

void TProgressDialog::SetWindowTop(int pValue)
{
    fWindowTop = pValue;
    ApplyGeometry();
}

int TProgressDialog::WindowWidth() const
{
    return fForm ? fForm->width() : fWindowWidth;
}

void TProgressDialog::SetWindowWidth(int pValue)
{
    fWindowWidth = pValue;
    ApplyGeometry();
}

int TProgressDialog::WindowHeight() const
{
    return fForm ? fForm->height() : fWindowHeight;
}

void TProgressDialog::SetWindowHeight(int pValue)
{
    fWindowHeight = pValue;
    ApplyGeometry();
}

void TProgressDialog::SetDisableCancelButton(bool pValue)
{
    fDisableCancelButton = pValue;
    if (fForm && fForm->CancelButton())
        fForm->CancelButton()->setEnabled(!pValue && !fCancelled);
}

void TProgressDialog::CreateForm()
{
    // Only the form centred on the main form gets an owner; the other positions make a top-level
    // window.
    QWidget* owner =
        fFormPosition == fpMainFormCenter ? TWidgetDialogService::DialogOwner() : nullptr;
    fForm = new TQUORProgressForm(fPanel, fCaptionCancel, owner);
    fForm->setWindowTitle(fCaption);
    fForm->setWindowIcon(QApplication::windowIcon());
    ApplyBorder();
    // The button only sets fCancelled and disables itself, so the loop has to poll IsCancelled to
    // react.
    if (QPushButton* cancel = fForm->CancelButton())
    {
        cancel->setEnabled(!fDisableCancelButton);
        connect(cancel, &QPushButton::clicked, this, [this, cancel] {
            fCancelled = true;
            cancel->setEnabled(false);
        });
    }
    ApplyGeometry();
}

void TProgressDialog::ApplyGeometry()
{
    if (!fForm)
        return;
    const QSize wanted(ScaleForDpi(fForm, fWindowWidth), ScaleForDpi(fForm, fWindowHeight));
    // Larger fonts (or a larger scale) need more room than the stored size gives.
    fForm->resize(wanted.expandedTo(fForm->sizeHint()));
    QRect area;
    // A designed position uses the stored coordinates unscaled and skips centring.
    if (fFormPosition == fpDesigned)
    {
        fForm->move(fWindowLeft, fWindowTop);
        return;
    }
    // Centres on the owner's top-level window when there is one, otherwise on the primary screen's
    // free area. A screen-centred form always uses the screen.
    if (fFormPosition == fpMainFormCenter && fForm->parentWidget())
        area = fForm->parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        fForm->move(area.center() - QPoint(fForm->width() / 2, fForm->height() / 2));
}

// A reused form gets its button back, since a click in an earlier run disabled it, unless
// DisableCancelButton is set.
void TProgressDialog::Show()
{
    fDialogClosed = false;
    fCancelled = false;
    if (fPanel && !fForm)
        CreateForm();
    else if (fForm && fForm->CancelButton())
        fForm->CancelButton()->setEnabled(!fDisableCancelButton);
    Start();
}

void TProgressDialog::Start()
{
    if (fPanel)
        fPanel->Start();
    else
        fPosition = 0;
    // This is the start of the delay that ShowFormIfDue measures. Start alone leaves fDialogClosed
    // set, so no window appears.
    fStartTick = Now();
}

void TProgressDialog::StepIt()
{
    StepBy(1);
}

// The two text lines are ignored.
void TProgressDialog::StepIt(int pDelta, const QString&, const QString&)
{
    StepBy(pDelta);
}

void TProgressDialog::StepBy(int pValue)
{
    if (fPanel)
        fPanel->StepBy(pValue);
    else
    {
        fPosition += pValue;
        // Without a panel, the maximum grows with the position, so counting past it never loses
        // steps.
        fMax = qMax(fMax, fPosition);
    }
    ShowFormIfDue();
}

bool TProgressDialog::FormVisible() const
{
    return fForm && fForm->isVisible();
}

void TProgressDialog::ShowFormIfDue()
{
    // Nothing shows before the delay has passed since Start: with a Delay of 1000, a loop of 800
    // ms never shows a window. A negative delay counts as 0.
    if (!fForm || fForm->isVisible() || Now() - fStartTick <= quint64(qMax(0, fDelay)))
        return;
    if (fPaused || fDialogClosed)
        return;
    // Past the half the end is near, and a window that flashes up just before it would only
    // disturb.
    const qint64 position = Position();
    const qint64 max = Max();
    // For example, 60 of 100 stays hidden, while 40 of 100 and 100 of 100 show. A maximum of 0
    // shows at once.
    if (position * 2 > max && position < max)
        return;
    // The busy cursor is pushed once per showing and popped once by RestoreCursor, which keeps
    // Qt's override-cursor stack balanced.
    if (!fCursorSet)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        fCursorSet = true;
    }
    // Modality is set before show, since Qt applies a change of modality only when the window is
    // shown.
    fForm->setWindowModality(fShowModal ? Qt::ApplicationModal : Qt::NonModal);
    fForm->show();
}

void TProgressDialog::RestoreCursor()
{
    if (!fCursorSet)
        return;
    fCursorSet = false;
    QApplication::restoreOverrideCursor();
}

void TProgressDialog::Close()
{
    fDialogClosed = true;
    if (fForm && fForm->isVisible())
        fForm->hide();
    RestoreCursor();
    if (fPanel)
        fPanel->Close();
}

void TProgressDialog::SetPaused(bool pValue)
{
    fPaused = pValue;
    if (!fForm)
        return;
    // Unpausing shows the window again while the dialog is open, even if its delay had not yet
    // passed.
    if (pValue && fForm->isVisible())
        fForm->hide();
    else if (!pValue && !fDialogClosed)
        fForm->show();
}

// The sender is ignored and the percentage becomes the position.
void TProgressDialog::ZipProgress(QObject*, int pPercent)
{
    SetPosition(pPercent);
}
