// Writes a prepared report as a rich-text document (.rtf) a word processor
// opens: each page's lines of text as paragraphs with their fonts, sizes,
// bold and italic, colours and alignment; a line of several texts (a table
// row) as a table row whose cells stand where the texts stood, with their
// frames and fills; pictures (the logo, QR codes) embedded as PNG; a page
// break between pages. Right-to-left texts are right-to-left paragraphs and
// rows; every character outside ASCII is written as its Unicode number, so
// Arabic reaches the word processor in logical order and is shaped there.
#pragma once

#include "PreparedReport.h"

#include <QByteArray>

namespace RtfWriter {

QByteArray document(const PreparedReport &report);

// A text as RTF: control characters escaped, line breaks as \line, other
// characters beyond ASCII as \uN? (UTF-16 units, signed).
QByteArray escaped(const QString &text);

} // namespace RtfWriter
