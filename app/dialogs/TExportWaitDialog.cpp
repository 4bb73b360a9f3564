#include "app/dialogs/TExportWaitDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TExportWaitDialog::~TExportWaitDialog()
{
    End();
}

void TExportWaitDialog::Begin(int pWaitSeconds)
{
    // Claims are taken on the user-interface thread, the only one that may show a window.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    End();
    fCancelled = false;
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    fDialog = new QDialog(owner);
    fDialog->setObjectName(QStringLiteral("ExportWaitDialog"));
    fDialog->setWindowTitle(QStringLiteral("Bitte warten"));
    auto* text = new QLabel(
        QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade. Der Export beginnt, "
                       "sobald er beendet ist.\n\nEs wird höchstens %1 gewartet.")
            .arg(SecondsText(pWaitSeconds)),
        fDialog);
    text->setObjectName(QStringLiteral("WaitText"));
    text->setWordWrap(true);
    text->setMinimumWidth(fDialog->fontMetrics().horizontalAdvance(QString(60, u'x')));
    auto* busy = new QProgressBar(fDialog);
    busy->setObjectName(QStringLiteral("WaitBusy"));
    // No range: the bar moves to and fro, however long the other export takes.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, fDialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, fDialog, &QDialog::reject);
    // Closed by the user in any way (the button, Escape, the title bar): the export ends.
    QObject::connect(fDialog, &QDialog::rejected, fDialog, [this] { fCancelled = true; });
    auto* layout = new QVBoxLayout(fDialog);
    layout->addWidget(text);
    layout->addWidget(busy);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fDialog->setWindowModality(Qt::ApplicationModal);
    // The export's wait cursor would say the button cannot be pressed.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    fCursorSet = true;
    fDialog->show();
}

bool TExportWaitDialog::Pause(int pMilliseconds)
{
    // Gone with the window it belonged to: nobody waits any more.
    if (!fDialog)
        fCancelled = true;
    if (!fCancelled)
    {
        // The windows are painted and the button answers meanwhile; a click ends the pause.
        QEventLoop loop;
        QTimer::singleShot(pMilliseconds, &loop, &QEventLoop::quit);
        QObject::connect(fDialog, &QDialog::rejected, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !fCancelled;
}

void TExportWaitDialog::End()
{
    delete fDialog;
    if (fCursorSet)
        QApplication::restoreOverrideCursor();
    fCursorSet = false;
}
