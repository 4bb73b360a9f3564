#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The start-up window: a picture with the title, a status line, the version, an optional
// information line and the maker's address; no frame. It can be dragged, minimised away with "-"
// and "x" ends the application.
class TSplashForm : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashForm(QWidget* pParent = nullptr);

    // Writing any of them shows the text at once, also while the start-up blocks the event loop.
    QString Title() const;
    void SetTitle(const QString& pValue);
    QString StatusMessage() const;
    void SetStatusMessage(const QString& pValue);
    QString Information() const;
    void SetInformation(const QString& pValue);

    QString VersionText() const;
    QTimer* DestructionTimer() const { return fDestructionTimer; }
    // The background picture's size in 96 dpi pixels.
    static QSize PictureSize() { return {512, 307}; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void SetLabelText(QLabel* pLabel, const QString& pValue);

    QLabel* fApplicationIcon = nullptr;
    QLabel* fLabelTitle = nullptr;
    QLabel* fLabelStatus = nullptr;
    QLabel* fLabelVersion = nullptr;
    QLabel* fLabelOptional = nullptr;
    QLabel* fLabelMinimize = nullptr;
    QLabel* fLabelClose = nullptr;
    QLabel* fLabelNotice = nullptr;
    QLabel* fPanelUrlClick = nullptr;
    QTimer* fDestructionTimer = nullptr;
    QString fUrl;
    QPoint fDragOffset;
    bool fDragged = false;
    bool fPressed = false;
};
