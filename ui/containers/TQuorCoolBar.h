#pragma once

#include "core/utils/IQUORSerializable.h"

#include <QList>
#include <QWidget>

// One band of the cool bar: a control with its width, in a row of its own when it breaks.
struct TCoolBand
{
    QWidget* Control = nullptr;
    int Width = 100;
    bool Break = false;
};

// A bar of bands (tool bars, menus, edits) laid out in rows whose order, widths and line breaks
// the options keep. Bands are matched by their control's object name, so bands added in a later
// version keep their place.
class TQuorCoolBar : public QWidget, public IQUORSerializable
{
    Q_OBJECT

public:
    explicit TQuorCoolBar(QWidget* pParent = nullptr);

    // Appends a band; the bar becomes the control's parent.
    void AddBand(QWidget* pControl, int pWidth, bool pBreak = false);
    const QList<TCoolBand>& Bands() const { return fBands; }
    // The band whose control is named pName, ignoring case; -1 when there is none.
    int GetBandByName(const QString& pName) const;

    // Under pPath, one section "Bands<n>" per band with "Name", "Width" and "Break".
    void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                         const QString& pPath) override;
    // False when the path's section is missing or names none of the bands.
    bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QString& pPath) override;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void LayoutBands();

    QList<TCoolBand> fBands;
};
