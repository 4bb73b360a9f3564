#pragma once

#include <QScrollArea>

class QVBoxLayout;
class TReport;

// The prepared pages of a report one below the other, as they will print, at a chosen zoom.
class TReportPreview : public QScrollArea
{
    Q_OBJECT

public:
    explicit TReportPreview(QWidget* pParent = nullptr);

    // Shows the report's prepared pages; the report must stay alive until the next call.
    void ShowReport(const TReport* pReport);
    void SetZoom(double pZoom);
    double Zoom() const { return fZoom; }
    int PageCount() const;

    // One page as an image at pDpi dots per inch.
    static QImage RenderPageImage(const TReport& pReport, int pPage, double pDpi);

private:
    void Rebuild();

    const TReport* fReport = nullptr;
    double fZoom = 1.0;
    QWidget* fPages = nullptr;
    QVBoxLayout* fLayout = nullptr;
};
