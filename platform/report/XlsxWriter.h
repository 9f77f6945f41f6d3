// Writes a report sheet as an Office Open XML workbook (.xlsx) through
// libxlsxwriter: one worksheet, the report's number and date formats, bold
// rows, merged cells for texts across several columns, text colours, column
// widths, and the sheet read right to left when the report is.
#pragma once

#include "ReportSheet.h"

#include <QByteArray>
#include <optional>

namespace XlsxWriter {

// The whole file in `out`; false with `error` set when the library could not
// build it (a temporary file that cannot be written, a sheet past the
// format's last row).
bool workbook(const ReportSheet::Sheet &sheet, QByteArray &out, QString &error);

// What a cell holds in the file: a number under a format or, without a
// number, the text the report shows.
//
// Money goes in as the figure the report shows: under a number format
// rounded to the format's places (half away from zero, as the report rounds),
// as the floating number nearest that decimal (the one a person typing it
// gets), which reads back as that figure; an amount of more than fifteen
// digits, which no floating number holds to the fourth decimal, stays the
// report's text.
struct CellContent
{
    std::optional<double> number;
    QString numberFormat; // "#,##0.00", "dd/mm/yyyy"; empty: general
};
CellContent contentOf(const ReportSheet::Cell &cell);

// The workbook's spelling of a report format: "#,##0.00" stays, "hh:nn"
// becomes "hh:mm", "ampm" "AM/PM".
QString numberFormat(const QString &reportPattern);
QString dateFormat(const QString &reportPattern);

// A name a workbook accepts for a sheet: at most 31 characters, none of
// []:*?/\, no apostrophe at either end; "Report" when nothing is left.
QString sheetName(const QString &name);

} // namespace XlsxWriter
