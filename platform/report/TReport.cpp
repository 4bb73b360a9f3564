/*
 * Loads a report template from XML into bands of objects, writes it back, and turns it into
 * prepared pages using the bound data sources and variables. The usual order is LoadFromFile or
 * LoadFromText, then SetDataSource, SetVariable, SetText and SetVisible, then Prepare. Prepare
 * resets the errors, compiles and binds each object's expressions through BindObjects and Resolve,
 * paginates the bands with Layout and fills fPages with positioned items. RenderPage, Render,
 * Print and ExportPdf only read fPages, so before Prepare they have nothing to draw. All positions
 * are millimetres until RenderPage scales them by the device's dots per inch.
 */
#include "platform/report/TReport.h"

#include "platform/printing/TPrintRedirect.h"
#include "platform/report/IReportDataSource.h"
#include "platform/report/TReportValue.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace
{
constexpr double cTextPadding = 0.5; // mm between a text and its frame

// Pairs an XML name with an enum value so one table serves both reading and writing.
struct TNamedKind
{
    const char* Name;
    int Value;
};

// These names are what SaveToText writes and, compared without case, what LoadFromText accepts for
// a band's kind attribute.
constexpr TNamedKind cBandKinds[] = {{"title", bkTitle},
                                     {"pageheader", bkPageHeader},
                                     {"data", bkData},
                                     {"pagefooter", bkPageFooter},
                                     {"summary", bkSummary}};

constexpr TNamedKind cShapes[] = {
    {"rectangle", rsRectangle}, {"roundrectangle", rsRoundRectangle}, {"ellipse", rsEllipse}};

// Linear search; "Data" gives bkData, while an unknown or empty name gives pDefault.
int KindOf(const QString& pName, const TNamedKind* pBegin, const TNamedKind* pEnd, int pDefault)
{
    for (const TNamedKind* kind = pBegin; kind != pEnd; ++kind)
        if (pName.compare(QLatin1String(kind->Name), Qt::CaseInsensitive) == 0)
            return kind->Value;
    return pDefault;
}

// Reverse of KindOf; a value missing from the table gives an empty string, which is then written
// as the attribute.
QString NameOf(int pValue, const TNamedKind* pBegin, const TNamedKind* pEnd)
{
    for (const TNamedKind* kind = pBegin; kind != pEnd; ++kind)
        if (kind->Value == pValue)
            return QLatin1String(kind->Name);
    return QString();
}

// A missing or non-numeric attribute gives pDefault: "12.5" gives 12.5, but "12mm" fails to
// convert and gives pDefault.
double Number(const QDomElement& pElement, const char* pName, double pDefault)
{
    bool ok = false;
    const double value = pElement.attribute(QLatin1String(pName)).toDouble(&ok);
    return ok ? value : pDefault;
}

// Only an absent or empty attribute takes pDefault; any text other than "true" (in any case) or
// "1" reads as false, so visible="yes" hides the object.
bool Flag(const QDomElement& pElement, const char* pName, bool pDefault)
{
    const QString text = pElement.attribute(QLatin1String(pName));
    if (text.isEmpty())
        return pDefault;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u'1';
}

// Matching is case-sensitive and anything unrecognised falls back to left and top; align="center"
// with valign="bottom" gives AlignHCenter|AlignBottom.
Qt::Alignment AlignmentOf(const QString& pHorizontal, const QString& pVertical)
{
    Qt::Alignment result = pHorizontal == QLatin1String("right")    ? Qt::AlignRight
                           : pHorizontal == QLatin1String("center") ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft;
    result |= pVertical == QLatin1String("bottom")   ? Qt::AlignBottom
              : pVertical == QLatin1String("center") ? Qt::AlignVCenter
                                                     : Qt::AlignTop;
    return result;
}

// Builds a bit set of sides from a comma list: "left, Bottom" gives fsLeft|fsBottom, unknown words
// add nothing, and an empty text gives 0, meaning no frame.
int FrameOf(const QString& pText)
{
    if (pText.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return fsAll;
    int frame = 0;
    for (const QString& side : pText.split(u',', Qt::SkipEmptyParts))
    {
        const QString s = side.trimmed().toLower();
        frame |= s == QLatin1String("left")     ? fsLeft
                 : s == QLatin1String("top")    ? fsTop
                 : s == QLatin1String("right")  ? fsRight
                 : s == QLatin1String("bottom") ? fsBottom
                                                : 0;
    }
    return frame;
}

// Writes fsAll as "all" and any other set as the comma list FrameOf reads back, so frames survive
// a save and reload.
QString FrameText(int pFrame)
{
    if (pFrame == fsAll)
        return QStringLiteral("all");
    QStringList sides;
    if (pFrame & fsLeft)
        sides << QStringLiteral("left");
    if (pFrame & fsTop)
        sides << QStringLiteral("top");
    if (pFrame & fsRight)
        sides << QStringLiteral("right");
    if (pFrame & fsBottom)
        sides << QStringLiteral("bottom");
    return sides.join(u',');
}

// Named sizes match without case; otherwise the text is read as width x height in millimetres, so
// "80x200" gives an 80 by 200 mm page. Anything else, including an empty text or a zero side,
// becomes A4 without a warning.
QPageSize PageSizeOf(const QString& pText)
{
    static const QHash<QString, QPageSize::PageSizeId> named{
        {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("a6"), QPageSize::A6},
        {QStringLiteral("letter"), QPageSize::Letter}};
    const auto found = named.constFind(pText.toLower());
    if (found != named.constEnd())
        return QPageSize(*found);
    // Receipt rolls and other papers: "80x200" in millimetres.
    const QStringList parts = pText.toLower().split(u'x');
    if (parts.size() == 2 && parts[0].toDouble() > 0 && parts[1].toDouble() > 0)
        return QPageSize(QSizeF(parts[0].toDouble(), parts[1].toDouble()), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

// Counterpart of PageSizeOf: the four named ids get their names, and every other size is written
// as millimetres "WxH", which PageSizeOf reads back as a custom size.
QString PageSizeText(const QPageSize& pSize)
{
    switch (pSize.id())
    {
    case QPageSize::A4:
        return QStringLiteral("A4");
    case QPageSize::A5:
        return QStringLiteral("A5");
    case QPageSize::A6:
        return QStringLiteral("A6");
    case QPageSize::Letter:
        return QStringLiteral("Letter");
    default: {
        const QSizeF mm = pSize.size(QPageSize::Millimeter);
        return QStringLiteral("%1x%2").arg(mm.width()).arg(mm.height());
    }
    }
}

QString Mm(double pValue)
{
    return QString::number(pValue, 'g', 6);
}
} // namespace

// These defaults match what Clear restores and what LoadFromText uses for a page element without
// attributes: A4 with a 20 mm left margin and 15 mm on the other sides.
TReport::TReport() : fPageSize(QPageSize::A4), fMargins(20, 15, 15, 15) {}

TReport::~TReport() = default;

// Resets everything that comes from a template and everything Prepare produced. Data sources,
// variables and design mode are kept, since the program sets them apart from the template.
void TReport::Clear()
{
    fFileName.clear();
    fBaseFolder.clear();
    fLoadError.clear();
    fTitle.clear();
    fPageSize = QPageSize(QPageSize::A4);
    fLandscape = false;
    fMargins = QMarginsF(20, 15, 15, 15);
    fBands.clear();
    fLoadErrors.clear();
    fErrors.clear();
    fPlacements.clear();
    fPages.clear();
}

bool TReport::LoadFromFile(const QString& pFileName)
{
    QFile file(pFileName);
    // On a read failure the previous template is dropped as well, so a failed load leaves an empty
    // report rather than the old one.
    if (!file.open(QIODevice::ReadOnly))
    {
        Clear();
        fLoadError = QStringLiteral("Die Vorlage \"%1\" kann nicht gelesen werden: %2")
                         .arg(pFileName, file.errorString());
        return false;
    }
    // The file's folder becomes the base for relative picture paths in ParseObject.
    const bool loaded =
        LoadFromText(QString::fromUtf8(file.readAll()), QFileInfo(pFileName).absolutePath());
    if (loaded)
        fFileName = pFileName;
    else
        fLoadError = QStringLiteral("Die Vorlage \"%1\" ist keine Berichtsvorlage: %2")
                         .arg(pFileName, fLoadError);
    return loaded;
}

bool TReport::LoadFromText(const QString& pXml, const QString& pBaseFolder)
{
    // Clearing first keeps a new template from mixing with the previous one, and a parse error
    // leaves the report empty.
    Clear();
    fBaseFolder = pBaseFolder;
    QDomDocument document;
    QString message;
    int line = 0;
    // Only a malformed document or a wrong root element fails the load. Unknown elements, band
    // kinds and objects later on only add warnings to fLoadErrors, and loading still succeeds.
    if (!document.setContent(pXml, &message, &line))
    {
        fLoadError = QStringLiteral("Zeile %1: %2").arg(line).arg(message);
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("report"))
    {
        fLoadError = QStringLiteral("das Wurzelelement heißt nicht \"report\"");
        return false;
    }
    fTitle = root.attribute(QStringLiteral("title"));
    // Only direct children are read. A later page element overrides an earlier one, and bands keep
    // their document order, which Layout and SourceOf depend on.
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
    {
        if (child.tagName() == QLatin1String("page"))
        {
            fPageSize = PageSizeOf(child.attribute(QStringLiteral("size"), QStringLiteral("A4")));
            fLandscape =
                child.attribute(QStringLiteral("orientation")) == QLatin1String("landscape");
            fMargins = QMarginsF(Number(child, "left", 20), Number(child, "top", 15),
                                 Number(child, "right", 15), Number(child, "bottom", 15));
            continue;
        }
        if (child.tagName() != QLatin1String("band"))
        {
            fLoadErrors << QStringLiteral("Unbekanntes Element \"%1\" wird übergangen.")
                               .arg(child.tagName());
            continue;
        }
        TReportBand band;
        const QString kind = child.attribute(QStringLiteral("kind"));
        const int kindValue = KindOf(kind, std::begin(cBandKinds), std::end(cBandKinds), -1);
        // An unknown kind still prints, as a data band, instead of failing the load.
        band.Kind = kindValue < 0 ? bkData : TReportBandKind(kindValue);
        if (kindValue < 0)
            fLoadErrors << QStringLiteral("Unbekannte Bandart \"%1\"; das Band wird als "
                                          "Datenband gedruckt.")
                               .arg(kind);
        band.Name = child.attribute(QStringLiteral("name"));
        // A band without a height attribute is 10 mm high.
        band.Height = Number(child, "height", 10);
        band.Visible = Flag(child, "visible", true);
        band.DataSource = child.attribute(QStringLiteral("source"));
        band.NewPage = Flag(child, "newpage", false);
        // Every child element goes to ParseObject, which decides whether its tag names an object
        // kind.
        for (QDomElement object = child.firstChildElement(); !object.isNull();
             object = object.nextSiblingElement())
            ParseObject(object, band);
        fBands.push_back(std::move(band));
    }
    // Load warnings seed the error list, so a template with warnings makes Prepare return false
    // even before any data is bound.
    fErrors = fLoadErrors;
    return true;
}

// Attributes that are absent keep TReportObject's own defaults for font family, size and line
// width, because those current values are passed as the fallbacks.
void TReport::ParseObject(const QDomElement& pElement, TReportBand& pBand)
{
    static const QHash<QString, TReportObjectKind> kinds{{QStringLiteral("text"), okText},
                                                         {QStringLiteral("line"), okLine},
                                                         {QStringLiteral("shape"), okShape},
                                                         {QStringLiteral("picture"), okPicture},
                                                         {QStringLiteral("checkbox"), okCheckBox}};
    // Object tags match case-sensitively, unlike band kinds.
    const auto kind = kinds.constFind(pElement.tagName());
    if (kind == kinds.constEnd())
    {
        fLoadErrors << QStringLiteral("Unbekanntes Objekt \"%1\" (%2) im Band \"%3\" wird nicht "
                                      "gedruckt.")
                           .arg(pElement.attribute(QStringLiteral("name")), pElement.tagName(),
                                pBand.Name);
        return;
    }
    TReportObject object;
    object.Kind = *kind;
    object.Name = pElement.attribute(QStringLiteral("name"));
    // The rect is in millimetres relative to the band's top-left corner; missing values are 0, so
    // an object without width and height is empty.
    object.Rect = QRectF(Number(pElement, "x", 0), Number(pElement, "y", 0),
                         Number(pElement, "width", 0), Number(pElement, "height", 0));
    object.Visible = Flag(pElement, "visible", true);
    // text() gathers all character content of the element, which for a text object is its
    // expression or fixed text.
    object.Text = pElement.text();
    object.Format = pElement.attribute(QStringLiteral("format"));
    object.FontFamily = pElement.attribute(QStringLiteral("font"), object.FontFamily);
    object.FontSize = Number(pElement, "size", object.FontSize);
    object.Bold = Flag(pElement, "bold", false);
    object.Italic = Flag(pElement, "italic", false);
    object.Alignment = AlignmentOf(pElement.attribute(QStringLiteral("align")),
                                   pElement.attribute(QStringLiteral("valign")));
    object.WordWrap = Flag(pElement, "wrap", false);
    // Colours are only replaced when the attribute is present. An unparsable name gives an invalid
    // QColor, which for fill means no fill when rendering.
    if (pElement.hasAttribute(QStringLiteral("color")))
        object.Color = QColor(pElement.attribute(QStringLiteral("color")));
    if (pElement.hasAttribute(QStringLiteral("fill")))
        object.Fill = QColor(pElement.attribute(QStringLiteral("fill")));
    object.Frame = FrameOf(pElement.attribute(QStringLiteral("frame")));
    object.LineWidth = Number(pElement, "linewidth", object.LineWidth);
    if (pElement.hasAttribute(QStringLiteral("linecolor")))
        object.LineColor = QColor(pElement.attribute(QStringLiteral("linecolor")));
    // Read for every kind but only written and drawn for shapes; an unknown shape name becomes
    // rsRectangle.
    object.Shape = TReportShape(KindOf(pElement.attribute(QStringLiteral("kind")),
                                       std::begin(cShapes), std::end(cShapes), rsRectangle));
    // Kept as raw text; BindObjects wraps it in brackets to compile it.
    object.Checked = pElement.attribute(QStringLiteral("checked"));
    if (object.Kind == okPicture)
    {
        object.PictureSource = pElement.attribute(QStringLiteral("src"));
        // Embedded base64 data takes precedence over src. src is resolved against the template's
        // folder, so a relative path works wherever the template lies. Data that fails to load
        // leaves a null image and only adds a warning.
        const QByteArray data =
            QByteArray::fromBase64(pElement.attribute(QStringLiteral("data")).toLatin1());
        if (!data.isEmpty())
            object.Picture.loadFromData(data);
        else if (!object.PictureSource.isEmpty())
            object.Picture.load(QDir(fBaseFolder).filePath(object.PictureSource));
        if (object.Picture.isNull())
            fLoadErrors << QStringLiteral("Das Bild von \"%1\" kann nicht geladen werden.")
                               .arg(object.Name);
    }
    pBand.Objects.push_back(std::move(object));
}

// Writes the template in the format LoadFromText reads. Attributes equal to the reader's defaults
// are left out; for example, visible is only written when it is false.
QString TReport::SaveToText() const
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    if (!fTitle.isEmpty())
        xml.writeAttribute(QStringLiteral("title"), fTitle);
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("size"), PageSizeText(fPageSize));
    xml.writeAttribute(QStringLiteral("orientation"),
                       fLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("left"), Mm(fMargins.left()));
    xml.writeAttribute(QStringLiteral("top"), Mm(fMargins.top()));
    xml.writeAttribute(QStringLiteral("right"), Mm(fMargins.right()));
    xml.writeAttribute(QStringLiteral("bottom"), Mm(fMargins.bottom()));
    // The lookup indexes this array by object.Kind, so each tag's position must equal the value of
    // the kind ParseObject maps it to.
    static const char* const objectTags[] = {"text", "line", "shape", "picture", "checkbox"};
    for (const TReportBand& band : fBands)
    {
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("kind"),
                           NameOf(band.Kind, std::begin(cBandKinds), std::end(cBandKinds)));
        if (!band.Name.isEmpty())
            xml.writeAttribute(QStringLiteral("name"), band.Name);
        xml.writeAttribute(QStringLiteral("height"), Mm(band.Height));
        if (!band.Visible)
            xml.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
        if (!band.DataSource.isEmpty())
            xml.writeAttribute(QStringLiteral("source"), band.DataSource);
        if (band.NewPage)
            xml.writeAttribute(QStringLiteral("newpage"), QStringLiteral("true"));
        for (const TReportObject& object : band.Objects)
        {
            xml.writeStartElement(QLatin1String(objectTags[object.Kind]));
            if (!object.Name.isEmpty())
                xml.writeAttribute(QStringLiteral("name"), object.Name);
            xml.writeAttribute(QStringLiteral("x"), Mm(object.Rect.x()));
            xml.writeAttribute(QStringLiteral("y"), Mm(object.Rect.y()));
            xml.writeAttribute(QStringLiteral("width"), Mm(object.Rect.width()));
            xml.writeAttribute(QStringLiteral("height"), Mm(object.Rect.height()));
            if (!object.Visible)
                xml.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
            // Font, alignment, wrap, format and colour are written only for text objects, the only
            // kind that draws them.
            if (object.Kind == okText)
            {
                xml.writeAttribute(QStringLiteral("font"), object.FontFamily);
                xml.writeAttribute(QStringLiteral("size"), Mm(object.FontSize));
                if (object.Bold)
                    xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
                if (object.Italic)
                    xml.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
                // Right takes precedence over center when both bits are set; left and top are the
                // reader's defaults and are not written.
                if (object.Alignment & Qt::AlignRight)
                    xml.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
                else if (object.Alignment & Qt::AlignHCenter)
                    xml.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
                if (object.Alignment & Qt::AlignBottom)
                    xml.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
                else if (object.Alignment & Qt::AlignVCenter)
                    xml.writeAttribute(QStringLiteral("valign"), QStringLiteral("center"));
                if (object.WordWrap)
                    xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
                if (!object.Format.isEmpty())
                    xml.writeAttribute(QStringLiteral("format"), object.Format);
                if (object.Color != Qt::black)
                    xml.writeAttribute(QStringLiteral("color"), object.Color.name());
            }
            if (object.Fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), object.Fill.name());
            if (object.Frame)
                xml.writeAttribute(QStringLiteral("frame"), FrameText(object.Frame));
            // A text object's line width only affects its frame, so it is skipped for text without
            // a frame.
            if (object.Kind != okText || object.Frame)
                xml.writeAttribute(QStringLiteral("linewidth"), Mm(object.LineWidth));
            if (object.LineColor != Qt::black)
                xml.writeAttribute(QStringLiteral("linecolor"), object.LineColor.name());
            if (object.Kind == okShape)
                xml.writeAttribute(QStringLiteral("kind"),
                                   NameOf(object.Shape, std::begin(cShapes), std::end(cShapes)));
            if (object.Kind == okCheckBox && !object.Checked.isEmpty())
                xml.writeAttribute(QStringLiteral("checked"), object.Checked);
            // A picture loaded from a file keeps only its path. One without a path is embedded as
            // base64 PNG, so the template does not need the picture's file.
            if (object.Kind == okPicture)
            {
                if (!object.PictureSource.isEmpty())
                    xml.writeAttribute(QStringLiteral("src"), object.PictureSource);
                else if (!object.Picture.isNull())
                {
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    object.Picture.save(&buffer, "PNG");
                    xml.writeAttribute(QStringLiteral("data"), QString::fromLatin1(png.toBase64()));
                }
            }
            // Only text objects carry character content, which ParseObject reads back with text().
            if (object.Kind == okText && !object.Text.isEmpty())
                xml.writeCharacters(object.Text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the old template intact.
bool TReport::SaveToFile(const QString& pFileName) const
{
    QSaveFile file(pFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(SaveToText().toUtf8());
    return file.commit();
}

// Landscape swaps width and height: A4 is 210 x 297 mm, so landscape gives 297 x 210.
QSizeF TReport::PaperSize() const
{
    const QSizeF size = fPageSize.size(QPageSize::Millimeter);
    return fLandscape ? size.transposed() : size;
}

// Matching is case-insensitive across all bands; the first match in band and object order wins, so
// of duplicate names only the first object is reachable.
TReportObject* TReport::FindObject(const QString& pName)
{
    for (TReportBand& band : fBands)
        for (TReportObject& object : band.Objects)
            if (object.Name.compare(pName, Qt::CaseInsensitive) == 0)
                return &object;
    return nullptr;
}

bool TReport::SetText(const QString& pName, const QString& pText)
{
    // Returns false when no object has that name.
    TReportObject* object = FindObject(pName);
    if (!object)
        return false;
    // A text set by the program prints as it is: a file name with brackets is no expression.
    object->Text = pText;
    object->Literal = true;
    return true;
}

bool TReport::SetVisible(const QString& pName, bool pVisible)
{
    TReportObject* object = FindObject(pName);
    if (object)
        object->Visible = pVisible;
    return object != nullptr;
}

// Sources are keyed in lower case, matching both a band's source attribute and the prefix of
// dotted names; a null pointer unregisters the name. Only the pointer is stored, so the source
// must stay valid through Prepare.
void TReport::SetDataSource(const QString& pName, const IReportDataSource* pSource)
{
    if (pSource)
        fSources.insert(pName.toLower(), pSource);
    else
        fSources.remove(pName.toLower());
}

// Resolve checks the band's fields before variables, so a field of the same name hides a variable.
void TReport::SetVariable(const QString& pName, const QVariant& pValue)
{
    fVariables.insert(pName.toLower(), pValue);
}

// Resolves a name from an expression either to a field of a data source (Source and Field) or to a
// value callback (Value), and returns whether either was found.
bool TReport::Resolve(const QString& pName, const IReportDataSource* pBandSource,
                      TReportReference& pReference) const
{
    const auto fieldOf = [&pReference](const IReportDataSource* pSource, const QString& pField) {
        if (!pSource)
            return false;
        const QStringList names = pSource->FieldNames();
        for (int i = 0; i < names.size(); ++i)
        {
            if (names[i].compare(pField, Qt::CaseInsensitive) == 0)
            {
                pReference.Source = pSource;
                pReference.Field = i;
                return true;
            }
        }
        return false;
    };
    // A dotted name such as "orders.total" selects a source explicitly: the part before the first
    // dot picks it from fSources and the rest names the field, with no fallback to variables. A
    // leading dot (position 0) is treated as part of a plain name.
    const qsizetype dot = pName.indexOf(u'.');
    if (dot > 0)
        return fieldOf(fSources.value(pName.left(dot).toLower()), pName.mid(dot + 1));
    // For plain names the order is the band's own source first, then variables, then the built-in
    // names.
    if (fieldOf(pBandSource, pName))
        return true;
    const QString key = pName.toLower();
    const auto variable = fVariables.constFind(key);
    if (variable != fVariables.constEnd())
    {
        // The value is copied into the callback at binding time, so a later SetVariable only shows
        // after the next Prepare.
        const QVariant value = *variable;
        pReference.Value = [value](const TReportContext&) { return value; };
        return true;
    }
    // Built-in names read the page numbers and line count from the context that Prepare builds;
    // date and time come from the clock at the moment Prepare evaluates them.
    if (key == QLatin1String("page"))
        pReference.Value = [](const TReportContext& pContext) { return QVariant(pContext.Page); };
    else if (key == QLatin1String("totalpages"))
        pReference.Value = [](const TReportContext& pContext) {
            return QVariant(pContext.TotalPages);
        };
    else if (key == QLatin1String("line"))
        pReference.Value = [](const TReportContext& pContext) { return QVariant(pContext.Line); };
    else if (key == QLatin1String("date"))
        pReference.Value = [](const TReportContext&) { return QVariant(QDate::currentDate()); };
    else if (key == QLatin1String("time"))
        pReference.Value = [](const TReportContext&) {
            return QVariant(QTime::currentTime().toString(QStringLiteral("hh:mm")));
        };
    else if (key == QLatin1String("now"))
        pReference.Value = [](const TReportContext&) {
            return QVariant(QDateTime::currentDateTime());
        };
    // For a fresh reference this is true only if one of the branches above set Value.
    return bool(pReference.Value);
}

const IReportDataSource* TReport::SourceOf(const TReportBand& pBand) const
{
    if (!pBand.DataSource.isEmpty())
        return fSources.value(pBand.DataSource.toLower());
    // A summary sums up the data band before it; title, header and footer the first one.
    const TReportBand* chosen = nullptr;
    // A summary takes the last data band with a source before it, and any other band takes the
    // first data band of the report. With title, data A, summary 1, data B, summary 2: summary 1
    // gets A, summary 2 gets B, and the title gets A. A summary with no data band before it keeps
    // scanning and ends with the last data band of the report.
    for (const TReportBand& band : fBands)
    {
        if (&band == &pBand && pBand.Kind == bkSummary && chosen)
            break;
        if (band.Kind == bkData && !band.DataSource.isEmpty() &&
            (pBand.Kind == bkSummary || !chosen))
            chosen = &band;
    }
    return chosen ? fSources.value(chosen->DataSource.toLower()) : nullptr;
}

// Compiles each object's text once per Prepare and binds its names against the band's source;
// compile and binding errors go to fErrors, prefixed with the object's name.
void TReport::BindObjects()
{
    for (TReportBand& band : fBands)
    {
        const IReportDataSource* bandSource = SourceOf(band);
        const TReportResolver resolver = [this, bandSource](const QString& pName,
                                                            TReportReference& pReference) {
            return Resolve(pName, bandSource, pReference);
        };
        for (TReportObject& object : band.Objects)
        {
            // Literal texts and non-text objects get an empty compiled text, so they are never
            // parsed as expressions.
            object.Compiled =
                object.Literal || object.Kind != okText ? TReportText() : TReportText(object.Text);
            // The checked attribute holds a bare name; wrapping it in brackets makes it a field
            // expression, so checked="paid" compiles as "[paid]".
            object.CompiledChecked =
                object.Kind != okCheckBox
                    ? TReportText()
                    : TReportText(QLatin1Char('[') + object.Checked + QLatin1Char(']'));
            // Hidden objects are still compiled but report no errors, so a bad name in a hidden
            // object does not fail Prepare.
            if (!object.Visible)
                continue;
            for (TReportText* text : {&object.Compiled, &object.CompiledChecked})
            {
                for (const QString& error : text->Errors())
                    fErrors << object.Name + QStringLiteral(": ") + error;
                // Without data every field is unknown; only the writing is checked then.
                if (fDesignMode)
                    continue;
                for (const QString& unknown : text->Bind(resolver, bandSource))
                    fErrors
                        << QStringLiteral("%1: Unbekannter Name \"%2\"").arg(object.Name, unknown);
            }
        }
    }
}

// pTop is in millimetres below the top margin; pRow -1 means no data row, and pLine is the 1-based
// line of a data row or 0.
void TReport::Place(const TReportBand& pBand, double pTop, int pPage, int pRow, int pLine)
{
    fPlacements.push_back(TPlacement{&pBand, pTop, pPage, pRow, pLine});
}

// Paginates the visible bands from top to bottom and records each placement. The last page index
// it reaches fixes the page count that Prepare uses for TotalPages.
void TReport::Layout()
{
    const double body = PaperSize().height() - fMargins.top() - fMargins.bottom();
    const TReportBand* title = nullptr;
    const TReportBand* header = nullptr;
    const TReportBand* footer = nullptr;
    // Only the first visible title, page header and page footer count; further bands of these
    // kinds are never placed.
    for (const TReportBand& band : fBands)
    {
        if (!band.Visible)
            continue;
        if (band.Kind == bkTitle && !title)
            title = &band;
        else if (band.Kind == bkPageHeader && !header)
            header = &band;
        else if (band.Kind == bkPageFooter && !footer)
            footer = &band;
    }
    // The footer's height is reserved at the bottom of every page. A4 portrait with 15 mm top and
    // bottom margins has a 267 mm body, and a 10 mm footer leaves 257 mm for the other bands.
    const double limit = body - (footer ? footer->Height : 0);
    int page = 0;
    double y = 0;
    double pageStart = 0; // where a page's first body band goes
    // The title appears once, at the top of the first page and above that page's header.
    if (title)
    {
        Place(*title, 0, 0, -1, 0);
        y = title->Height;
    }
    // Puts the header at the current y and marks where body bands may start, so a page holding
    // only a title and header still counts as empty in the overflow test.
    const auto startHeader = [&] {
        if (header)
        {
            Place(*header, y, page, -1, 0);
            y += header->Height;
        }
        pageStart = y;
    };
    const auto newPage = [&] {
        ++page;
        y = 0;
        startHeader();
    };
    startHeader();
    for (const TReportBand& band : fBands)
    {
        if (!band.Visible || (band.Kind != bkData && band.Kind != bkSummary))
            continue;
        if (band.Kind == bkSummary)
        {
            // The test y > pageStart keeps a band taller than the free space from forcing endless
            // new pages: on an empty page it is placed even if it overflows.
            if (y + band.Height > limit && y > pageStart)
                newPage();
            Place(band, y, page, -1, 0);
            y += band.Height;
            continue;
        }
        const IReportDataSource* source =
            band.DataSource.isEmpty() ? nullptr : fSources.value(band.DataSource.toLower());
        // A data band without a source prints once in design mode, to show its layout; otherwise
        // it prints zero rows and adds an error.
        int rows = source ? source->RowCount() : 0;
        if (!source && fDesignMode)
            rows = 1;
        else if (!source)
            fErrors << QStringLiteral("Band \"%1\": Die Datenquelle \"%2\" ist nicht vorhanden.")
                           .arg(band.Name, band.DataSource);
        for (int row = 0; row < rows; ++row)
        {
            // With NewPage, every row after the first starts a page while the first stays where it
            // falls. Overflow example: limit 257, y 250 and a 10 mm band give 260 > 257, so a new
            // page starts.
            if ((band.NewPage && row > 0) || (y + band.Height > limit && y > pageStart))
                newPage();
            // Row stays -1 without a source, while Line counts from 1 even in design mode.
            Place(band, y, page, source ? row : -1, row + 1);
            y += band.Height;
        }
    }
    // page is the last index used, so the count is one more; even an empty report has one page.
    fPages.resize(size_t(page) + 1);
    // Footers are placed after the page count is known, at the reserved limit of every page.
    if (footer)
        for (int p = 0; p <= page; ++p)
            Place(*footer, limit, p, -1, 0);
}

// Rebuilds everything derived from data, so it can run again after sources, variables or texts
// change. Pages are always prepared; the result is false if any load warning, compile, binding or
// layout error exists.
bool TReport::Prepare()
{
    fErrors = fLoadErrors;
    fPlacements.clear();
    fPages.clear();
    BindObjects();
    Layout();
    const int totalPages = int(fPages.size());
    for (const TPlacement& placement : fPlacements)
    {
        const TReportBand& band = *placement.Band;
        TReportContext context;
        context.BandSource = SourceOf(band);
        context.Row = placement.Row;
        context.Line = placement.Line;
        // Page is 1-based for printing, while placements and fPages count from 0.
        context.Page = placement.Page + 1;
        context.TotalPages = totalPages;
        TPreparedPage& page = fPages[size_t(placement.Page)];
        // Object rects are relative to their band; adding the margins and the band's top gives
        // page millimetres. With margins 20/15, band top 40 and object at (5, 2), the item lands
        // at (25, 57).
        const QPointF origin(fMargins.left(), fMargins.top() + placement.Top);
        for (const TReportObject& object : band.Objects)
        {
            if (!object.Visible)
                continue;
            TPreparedItem item;
            item.Object = &object;
            item.Rect = object.Rect.translated(origin);
            // Design mode shows the raw expression so the layout can be checked without data; a
            // literal always prints as it was set.
            if (object.Kind == okText)
                item.Text = object.Literal || fDesignMode
                                ? object.Text
                                : object.Compiled.Evaluate(context, object.Format);
            else if (object.Kind == okCheckBox)
                item.Checked =
                    !fDesignMode && ReportValueTruth(object.CompiledChecked.Value(context));
            // Stored texts break lines the Windows way; a lone "\r" would print as a box.
            if (item.Text.contains(u'\r'))
                item.Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(u'\r', u'\n');
            page.Items.push_back(std::move(item));
        }
    }
    return fErrors.isEmpty();
}

// Draws one prepared page; an out-of-range index draws nothing. Millimetres become device pixels
// through dpi / 25.4, so at 300 dpi 1 mm is about 11.81 pixels.
void TReport::RenderPage(QPainter& pPainter, int pPage) const
{
    if (pPage < 0 || pPage >= int(fPages.size()))
        return;
    const double scaleX = pPainter.device()->logicalDpiX() / 25.4;
    const double scaleY = pPainter.device()->logicalDpiY() / 25.4;
    const auto map = [scaleX, scaleY](const QRectF& pRect) {
        return QRectF(pRect.x() * scaleX, pRect.y() * scaleY, pRect.width() * scaleX,
                      pRect.height() * scaleY);
    };
    // save and restore keep the caller's painter state intact across all items.
    pPainter.save();
    pPainter.setRenderHint(QPainter::Antialiasing, true);
    pPainter.setRenderHint(QPainter::TextAntialiasing, true);
    // One QFont is reused for every item, and its family is only set when it changes.
    QFont font;
    for (const TPreparedItem& item : fPages[size_t(pPage)].Items)
    {
        const TReportObject& object = *item.Object;
        const QRectF rect = map(item.Rect);
        // Line width is in millimetres, and the pen is at least one device pixel wide, so a width
        // of 0 still draws a thin line for frames, lines and checkboxes.
        const QPen pen(object.LineColor, qMax(1.0, object.LineWidth * scaleX), Qt::SolidLine,
                       Qt::FlatCap);
        switch (object.Kind)
        {
        case okText: {
            if (object.Fill.isValid())
                pPainter.fillRect(rect, object.Fill);
            if (!item.Text.isEmpty())
            {
                if (font.family() != object.FontFamily)
                    font.setFamily(object.FontFamily);
                font.setPointSizeF(object.FontSize);
                font.setBold(object.Bold);
                font.setItalic(object.Italic);
                pPainter.setFont(font);
                pPainter.setPen(object.Color);
                // Padding is horizontal only; vertical alignment uses the full height of the rect.
                const double pad = cTextPadding * scaleX;
                pPainter.drawText(rect.adjusted(pad, 0, -pad, 0),
                                  int(object.Alignment) | (object.WordWrap ? Qt::TextWordWrap : 0),
                                  item.Text);
            }
            if (object.Frame)
            {
                pPainter.setPen(pen);
                if (object.Frame & fsLeft)
                    pPainter.drawLine(rect.topLeft(), rect.bottomLeft());
                if (object.Frame & fsTop)
                    pPainter.drawLine(rect.topLeft(), rect.topRight());
                if (object.Frame & fsRight)
                    pPainter.drawLine(rect.topRight(), rect.bottomRight());
                if (object.Frame & fsBottom)
                    pPainter.drawLine(rect.bottomLeft(), rect.bottomRight());
            }
            break;
        }
        case okLine:
            pPainter.setPen(pen);
            // The line runs from top-left to bottom-right of its rect: a height of 0 gives a
            // horizontal line and a width of 0 a vertical one.
            pPainter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case okShape:
            // A line width of 0 or less draws no outline, and without a valid fill the shape is
            // only outlined.
            pPainter.setPen(object.LineWidth > 0 ? pen : QPen(Qt::NoPen));
            pPainter.setBrush(object.Fill.isValid() ? QBrush(object.Fill) : Qt::NoBrush);
            if (object.Shape == rsEllipse)
                pPainter.drawEllipse(rect);
            else if (object.Shape == rsRoundRectangle)
                pPainter.drawRoundedRect(rect, 2 * scaleX, 2 * scaleY);
            else
                pPainter.drawRect(rect);
            // The brush is reset so the checkbox square drawn later with drawRect is not filled.
            pPainter.setBrush(Qt::NoBrush);
            break;
        case okPicture:
            if (!object.Picture.isNull())
            {
                // Fits the image into the rect keeping its aspect ratio, anchored at the top-left:
                // a 200x100 image in a 50x50 rect is drawn 50x25.
                const QSizeF fitted =
                    QSizeF(object.Picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                pPainter.drawImage(QRectF(rect.topLeft(), fitted), object.Picture);
            }
            break;
        case okCheckBox: {
            // The box is a square with the smaller side at the top-left corner; the check mark is
            // an X inset by 20% of that side.
            const double side = qMin(rect.width(), rect.height());
            const QRectF box(rect.topLeft(), QSizeF(side, side));
            pPainter.setPen(pen);
            pPainter.drawRect(box);
            if (item.Checked)
            {
                const double inset = side * 0.2;
                const QRectF mark = box.adjusted(inset, inset, -inset, -inset);
                pPainter.drawLine(mark.topLeft(), mark.bottomRight());
                pPainter.drawLine(mark.topRight(), mark.bottomLeft());
            }
            break;
        }
        }
    }
    pPainter.restore();
}

// Draws pCopies copies one after another. newPage comes before every page but the first, and a
// refused newPage stops with false. With pCopies of 0, or no pages, nothing is drawn and the
// result is true.
bool TReport::Render(QPagedPaintDevice& pDevice, QPainter& pPainter, int pCopies) const
{
    bool first = true;
    for (int copy = 0; copy < pCopies; ++copy)
    {
        for (int page = 0; page < int(fPages.size()); ++page)
        {
            if (!first && !pDevice.newPage())
                return false;
            first = false;
            RenderPage(pPainter, page);
        }
    }
    return true;
}

// Checks the printer name first. Then it either writes a PDF to the file the redirect names, or
// prints in full-page mode with no printer margins, so the report's own margins and millimetre
// positions land exactly.
bool TReport::Print(const QString& pPrinterName, QString& pError, int pCopies) const
{
    if (pPrinterName.isEmpty())
    {
        pError = QStringLiteral("Es ist kein Drucker ausgewählt.");
        return false;
    }
    if (!QPrinterInfo::availablePrinterNames().contains(pPrinterName))
    {
        pError = QStringLiteral("Der Drucker \"%1\" ist nicht installiert.").arg(pPrinterName);
        return false;
    }
    // The job title is the report title, or the template file's base name when the title is empty.
    const QString docName = fTitle.isEmpty() ? QFileInfo(fFileName).completeBaseName() : fTitle;
    const QString redirected = TPrintRedirect::FileFor(docName);
    if (!redirected.isEmpty())
        return ExportPdf(redirected, pError);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(pPrinterName);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        fPageSize, fLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(docName);
    QPainter painter;
    if (!painter.begin(&printer))
    {
        pError = QStringLiteral("Der Druckauftrag für \"%1\" konnte nicht gestartet werden.")
                     .arg(pPrinterName);
        return false;
    }
    const bool printed = Render(printer, painter, pCopies);
    // The painter is ended even after an abort so the job is closed.
    painter.end();
    if (!printed)
        pError = QStringLiteral("Der Drucker \"%1\" hat den Druckauftrag abgebrochen.")
                     .arg(pPrinterName);
    return printed;
}

// Writes the prepared pages as a 300 dpi PDF through QSaveFile. The inner scope ends the painter
// and destroys the writer before commit, so the file is complete when it replaces the target.
bool TReport::ExportPdf(const QString& pFileName, QString& pError) const
{
    QSaveFile file(pFileName);
    if (!file.open(QIODevice::WriteOnly))
    {
        pError = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(pFileName, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(
            fPageSize, fLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(fTitle);
        writer.setCreator(QStringLiteral("Remitra"));
        QPainter painter;
        if (!painter.begin(&writer))
        {
            // Discards the temporary file so the target keeps its previous content.
            file.cancelWriting();
            pError =
                QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(pFileName);
            return false;
        }
        // A PDF always holds a single copy.
        Render(writer, painter, 1);
        painter.end();
    }
    if (!file.commit())
    {
        pError = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(pFileName, file.errorString());
        return false;
    }
    return true;
}
