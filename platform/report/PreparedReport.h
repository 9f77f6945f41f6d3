// A prepared report: pages of positioned drawing items in millimetres, the
// result of the engine and the input of every renderer (preview, printer,
// PDF, spreadsheet). Tests read the page texts from here.
#pragma once

#include "ReportTemplate.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// How a text, box or line looks. The items one object of a template prints
// share one: a long report prints each object thousands of times.
struct PageStyle
{
    ReportFont font;
    QColor color = Qt::black;
    ReportObject::HAlign align = ReportObject::HAlign::Left;
    ReportObject::VAlign valign = ReportObject::VAlign::Center;
    bool rightToLeft = false;
    bool wordWrap = false;
    bool border[4] = {false, false, false, false};
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    QColor fill;

    // The look of an item that sets none: black, no border, no fill.
    static const std::shared_ptr<const PageStyle> &plain()
    {
        static const std::shared_ptr<const PageStyle> style = std::make_shared<const PageStyle>();
        return style;
    }
};

struct PageItem
{
    enum class Kind { Text, Line, Rect, Image, CheckBox };
    Kind kind = Kind::Text;
    QString name;
    QRectF rect; // a line runs from the top left to the bottom right corner

    QString text;
    // When the whole text is one expression: its value and display format,
    // so that a workbook keeps numbers as numbers and dates as dates.
    std::optional<ReportValue> value;
    QString format;
    // The kind of band that printed the item.
    ReportBand::Type band = ReportBand::Type::MasterData;
    // Not 0: the item is a part of a bar chart (axis, bar, label, value); the
    // parts of one printed chart share the number, unique on the page.
    int chart = 0;
    std::shared_ptr<const PageStyle> style = PageStyle::plain(); // never null

    QImage image;
    bool keepAspect = true;
    bool smooth = true; // false keeps the hard edges of QR modules
    bool checked = false;
};

struct PreparedPage
{
    QSizeF size; // millimetres
    std::vector<PageItem> items;

    QStringList texts() const
    {
        QStringList out;
        for (const PageItem &i : items) {
            if (i.kind == PageItem::Kind::Text && !i.text.isEmpty())
                out << i.text;
        }
        return out;
    }
};

struct PreparedReport
{
    QString name;
    bool rightToLeft = false; // the template reads right to left
    std::vector<PreparedPage> pages;
};
