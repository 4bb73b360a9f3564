#pragma once

#include "platform/report/TReportBand.h"

#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class IReportDataSource;
class QDomElement;
class QPagedPaintDevice;
class QPainter;

// One laid-out object on a prepared page, with its text evaluated; positions in millimetres
// from the paper's top left corner.
struct TPreparedItem
{
    const TReportObject* Object = nullptr;
    QRectF Rect;
    QString Text;
    bool Checked = false;
};

struct TPreparedPage
{
    std::vector<TPreparedItem> Items;
};

// A report template of our own XML form and the report made from it: the template is loaded,
// the program binds data sources and variables and sets texts and visibility of objects by name,
// Prepare lays out the pages and collects every fault it meets (a fault never stops the report:
// what can be printed is printed), and the prepared pages go to a printer, a PDF file or a
// painter of the preview.
class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // Reads a template; false when the file cannot be read or is no report template, with
    // LoadError() saying why. Objects of a kind the report does not know are left out and listed
    // in Errors().
    bool LoadFromFile(const QString& pFileName);
    bool LoadFromText(const QString& pXml, const QString& pBaseFolder = QString());
    const QString& FileName() const { return fFileName; }
    const QString& LoadError() const { return fLoadError; }
    // The template in its XML form.
    QString SaveToText() const;
    // Writes the template through a temporary file; false when it could not be written.
    bool SaveToFile(const QString& pFileName) const;
    void Clear();

    // Page of the template: size, orientation and margins in millimetres.
    const QPageSize& PageSize() const { return fPageSize; }
    bool Landscape() const { return fLandscape; }
    const QMarginsF& Margins() const { return fMargins; }
    void SetMargins(const QMarginsF& pMargins) { fMargins = pMargins; }
    QSizeF PaperSize() const;
    const QString& Title() const { return fTitle; }
    std::vector<TReportBand>& Bands() { return fBands; }
    const std::vector<TReportBand>& Bands() const { return fBands; }

    // The object of that name in any band (case-insensitive); null when there is none.
    TReportObject* FindObject(const QString& pName);
    // Both give false when there is no such object, and change nothing then.
    bool SetText(const QString& pName, const QString& pText);
    bool SetVisible(const QString& pName, bool pVisible);

    // Data sources by the name bands and expressions use; not owned, must outlive Prepare. A
    // null source removes the name.
    void SetDataSource(const QString& pName, const IReportDataSource* pSource);
    void SetVariable(const QString& pName, const QVariant& pValue);
    // Without data, as the template editor shows a template: every data band once, names that
    // cannot be bound shown as they are written.
    void SetDesignMode(bool pDesign) { fDesignMode = pDesign; }

    // Lays out the pages; false when faults were met (see Errors), the pages are there all the
    // same.
    bool Prepare();
    // Faults of loading and of the last preparation, one line each.
    const QStringList& Errors() const { return fErrors; }
    const std::vector<TPreparedPage>& Pages() const { return fPages; }

    // Draws one prepared page on a painter whose device has the report's paper size.
    void RenderPage(QPainter& pPainter, int pPage) const;
    // Prints the prepared pages on the named printer of the print system; false with pError
    // filled when the printer is unknown or refuses the job.
    bool Print(const QString& pPrinterName, QString& pError, int pCopies = 1) const;
    // Writes the prepared pages as a PDF file through a temporary file.
    bool ExportPdf(const QString& pFileName, QString& pError) const;

private:
    void ParseObject(const QDomElement& pElement, TReportBand& pBand);
    bool Resolve(const QString& pName, const IReportDataSource* pBandSource,
                 TReportReference& pReference) const;
    // The source whose fields and sums a band's expressions see.
    const IReportDataSource* SourceOf(const TReportBand& pBand) const;
    void BindObjects();
    void Layout();
    void Place(const TReportBand& pBand, double pTop, int pPage, int pRow, int pLine);
    bool Render(QPagedPaintDevice& pDevice, QPainter& pPainter, int pCopies) const;

    QString fFileName;
    QString fBaseFolder;
    QString fLoadError;
    QString fTitle;
    QPageSize fPageSize;
    bool fLandscape = false;
    QMarginsF fMargins;
    std::vector<TReportBand> fBands;
    QStringList fLoadErrors;
    QStringList fErrors;
    QHash<QString, const IReportDataSource*> fSources; // key: lower-case name
    QHash<QString, QVariant> fVariables;               // key: lower-case name
    bool fDesignMode = false;

    // Laid-out bands, evaluated once the page count is known.
    struct TPlacement
    {
        const TReportBand* Band;
        double Top;
        int Page;
        int Row;
        int Line;
    };
    std::vector<TPlacement> fPlacements;
    std::vector<TPreparedPage> fPages;
};
