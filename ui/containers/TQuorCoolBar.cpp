/*
 * Lays out child controls as bands in rows, left to right, starting a new row at a band whose
 * Break is set; the bar's own width wraps nothing. sizeHint measures the same rows that
 * LayoutBands fills. ReadProperties only reorders and updates bands already added, matching them
 * by object name, so the bands must be added before it runs.
 */
#include "ui/containers/TQuorCoolBar.h"

#include "core/options/IOptionsReaderWriter.h"

#include <algorithm>

TQuorCoolBar::TQuorCoolBar(QWidget* pParent) : QWidget(pParent) {}

void TQuorCoolBar::AddBand(QWidget* pControl, int pWidth, bool pBreak)
{
    pControl->setParent(this);
    fBands.append({pControl, pWidth, pBreak});
    LayoutBands();
    // The bar's own size hint grows with each band, so the layout holding the bar must ask again.
    updateGeometry();
}

int TQuorCoolBar::GetBandByName(const QString& pName) const
{
    for (int index = 0; index < fBands.size(); ++index)
        if (fBands.at(index).Control->objectName().compare(pName, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

void TQuorCoolBar::WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                                   const QString& pPath)
{
    const bool entered = !pPath.isEmpty() && pWriter->MoveToChildSection(pPath, coIfNotExists);
    // Without its own section the erase below would wipe the section we stand in.
    if (!pPath.isEmpty() && !entered)
        return;
    TParentSectionGuard back(*pWriter, entered);
    // Clears sections left by a bar that had more bands, such as Bands3 after the bar shrank to
    // three bands.
    pWriter->EraseCurrentSection();
    pWriter->WriteObjectType(QStringLiteral("TQuorCoolBar"));
    for (int index = 0; index < fBands.size(); ++index)
    {
        pWriter->MoveToChildSection(QStringLiteral("Bands%1").arg(index), coIfNotExists);
        TParentSectionGuard bandBack(*pWriter);
        pWriter->WriteString(QStringLiteral("Name"), fBands.at(index).Control->objectName());
        pWriter->WriteInteger(QStringLiteral("Width"), fBands.at(index).Width);
        pWriter->WriteBool(QStringLiteral("Break"), fBands.at(index).Break);
    }
}

bool TQuorCoolBar::ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                                  const QString& pPath)
{
    if (!pPath.isEmpty() && !pReader->MoveToChildSection(pPath, coNever))
        return false;
    TParentSectionGuard back(*pReader, !pPath.isEmpty());
    bool found = false;
    // Only as many sections are read as there are bands now. A section whose name matches no band
    // leaves that position as it is.
    for (int index = 0; index < fBands.size(); ++index)
    {
        if (!pReader->MoveToChildSection(QStringLiteral("Bands%1").arg(index), coNever))
            continue;
        TParentSectionGuard bandBack(*pReader);
        QString name;
        if (!pReader->ReadString(QStringLiteral("Name"), name))
            continue;
        const int band = GetBandByName(name);
        if (band < 0)
            continue;
        found = true;
        // Each match is pulled to the section's index, and the bands between move down one. With
        // bands A, B, C and sections naming C, A, B, the first move gives C, A, B, and A and B
        // then already stand at 1 and 2.
        fBands.move(band, index);
        TCoolBand& moved = fBands[index];
        int width = moved.Width;
        if (pReader->ReadInteger(QStringLiteral("Width"), width))
            moved.Width = width;
        bool lineBreak = moved.Break;
        if (pReader->ReadBool(QStringLiteral("Break"), lineBreak))
            moved.Break = lineBreak;
    }
    LayoutBands();
    return found;
}

QSize TQuorCoolBar::sizeHint() const
{
    int width = 0;
    int rowWidth = 0;
    int height = 0;
    int rowHeight = 0;
    for (const TCoolBand& band : fBands)
    {
        // A break on the first band of a row starts no empty row.
        if (band.Break && rowWidth > 0)
        {
            height += rowHeight;
            rowWidth = rowHeight = 0;
        }
        rowWidth += band.Width;
        rowHeight = std::max(rowHeight, band.Control->sizeHint().height());
        width = std::max(width, rowWidth);
    }
    // Widths 100, 50 with Break and 80, and heights 20, 30 and 25, give rows of 100 by 20 and 130
    // by 30, so the hint is 130 by 50.
    return {width, height + rowHeight};
}

void TQuorCoolBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutBands();
}

void TQuorCoolBar::LayoutBands()
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const TCoolBand& band : fBands)
    {
        if (band.Break && x > 0)
        {
            y += rowHeight;
            x = rowHeight = 0;
        }
        const int height = band.Control->sizeHint().height();
        band.Control->setGeometry(x, y, band.Width, height);
        x += band.Width;
        rowHeight = std::max(rowHeight, height);
    }
}
