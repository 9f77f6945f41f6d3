// A report template in memory: the page, the bands and the objects on them,
// in millimetres. Band layouts are read as written; table descriptions are
// expanded into the same bands (TableLayout), so the engine sees one form.
#pragma once

#include "ReportExpression.h"
#include "TextTemplate.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
};

struct ReportObject
{
    enum class Type { Text, Line, Frame, Picture, CheckBox, QrCode, BarChart };
    enum class HAlign { Left, Right, Center };
    enum class VAlign { Top, Center, Bottom };

    Type type = Type::Text;
    QString name;
    int tag = 0;
    QRectF rect; // millimetres, relative to the band's top left

    // Text, picture file, QR text: literal text with [expressions].
    TextTemplate text;
    QString format;
    ReportFont font;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool rightToLeft = false;
    bool wordWrap = false;
    bool stretch = false; // the band grows to the wrapped text

    // Borders of text and frame objects: left, top, right, bottom.
    bool border[4] = {false, false, false, false};
    double lineWidth = 0.2; // millimetres
    QColor lineColor = Qt::black;
    QColor fill; // invalid: no fill

    bool keepAspect = true; // picture
    std::shared_ptr<const ReportExpression> checked; // check box
    std::shared_ptr<const ReportExpression> visible; // any object; printed when true
    int qrMargin = 4, qrPixelSize = 3, qrLevel = 0; // QR code
    QString dataset, dataField; // QR code bound to a field
    std::shared_ptr<const ReportExpression> category; // bar chart over `dataset`
    std::shared_ptr<const ReportExpression> value;
    QColor barColor = QColor(0x4a, 0x7e, 0xbb);
};

struct ReportBand
{
    enum class Type { ReportTitle, PageHeader, GroupHeader, MasterData, DetailData, GroupFooter, Summary, PageFooter };
    Type type = Type::MasterData;
    double height = 0; // millimetres
    QString dataset; // data bands
    // Detail bands: a detail row belongs to the master row whose `masterField`
    // equals its `detailField`; without them every detail row is printed.
    QString masterField, detailField;
    // Data bands: a row for which the filter is false is not printed, starts
    // no group and is not counted by SUM and COUNT.
    std::shared_ptr<const ReportExpression> filter;
    std::vector<ReportObject> objects;
};

struct ReportGroup
{
    std::shared_ptr<const ReportExpression> condition; // a new group starts when its value changes
    ReportBand header;
    std::optional<ReportBand> footer;
};

struct ReportPageSetup
{
    QSizeF paper{210, 297}; // millimetres, as in portrait
    bool landscape = false;
    double margins[4] = {10, 10, 10, 10}; // left, top, right, bottom
    QSizeF size() const { return landscape ? paper.transposed() : paper; }
};

struct ReportTemplate
{
    QString name;
    ReportPageSetup page;
    bool twoPass = false;
    bool rightToLeft = false;
    // Band objects are laid out for a left-to-right reading; read right to
    // left, each stands mirrored across the printable width.
    bool mirror = false;
    std::optional<ReportBand> title, pageHeader, masterData, detailData, summary, pageFooter;
    std::vector<ReportGroup> groups; // outermost first
    // Variables the template declares, with their expressions; the program may replace them.
    std::vector<std::pair<QString, QString>> variables;
};
