#pragma once

#include "shell/breadcrumb/IBreadCrumbEditor.h"

#include <QComboBox>
#include <QPointer>

class TCustomBreadCrumbControl;

// The editable box that covers a breadcrumb row in edit mode, with completion of typed paths and
// the paths typed before. Escape cancels; Enter, choosing an entry or leaving the box applies.
class TBreadCrumbComboBox : public QComboBox, public IBreadCrumbEditor
{
    Q_OBJECT

public:
    explicit TBreadCrumbComboBox(QWidget* pParent = nullptr);

    void SetHost(TCustomBreadCrumbControl* pControl) override;
    void Show() override;
    QString GetText() override;
    void SetText(const QString& pText) override;
    void Hide() override;
    QWidget* GetControl() override { return this; }

    // The paths the desktop remembers as typed, in the order of their value names.
    static QStringList TypedPaths();
    // Puts a path the user typed and went to at the top of that list (at most 25, no repeats), so
    // the next edit offers it.
    static void RememberTypedPath(const QString& pPath);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // Ends the edit of the host once the current event is handled; later calls find no editor.
    void PostRelease(bool pApply);
    // Escape cancels, Return and Enter apply; true when the key was one of them.
    bool EndingKey(int pKey);
    void FillTypedPaths();

    QPointer<TCustomBreadCrumbControl> fHost;
};
