/*
 * Base window for the program's forms. All forms share a lock file that marks a running instance,
 * and each one filters the application's key and mouse presses to handle its hot keys: opening the
 * config file, toggling debug mode, online help and context help. When a form is shown, its
 * placement is restored and the splash screen hides. When it is hidden, the placement is saved,
 * either in the global options or in the registry. A close asks CanClose, but a session end asks
 * only once and reuses that answer for the close that follows.
 */
#include "ui/forms/TQUORForm.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/TDebug.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/log/TMessageManager.h"
#include "core/registry/TRegistry.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"
#include "ui/forms/TWindowPlacement.h"
#include "ui/splash/TSplashScreen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLockFile>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QUrl>

namespace
{
const QString& DebugModeSuffix()
{
    static const QString suffix = QStringLiteral(" - DEBUG MODE");
    return suffix;
}

// The QPointer becomes null when the main form is destroyed, so MainForm never hands out a
// dangling pointer.
QPointer<TQUORForm>& MainFormPointer()
{
    static QPointer<TQUORForm> form;
    return form;
}

std::unique_ptr<QLockFile>& InstanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// Counts the forms that were constructed and not yet destroyed; the first form creates the lock
// and the last one releases it.
int& LiveForms()
{
    static int count = 0;
    return count;
}

void CreateInstanceLock()
{
    // The count goes up before the early return, so that every destructor's decrement has a
    // matching increment.
    ++LiveForms();
    if (InstanceLock())
        return;
    // The name depends on applicationName, so that has to be set before the first form is built.
    InstanceLock() = std::make_unique<QLockFile>(TQUORForm::InstanceLockFileName());
    // The lock only marks that the program runs; a second instance may still start.
    InstanceLock()->setStaleLockTime(0);
    // tryLock(0) returns at once. On failure the event is only logged, the form still opens and
    // InstanceLockHeld reports false.
    if (!InstanceLock()->tryLock(0))
        TMessageManager::Write(QStringLiteral("TQUORForm.Create: the lock file %1 is held by "
                                              "another instance")
                                   .arg(InstanceLock()->fileName()),
                               mlDebug);
}

// Exactly these modifiers, so that AltGr combinations of other layouts do not trigger hot keys.
bool Exactly(const QKeyEvent* pEvent, Qt::KeyboardModifiers pModifiers)
{
    // The keypad bit is masked out, so Ctrl+Alt on a keypad key still matches; any extra modifier
    // fails, e.g. Ctrl+Alt+Shift+C does not match Ctrl+Alt.
    return (pEvent->modifiers() & ~Qt::KeypadModifier) == pModifiers;
}

QString PlacementIdentifier(const QString& pKey, const char* pField)
{
    // The key "Main" with the field "showCmd" gives "MainWindowPlacement.showCmd".
    return pKey + QStringLiteral("WindowPlacement.") + QLatin1String(pField);
}
} // namespace

TQUORForm::TQUORForm(QWidget* pOwner) : QDialog(pOwner)
{
    CreateInstanceLock();
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // The filter is installed on the application, so this form sees events for every object;
    // eventFilter narrows them down to its own window.
    qApp->installEventFilter(this);
    // At logout the session manager asks for data to be committed; CommitDataRequest answers that.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TQUORForm::CommitDataRequest);
    fPreserveFormSettings = true;
    fSpaceWidth = 0;
    fSpaceHeight = 0;
}

TQUORForm::~TQUORForm()
{
    qApp->removeEventFilter(this);
    // The lock goes with the last window, so that it is never left behind in a folder that is
    // cleaned up before the process ends.
    if (--LiveForms() == 0)
        InstanceLock().reset();
    // MainFormPointer still points here, because the guarded pointer is only cleared by the
    // QObject destructor, which runs afterwards.
    if (MainFormPointer() == this)
        TExceptionLogUtils::DisableExceptionLog();
}

