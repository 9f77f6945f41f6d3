// A prepared report read as one sheet of a workbook: one column per column of
// the report's rows, one row per line of text in the order the report lays
// them out. The column captions of the page header come once, at the top;
// page footers (page numbers) are left out. A cell keeps the value behind its
// text when the text was one expression, so numbers stay numbers and dates
// dates, under the report's display format. Group headers and footers and
// the summary are bold rows. Headless: no widgets, no file.
#pragma once

#include "PreparedReport.h"

#include <vector>

namespace ReportSheet {

struct Cell
{
    int column = 0;
    int span = 1; // columns the cell covers, merged
    QString text; // as the report shows it
    std::optional<ReportValue> value;
    QString format; // the report's display format of the value
    bool bold = false;
    bool centred = false;
    QColor color = Qt::black;
};

struct Row
{
    ReportBand::Type band = ReportBand::Type::MasterData;
    std::vector<Cell> cells; // by column
};

struct Sheet
{
    QString name;
    bool rightToLeft = false;
    std::vector<double> columnWidths; // millimetres, in reading order
    std::vector<Row> rows;
};

Sheet build(const PreparedReport &report);

} // namespace ReportSheet
