/*
 * Draws the accompanying note of a DTA file on a painter and prints it. TMetricCanvas turns
 * positions in tenths of a millimetre into device pixels and sets the pen and font. Paint lays out
 * the date, the file line, the volume, the sums, the sender data and the signature line at fixed
 * positions. Print opens one printer document per copy and paints the note into each.
 */
#include "files/ui/TDTANotePrinter.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/Format.h"
#include "files/dta/EPrinter.h"
#include "files/dta/TDTAAccompanyingNote.h"
#include "platform/printing/TPrinter.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace
{
// Positions are tenths of a millimetre, y growing upwards from the top edge (so negative on the
// page); the painter's device units are pixels at its resolution.
class TMetricCanvas
{
public:
    // The scale is device pixels per tenth of a millimetre, the logical DPI divided by 254 (tenths
    // per inch). At 600 dpi it is about 2.36, so x 300 maps to about 709 pixels.
    explicit TMetricCanvas(QPainter& pPainter)
        : fPainter(pPainter), fScaleX(pPainter.device()->logicalDpiX() / 254.0),
          fScaleY(pPainter.device()->logicalDpiY() / 254.0)
    {
        // The pen width is 2 tenths, i.e. 0.2 mm.
        fPainter.setPen(QPen(Qt::black, 2 * fScaleX));
    }

    void SetHeight(int pHeight)
    {
        QFont font(QStringLiteral("Times New Roman"));
        // pHeight is in tenths of a millimetre; 48 at 600 dpi gives a pixel size of 113. qMax
        // keeps the size at 1 or more on a very coarse device.
        font.setPixelSize(qMax(1, qRound(pHeight * fScaleY)));
        fPainter.setFont(font);
    }

    // The text's top left corner at the position, as the metric text output places it.
    void Text(int pX, int pY, const QString& pText)
    {
        const QPointF topLeft = Map(pX, pY);
        // drawText places text by its baseline, so adding the ascent puts the text's top at the
        // mapped point.
        fPainter.drawText(QPointF(topLeft.x(), topLeft.y() + fPainter.fontMetrics().ascent()),
                          pText);
    }

    void Line(int pX1, int pY1, int pX2, int pY2)
    {
        fPainter.drawLine(Map(pX1, pY1), Map(pX2, pY2));
    }

private:
    // Negating y turns the negative page positions into downward device offsets; y -200 at 600 dpi
    // becomes about 472 pixels.
    QPointF Map(int pX, int pY) const { return QPointF(pX * fScaleX, -pY * fScaleY); }

    QPainter& fPainter;
    double fScaleX;
    double fScaleY;
};

// Zero-pads to 17 decimal digits, so 12345 gives "00000000000012345". Larger values keep all their
// digits.
QString Sum17(quint64 pValue)
{
    return QStringLiteral("%1").arg(pValue, 17, 10, QLatin1Char('0'));
}
} // namespace

void TDTANotePrinter::Paint(QPainter& pPainter, const TDTAAccompanyingNote& pNote)
{
    TMetricCanvas canvas(pPainter);
    // The body text is 4.8 mm high; only the signature caption at the end switches to 2.4 mm.
    canvas.SetHeight(48);
    canvas.Text(300, -200,
                QStringLiteral("Diskettenbegleitzettel vom ") +
                    DateToStr(QDateToDateTime(pNote.Date)));
    const QString kind = pNote.Lastschriften ? QStringLiteral("für Lastschriften")
                                             : QStringLiteral("für Gutschriften (Überweisungen)");
    canvas.Text(300, -260,
                pNote.FileName.isEmpty()
                    ? QStringLiteral("Datei ") + kind
                    : QStringLiteral("Datei ") + pNote.FileName + QLatin1Char(' ') + kind);
    canvas.Line(250, -400, 1600, -400);
    // The volume line is printed only when the note has a file name.
    if (!pNote.FileName.isEmpty())
    {
        canvas.Text(300, -440, QStringLiteral("Disketten-Nr:"));
        canvas.Text(900, -440, pNote.VolumeName);
    }
    // The label and value of each row share the row's y. Labels start at x 300 and values at x
    // 900, so long labels must stay within 60 mm.
    const struct
    {
        int Y;
        QString Label;
        QString Value;
    } rows[] = {
        {-500, QStringLiteral("Anzahl Datensätze C:"), QString::number(pNote.AnzahlBuchungen)},
        {-560, QStringLiteral("Summe Datensätze C:"),
         Format(QStringLiteral("%1.2f"), {pNote.SummeBetrag.ToDouble()})},
        {-640, QStringLiteral("Summe Kontonummern:"), Sum17(pNote.SummeKontonummer)},
        {-700, QStringLiteral("Summe Bankleitzahlen:"), Sum17(pNote.SummeBLZ)},
        {-800, QStringLiteral("Bankleitzahl Absenderbank:"),
         QString::number(pNote.AuftraggeberBLZ)},
        {-860, QStringLiteral("Kontonummer Absender:"), QString::number(pNote.AuftraggeberKontoNr)},
        {-920, QStringLiteral("Absender:"), pNote.AuftraggeberName},
    };
    for (const auto& row : rows)
    {
        canvas.Text(300, row.Y, row.Label);
        canvas.Text(900, row.Y, row.Value);
    }
    canvas.Line(500, -1200, 1100, -1200);
    canvas.SetHeight(24);
    canvas.Text(700, -1210, QStringLiteral("Unterschrift"));
}

void TDTANotePrinter::Print(const TDTAAccompanyingNote& pNote, quint32 pCopies)
{
    TPrinter& printer = TPrinter::Instance();
    // Each copy is a document of its own, with its own BeginDoc and EndDoc. A pCopies of 0 prints
    // nothing. A failing BeginDoc throws EPrinter with the printer's message, and the copies
    // already done stay printed.
    for (quint32 copy = 0; copy < pCopies; ++copy)
    {
        QString error;
        if (!printer.BeginDoc(error))
            throw EPrinter(error);
        Paint(*printer.Canvas(), pNote);
        printer.EndDoc();
    }
}
