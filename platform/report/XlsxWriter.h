// Writes a report sheet as an Office Open XML workbook (.xlsx): one
// worksheet, shared strings, styles with the report's number and date
// formats, bold rows, merged cells for texts across several columns, and the
// sheet read right to left when the report is. Money goes in as its exact
// decimal text, never through a floating number.
#pragma once

#include "ReportSheet.h"

#include <QByteArray>

namespace XlsxWriter {

QByteArray workbook(const ReportSheet::Sheet &sheet);

// What a cell holds in the file: a number (its text in the file and its
// format) or, when `number` is empty, the text.
struct CellContent
{
    QString number;       // "12.345", "45356", "0.458333333333333"
    QString numberFormat; // "#,##0.00", "dd/mm/yyyy"; empty: general
};
CellContent contentOf(const ReportSheet::Cell &cell);

// The workbook's spelling of a report format: "#,##0.00" stays, "hh:nn"
// becomes "hh:mm", "ampm" "AM/PM".
QString numberFormat(const QString &reportPattern);
QString dateFormat(const QString &reportPattern);

// "A", "Z", "AA" for columns 0, 25, 26.
QString columnName(int column);

} // namespace XlsxWriter