void TQUORForm::SetBorderStyle(TFormBorderStyle pValue)
{
    fBorderStyle = pValue;
    const bool fixed = pValue == bsSingle || pValue == bsDialog || pValue == bsToolWindow;
    // Only the sizeable and single styles get minimise and maximise buttons.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, pValue == bsSizeable || pValue == bsSingle);
    // Qt::Tool shares its bits with Qt::Window and Qt::Dialog: it is a window type, swapped whole
    // for the type the form had before, never cleared bit by bit (that would make a form with a
    // parent a child widget).
    const bool tool = pValue == bsToolWindow || pValue == bsSizeToolWin;
    const Qt::WindowType type = windowType();
    if (tool && type != Qt::Tool)
        fTypeOutsideTool = type;
    // A Qt::Dialog form switched to bsToolWindow keeps Qt::Dialog in fTypeOutsideTool; a later
    // switch to bsSizeable gives Qt::Dialog back.
    const Qt::WindowType wanted = tool ? Qt::Tool : type == Qt::Tool ? fTypeOutsideTool : type;
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | wanted);
    // The current size is locked only on a visible form; a hidden form gets no fixed size here.
    if (fixed && isVisible())
        setFixedSize(size());
}

int TQUORForm::SpaceWidth()
{
    // 0 or below means not yet measured. The main form's font is used, so that every form measures
    // in the same units.
    if (fSpaceWidth <= 0)
    {
        const QWidget* form = MainForm() ? static_cast<QWidget*>(MainForm()) : this;
        fSpaceWidth = form->fontMetrics().horizontalAdvance(u' ');
    }
    return fSpaceWidth;
}

int TQUORForm::SpaceHeight()
{
    if (fSpaceHeight <= 0)
    {
        const QWidget* form = MainForm() ? static_cast<QWidget*>(MainForm()) : this;
        fSpaceHeight = form->fontMetrics().height();
    }
    return fSpaceHeight;
}

TQUORForm* TQUORForm::MainForm()
{
    return MainFormPointer();
}

void TQUORForm::SetMainForm()
{
    MainFormPointer() = this;
}

void TQUORForm::UpdateStatus(TUpdateLevel pUpdateLevel, const QString& pHintText)
{
    if (OnStatusUpdate)
        OnStatusUpdate(this, pUpdateLevel, pHintText);
}

QString TQUORForm::GetPlacementKey() const
{
    // The object name is the storage key, so forms with the same name share one stored placement.
    return objectName();
}

void TQUORForm::OpenConfigFile()
{
    TQuorGlobalOptions* options = TQuorGlobalOptions::Instance();
    if (options && !options->XMLFileName().isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(options->XMLFileName()));
}

void TQUORForm::ShowHelp(QObject* pSender)
{
    // This throws at once when there is no help file, even if a context would have been found.
    THelp::RequiredHelpFile();
    int context = 0;
    QString keyword;
    if (auto* action = qobject_cast<QAction*>(pSender))
    {
        // Negative ids are clamped to 0, meaning none.
        context = std::max(0, action->property("HelpContext").toInt());
        keyword = action->property("HelpKeyword").toString();
        if (context == 0 && keyword.isEmpty())
            pSender = QApplication::focusWidget();
    }
    // Walks up the parents until an id or a keyword turns up; an edit without help inside a panel
    // with context 12 opens 12.html.
    for (auto* widget = qobject_cast<QWidget*>(pSender);
         widget && context == 0 && keyword.isEmpty(); widget = widget->parentWidget())
    {
        context = std::max(0, THelp::HelpContext(widget));
        keyword = THelp::HelpKeyword(widget);
    }
    THelp::ShowHelpTopic(context, keyword);
}

