#pragma once

#include "platform/report/TReportExpression.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

enum TReportObjectKind : quint8
{
    okText,
    okLine,
    okShape,
    okPicture,
    okCheckBox
};

enum TReportShape : quint8
{
    rsRectangle,
    rsRoundRectangle,
    rsEllipse
};

// Which sides of an object carry a frame line.
enum TReportFrameSide : quint8
{
    fsLeft = 1,
    fsTop = 2,
    fsRight = 4,
    fsBottom = 8,
    fsAll = 15
};

// One object of a band. Positions and sizes are millimetres from the band's top left corner;
// font sizes are points.
struct TReportObject
{
    TReportObjectKind Kind = okText;
    QString Name;
    QRectF Rect;
    bool Visible = true;

    // text: the text with its expressions, or a literal text set by the program
    QString Text;
    bool Literal = false;
    QString Format;
    QString FontFamily = QStringLiteral("DejaVu Sans");
    double FontSize = 9;
    bool Bold = false;
    bool Italic = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    QColor Color = Qt::black;
    QColor Fill; // invalid: no fill

    // frame (text and shapes), lines
    int Frame = 0; // TReportFrameSide bits
    double LineWidth = 0.2;
    QColor LineColor = Qt::black;

    TReportShape Shape = rsRectangle;
    QImage Picture;
    QString PictureSource; // the file named in the template, relative to it
    QString Checked;       // check box: an expression

    // Bound at preparation.
    TReportText Compiled;
    TReportText CompiledChecked;
};
