// Fonts of report objects and the height their text needs, measured at a fixed
// resolution so that layout does not depend on the screen or the printer.
#pragma once

#include "ReportTemplate.h"

#include <QFont>

namespace TextMeasure {

QFont font(const ReportFont &f);
// Height in millimetres of `text` set in `widthMm`, wrapped at words when `wrap`.
double height(const ReportFont &f, double widthMm, const QString &text, bool wrap);

} // namespace TextMeasure
