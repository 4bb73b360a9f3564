/*
 * Shows a report's prepared pages as stacked image labels inside a scroll area. ShowReport and
 * SetZoom store their input and call Rebuild, which throws away every label and renders the pages
 * again through the static RenderPageImage. RenderPageImage needs only the report, so it can make
 * page images without the widget.
 */
#include "platform/report/TReportPreview.h"

#include "platform/report/TReport.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace
{
constexpr double cScreenDpi = 96;
}

TReportPreview::TReportPreview(QWidget* pParent) : QScrollArea(pParent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWidgetResizable(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fPages = new QWidget(this);
    fPages->setBackgroundRole(QPalette::Dark);
    fPages->setAutoFillBackground(true);
    fLayout = new QVBoxLayout(fPages);
    fLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fLayout->setSpacing(12);
    fLayout->setContentsMargins(12, 12, 12, 12);
    setWidget(fPages);
}

void TReportPreview::ShowReport(const TReport* pReport)
{
    fReport = pReport;
    Rebuild();
}

void TReportPreview::SetZoom(double pZoom)
{
    // The zoom is clamped to a quarter up to fourfold, so SetZoom(10) draws pages at 4.
    fZoom = qBound(0.25, pZoom, 4.0);
    Rebuild();
}

int TReportPreview::PageCount() const
{
    return fReport ? int(fReport->Pages().size()) : 0;
}

QImage TReportPreview::RenderPageImage(const TReport& pReport, int pPage, double pDpi)
{
    const QSizeF paper = pReport.PaperSize();
    // Paper millimetres become pixels: a width of 210 mm at 96 dpi is 210 * 96 / 25.4 = 793.7,
    // rounded to 794.
    QImage image(qRound(paper.width() * pDpi / 25.4), qRound(paper.height() * pDpi / 25.4),
                 QImage::Format_RGB32);
    // The image's resolution is what point sizes of fonts are measured in.
    image.setDotsPerMeterX(qRound(pDpi / 0.0254));
    image.setDotsPerMeterY(qRound(pDpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    pReport.RenderPage(painter, pPage);
    return image;
}

void TReportPreview::Rebuild()
{
    // takeAt leaves the item's widget alive, so each old label is deleted together with its layout
    // item.
    while (QLayoutItem* item = fLayout->takeAt(0))
    {
        delete item->widget();
        delete item;
    }
    if (!fReport)
        return;
    // Only the first pages are drawn: a list of thousands of rows need not be rendered whole to
    // judge its layout.
    constexpr int cMaxPages = 20;
    const int pages = qMin(cMaxPages, int(fReport->Pages().size()));
    for (int page = 0; page < pages; ++page)
    {
        auto* label = new QLabel(fPages);
        // Drawn at the screen's own density, so a scaled desktop shows sharp pages.
        const double ratio = devicePixelRatioF();
        // At zoom 1.5 on a display with ratio 2 the page renders at 96 * 1.5 * 2 = 288 dpi; giving
        // the pixmap ratio 2 keeps its on-screen size that of 144 dpi.
        QPixmap pixmap =
            QPixmap::fromImage(RenderPageImage(*fReport, page, cScreenDpi * fZoom * ratio));
        pixmap.setDevicePixelRatio(ratio);
        label->setPixmap(pixmap);
        label->setFrameShape(QFrame::Box);
        fLayout->addWidget(label);
    }
    // With 35 pages this shows 20 labels and a note of 15 more.
    if (int(fReport->Pages().size()) > pages)
        fLayout->addWidget(new QLabel(
            QStringLiteral("... %1 weitere Seiten").arg(int(fReport->Pages().size()) - pages),
            fPages));
}
