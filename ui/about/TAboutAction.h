#pragma once

#include <QAction>
#include <QPointer>

class TQuorAboutBox;

// The menu action "&About..." that shows its about box; always enabled.
class TAboutAction : public QAction
{
    Q_OBJECT

public:
    explicit TAboutAction(QObject* pParent = nullptr);

    // Created again when it was freed.
    TQuorAboutBox* AboutBox();
    bool ShowBitness();
    void SetShowBitness(bool pValue);
    QString AdditionalCopyRightText();
    void SetAdditionalCopyRightText(const QString& pValue);

private:
    QPointer<TQuorAboutBox> fAboutBox;
};
