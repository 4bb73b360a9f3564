#include "shell/controls/TRenameRetry.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>

#include <utility>

namespace
{
// Waits for the refused editor to be hidden, which the view does whichever way it closes it.
class THiddenWatch : public QObject
{
public:
    THiddenWatch(QWidget* pEditor, std::function<void()> pHidden)
        : QObject(pEditor), fHidden(std::move(pHidden))
    {
        pEditor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Hide && fHidden)
        {
            pWatched->removeEventFilter(this);
            std::exchange(fHidden, {})();
        }
        return false;
    }

private:
    std::function<void()> fHidden;
};
} // namespace

void TRenameRetry::Reopen(QAbstractItemView* pView, const QPersistentModelIndex& pIndex,
                          const QString& pTyped,
                          const std::function<bool(const QModelIndex&)>& pOpen)
{
    if (!pView)
        return;
    const auto open = [pView, pIndex, pTyped, pOpen]() {
        if (!pIndex.isValid())
            return;
        if (pOpen)
        {
            if (!pOpen(pIndex))
                return;
        }
        else
        {
            pView->setCurrentIndex(pIndex);
            pView->edit(pIndex);
        }
        if (auto* line = qobject_cast<QLineEdit*>(pView->indexWidget(pIndex)))
        {
            line->setText(pTyped);
            line->selectAll();
        }
    };
    // Queued: a view opens no editor while the refused one is still open, and the
    // refusal's message runs an event loop of its own while the editor is open.
    const auto queue = [pView, open]() {
        QMetaObject::invokeMethod(pView, open, Qt::QueuedConnection);
    };
    if (QWidget* refused = pView->indexWidget(pIndex); refused && refused->isVisible())
        new THiddenWatch(refused, queue);
    else if (pOpen)
        queue();
}