bool TQUORForm::IsShortCut(QKeyEvent* pEvent)
{
    // Keys such as F1 carry no text, so their key-sequence name is logged instead.
    const QString keyText =
        pEvent->text().isEmpty() ? QKeySequence(pEvent->key()).toString() : pEvent->text();
    TMessageManager::Write(QStringLiteral("TQUORForm.IsShortCut: ") + keyText +
                               QStringLiteral(" ; Shift State: ") +
                               ShiftStateToText(pEvent->modifiers()),
                           mlDebug);
    const int key = pEvent->key();
    if (key == Qt::Key_C && Exactly(pEvent, Qt::ControlModifier | Qt::AltModifier))
    {
        OpenConfigFile();
        return true;
    }
    if (key == Qt::Key_D &&
        Exactly(pEvent, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
    {
        ToggleDebugMode();
        return true;
    }
    if (key == Qt::Key_E &&
        Exactly(pEvent, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        throw EQUORTestException();
    if (key == Qt::Key_F12 && Exactly(pEvent, Qt::AltModifier))
    {
        THelp::OpenUrl(THelp::OnlineHelpUrl());
        return true;
    }
    if (key == Qt::Key_F1 && Exactly(pEvent, Qt::NoModifier))
    {
        ShowHelp(QApplication::focusWidget());
        return true;
    }
    // false lets the key go on to its normal handling.
    return false;
}

void TQUORForm::ToggleDebugMode()
{
    QString caption = windowTitle();
    if (TDebug::Active())
    {
        TMessageManager::Write(QStringLiteral("DEBUGMODE DEACTIVATED via QUORForm"), mlDebug);
        TDebug::SetActive(false);
        // The suffix is removed whatever its case, and added below only when it is missing, so it
        // never appears twice.
        caption.remove(DebugModeSuffix(), Qt::CaseInsensitive);
    }
    else
    {
        TDebug::SetActive(true);
        TMessageManager::Write(QStringLiteral("DEBUGMODE ACTIVATED via QUORForm"), mlDebug);
        if (!caption.contains(DebugModeSuffix(), Qt::CaseInsensitive))
            caption += DebugModeSuffix();
    }
    setWindowTitle(caption);
}

int TQUORForm::ShowModal()
{
    // The splash screen is hidden at once, before the modal loop starts.
    TSplashScreen::Hide(0);
    return exec();
}

void TQUORForm::Maximize()
{
    // The minimised bit is cleared, so a minimised form comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void TQUORForm::Minimize()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void TQUORForm::HideFormTaskbarButton()
{
    const bool visible = isVisible();
    // Changing window flags hides the widget, so a form that was visible is shown again.
    setWindowFlag(Qt::Tool, true);
    if (visible)
        show();
}

void TQUORForm::ForceForegroundWindow()
{
    raise();
    activateWindow();
}

bool TQUORForm::PlacementAllowed() const
{
    return fBorderStyle == bsSingle || fBorderStyle == bsSizeable || fBorderStyle == bsSizeToolWin;
}

TWindowPlacement TQUORForm::CurrentPlacement() const
{
    TWindowPlacement placement;
    placement.showCmd =
        isMaximized() ? TWindowPlacement::cShowMaximized : TWindowPlacement::cShowNormal;
    const QRect normal = normalGeometry();
    // A form with no valid normal geometry uses its current geometry.
    placement.rcNormalPosition = normal.isValid() ? normal : geometry();
    return placement;
}

bool TQUORForm::SaveWindowPlacement()
{
    if (!PlacementAllowed())
        return false;
    const TWindowPlacement placement = CurrentPlacement();
    const QString key = GetPlacementKey();
    // The global options come first; the registry is used only when they are absent.
    if (TQuorGlobalOptions* options = TQuorGlobalOptions::Instance())
    {
        options->WriteInteger(PlacementIdentifier(key, "length"),
                              static_cast<int>(placement.length));
        options->WriteInteger(PlacementIdentifier(key, "flags"), static_cast<int>(placement.flags));
        options->WriteInteger(PlacementIdentifier(key, "showCmd"),
                              static_cast<int>(placement.showCmd));
        options->WritePoint(PlacementIdentifier(key, "ptMinPosition"), placement.ptMinPosition);
        options->WritePoint(PlacementIdentifier(key, "ptMaxPosition"), placement.ptMaxPosition);
        options->WriteRect(PlacementIdentifier(key, "rcNormalPosition"),
                           placement.rcNormalPosition);
        return true;
    }
    try
    {
        TRegistry registry;
        if (!registry.OpenKey(u'\\' + GetDefaultRegPath(), true))
            return false;
        // In the registry the whole placement is stored as one binary value.
        registry.WriteBinaryData(key + QStringLiteral("WindowPlacement"), placement.ToBytes());
        return true;
    }
    catch (const std::exception& pException)
    {
        TMessageManager::Write(QStringLiteral("TQUORForm.SaveWindowPlacement"), pException);
        return false;
    }
}

bool TQUORForm::ReadStoredPlacement(TWindowPlacement& pPlacement) const
{
    const QString key = GetPlacementKey();
    if (TQuorGlobalOptions* options = TQuorGlobalOptions::Instance())
    {
        // -1 marks a placement that was never saved; fields missing on their own keep the values
        // passed in.
        const int length = options->ReadInteger(PlacementIdentifier(key, "length"), -1);
        if (length == -1)
            return false;
        pPlacement.length = static_cast<quint32>(length);
        pPlacement.flags = static_cast<quint32>(options->ReadInteger(
            PlacementIdentifier(key, "flags"), static_cast<int>(pPlacement.flags)));
        pPlacement.showCmd = static_cast<quint32>(options->ReadInteger(
            PlacementIdentifier(key, "showCmd"), static_cast<int>(pPlacement.showCmd)));
        pPlacement.ptMinPosition =
            options->ReadPoint(PlacementIdentifier(key, "ptMinPosition"), pPlacement.ptMinPosition);
        pPlacement.ptMaxPosition =
            options->ReadPoint(PlacementIdentifier(key, "ptMaxPosition"), pPlacement.ptMaxPosition);
        pPlacement.rcNormalPosition = options->ReadRect(
            PlacementIdentifier(key, "rcNormalPosition"), pPlacement.rcNormalPosition);
        return true;
    }
    try
    {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(u'\\' + GetDefaultRegPath()))
            return false;
        const QString name = key + QStringLiteral("WindowPlacement");
        if (!registry.ValueExists(name))
            return false;
        return TWindowPlacement::FromBytes(registry.ReadBinaryData(name), pPlacement);
    }
    catch (const std::exception& pException)
    {
        TMessageManager::Write(QStringLiteral("TQUORForm.RestoreWindowPlacement"), pException);
        return false;
    }
}

bool TQUORForm::RestoreWindowPlacement()
{
    // The centred positions win over any stored placement.
    if (!PlacementAllowed() || fPosition == poScreenCenter || fPosition == poMainFormCenter)
        return false;
    // Starting from the current placement means fields that were not stored keep their present
    // values.
    TWindowPlacement placement = CurrentPlacement();
    if (!ReadStoredPlacement(placement))
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A placement on a monitor that is gone would put the window out of reach.
    if (!screen || !screen->virtualGeometry().contains(placement.rcNormalPosition))
        return false;
    ApplyPlacement(placement);
    return true;
}

void TQUORForm::ApplyPlacement(const TWindowPlacement& pPlacement)
{
    // The geometry is set before the state, so leaving the maximised state returns to this
    // rectangle.
    setGeometry(pPlacement.rcNormalPosition);
    if (pPlacement.showCmd == TWindowPlacement::cShowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

bool TQUORForm::CloseQuery()
{
    // After a session-end query, the next close reuses the stored answer once instead of asking
    // CanClose again.
    if (FDoNotQueryClose)
    {
        FDoNotQueryClose = false;
        return FQueryEndSessionResult;
    }
    return CanClose();
}

bool TQUORForm::QueryEndSession()
{
    // CanClose is asked only once for each session end, however often this is called.
    if (!FDoNotQueryClose)
    {
        FQueryEndSessionResult = CanClose();
        FDoNotQueryClose = true;
    }
    return FQueryEndSessionResult;
}

void TQUORForm::EndSession(bool pEnding)
{
    if (pEnding)
        close();
    else
        FDoNotQueryClose = false;
}

void TQUORForm::CommitDataRequest(QSessionManager& pManager)
{
    // Hidden forms take no part in the session end.
    if (!isVisible())
        return;
    if (!QueryEndSession())
    {
        pManager.cancel();
        EndSession(false);
        return;
    }
    // close leads to closeEvent, and CloseQuery there returns the answer stored above.
    EndSession(true);
}

QString TQUORForm::InstanceLockFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the temporary folder is used.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + QCoreApplication::applicationName() + QStringLiteral(".lock");
}

bool TQUORForm::InstanceLockHeld()
{
    // True only when this process's tryLock succeeded.
    return InstanceLock() && InstanceLock()->isLocked();
}

void TQUORForm::setVisible(bool pVisible)
{
    if (pVisible && !isVisible())
    {
        // A run without user interface shows no window at all.
        if (FindCmdLineSwitch(QStringLiteral("NOGUI")))
            return;
        try
        {
            DoShow();
        }
        catch (...)
        {
            TSplashScreen::Hide(150);
            throw;
        }
        TSplashScreen::Hide(150);
        // fShown marks a show that went through here, so DoClose runs only for those.
        fShown = true;
    }
    else if (!pVisible && isVisible() && fShown)
    {
        fShown = false;
        DoClose();
    }
    // The base call comes last, so the placement is in force before the window appears.
    QDialog::setVisible(pVisible);
}

void TQUORForm::DoShow()
{
    // bsDialog forms are neither restored nor maximised.
    if (fBorderStyle == bsDialog)
        return;
    if (!RestoreWindowPlacement() && MainForm() == this)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a stored placement the main form is maximised on small screens: an area from 0
        // to 799 gives 799 + 1 = 800 and qualifies.
        if (screen && screen->availableGeometry().right() + 1 <= 800)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TQUORForm::DoClose()
{
    // The placement is saved only when settings are preserved and the form is not a bsDialog.
    if (fPreserveFormSettings && fBorderStyle != bsDialog)
        SaveWindowPlacement();
    if (MainForm() == this)
        TExceptionLogUtils::DisableExceptionLog();
}

void TQUORForm::closeEvent(QCloseEvent* pEvent)
{
    if (!CloseQuery())
    {
        // An ignored event keeps the window open.
        pEvent->ignore();
        return;
    }
    QDialog::closeEvent(pEvent);
}

void TQUORForm::moveEvent(QMoveEvent* pEvent)
{
    if (OnWindowMove)
        OnWindowMove(this);
    QDialog::moveEvent(pEvent);
}

void TQUORForm::resizeEvent(QResizeEvent* pEvent)
{
    // A resize is reported as a state change as well.
    if (OnWindowStateChange)
        OnWindowStateChange(windowState());
    QDialog::resizeEvent(pEvent);
}

void TQUORForm::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowStateChange && OnWindowStateChange)
        OnWindowStateChange(windowState());
    QDialog::changeEvent(pEvent);
}

bool TQUORForm::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
        return QDialog::eventFilter(pWatched, pEvent);
    auto* widget = qobject_cast<QWidget*>(pWatched);
    // Every window sees the keys of its own controls first, and only those.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(pWatched, pEvent);
    if (type == QEvent::KeyPress)
    {
        // A key that a control does not take travels up to its parents; test it once, at the
        // control that had the focus.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Parents that receive the same key on its way up are skipped.
        if (widget != first)
            return QDialog::eventFilter(pWatched, pEvent);
        // true consumes the key when it is a hot key.
        return IsShortCut(static_cast<QKeyEvent*>(pEvent)) ||
               QDialog::eventFilter(pWatched, pEvent);
    }
    // The back and forward buttons of a mouse act as Alt+Left and Alt+Right.
    const auto* mouse = static_cast<QMouseEvent*>(pEvent);
    if (mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton)
    {
        const int key = mouse->button() == Qt::BackButton ? Qt::Key_Left : Qt::Key_Right;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // The synthetic press passes through this filter again and reaches IsShortCut, which has
        // no Alt+Left or Alt+Right hot key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier);
        QApplication::sendEvent(target, &release);
        // The original mouse press is consumed.
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
