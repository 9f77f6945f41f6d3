// Draws a prepared page with QPainter: the one renderer behind the preview,
// the printer and PDF files. Coordinates are millimetres scaled by
// `pixelsPerMm` of the target device; text runs right to left where its item
// says so, and Qt shapes Arabic letters.
#pragma once

#include "PreparedReport.h"

class QPainter;

namespace PagePainter {

void paint(QPainter &painter, const PreparedPage &page, double pixelsPerMm);

} // namespace PagePainter
