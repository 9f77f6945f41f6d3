// Turns one band of a template into page items at a given height of the page:
// evaluates the texts, QR codes, check boxes, pictures and bar charts of its
// objects in the engine's current state and grows the band to its stretching
// texts.
#pragma once

#include "EngineState.h"
#include "ReportFormat.h"

#include <unordered_map>

class BandPrinter
{
public:
    explicit BandPrinter(EngineState &state) : m_state(state) {}

    // Height the band needs with its current data; false when an expression fails.
    bool measure(const ReportBand &band, double &height);
    // Adds the band's items to `page` with its top at `top`; `height` is what it took.
    bool print(const ReportBand &band, double top, size_t aggregateFrom, PreparedPage &page, double &height);

private:
    // Where the object stands on the page, mirrored when the template asks for it.
    QRectF placed(const ReportObject &o, double left, double top) const;
    bool visible(const ReportObject &o, bool &shown);
    // The object's text; `value` (if given) gets the value of a text that is one expression.
    bool objectText(const ReportObject &o, QString &text, std::optional<ReportValue> *value = nullptr);
    bool printText(const ReportObject &o, const QRectF &r, PreparedPage &page);
    bool printQr(const ReportObject &o, const QRectF &r, PreparedPage &page);
    bool printChart(const ReportObject &o, const QRectF &r, PreparedPage &page);
    void printPicture(const ReportObject &o, const QRectF &r, const QString &file, PreparedPage &page);

    // What the printer keeps of an object between the bands it prints: the
    // look of its items, its display format read once, and the last value
    // it formatted with that value's text (a column's cell often shows what
    // the cell above it showed).
    struct ObjectMemo
    {
        std::shared_ptr<const PageStyle> style;
        ReportFormat::Pattern format;
        std::optional<ReportValue> lastValue;
        QString lastText;
    };
    ObjectMemo &memo(const ReportObject &o);
    // objectText with what is kept of the object (its memo).
    bool objectText(const ReportObject &o, ObjectMemo &m, QString &text, std::optional<ReportValue> *value);
    // `value` in the object's display format.
    static QString formatted(ObjectMemo &memo, const ReportValue &value);

    // The look of the items an object prints, made once for the object.
    const std::shared_ptr<const PageStyle> &style(const ReportObject &o);
    const std::shared_ptr<const PageStyle> &lineStyle(const ReportObject &o);

    EngineState &m_state;
    QHash<QString, QImage> m_pictures;
    // Node-based: a memo stays where it is while others are added.
    std::unordered_map<const ReportObject *, ObjectMemo> m_objects;
    QHash<const ReportObject *, std::shared_ptr<const PageStyle>> m_lineStyles;
};
