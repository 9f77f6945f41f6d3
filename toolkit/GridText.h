// The text writer of the data grids: a cell text is cut into lines at line
// feeds, ";" and "|", and each line is written at fixed offsets from the
// cell's top left, right-justified lines ending 3 pixels before its right
// edge. Alignment here is what the eye sees, in either reading direction.
#pragma once

#include "platform/dataset/Field.h"

#include <QRect>
#include <QStringList>

class GridTextCache;
class QPainter;

// A separator at the start of the remaining text is dropped before each line
// is taken: a leading separator gives no line, two in a row an empty line and
// a trailing one an empty last line.
QStringList GridTextLines(const QString &text);

// Writes the lines of `text` into `cell`, line k at the top + dy + k line
// heights, clipped to the cell, with the painter's font and pen. Each line is
// laid out once, kept in `cache` for the next paints when one is given.
void GridWriteText(QPainter &painter, const QRect &cell, int dx, int dy, const QString &text, TextAlignment alignment,
                   GridTextCache *cache = nullptr);
