// The URL-then-letter-pair form, the transport form of free text in remote
// calls (SQL texts, criteria, statements, login and account texts): the text
// is converted to the Windows-1256 code page (a character the code page lacks
// becomes "?"), URL-encoded byte by byte (letters, digits and ! $ ' ( ) * - . @ _
// kept, a blank as "+", every other byte as "%" and two lower-case hex digits)
// and the result written as letter pairs.
#pragma once

#include "toolkit/core/TextResult.h"

#include <QByteArray>
#include <QString>

namespace Vel {

// The URL form of the text's code-page bytes.
QByteArray UrlEncodeAnsi(QStringView text);
// The text of a URL form: "+" is a blank, "%" and two hex digits a byte, the
// bytes read in the code page. A "%" not followed by two hex digits is refused.
TextResult UrlDecodeAnsi(QByteArrayView url);

// Text to its URL-then-letter-pair form; never fails.
QString EncodeUrlLetters(QStringView text);
// Back to the text; refuses what is not letter pairs or not a URL form.
TextResult DecodeUrlLetters(QStringView letters);

} // namespace Vel
