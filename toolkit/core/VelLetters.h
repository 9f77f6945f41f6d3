// The Letter-pair encoding, the system's transport and storage form of text
// (remote-method arguments, stored passwords, the database login in the
// server's settings file): each code unit 0..255 becomes two letters of
// "ABCDEFGHIJKLMNOP", the low four bits first, so "abc" reads "BGCGDG".
// Text with other characters is first put into the URL form (UrlLetters.h).
#pragma once

#include "toolkit/core/TextResult.h"

#include <QString>
#include <optional>

namespace Vel {

// The Letter-pair form of `text`. A code unit above 255 has no letter pair:
// the whole text is refused with an error naming the character and its place.
TextResult EncodeLetters(QStringView text);
// The character that two letters "A".."P" stand for; nullopt for anything else.
std::optional<QChar> DecodeLetterPair(QStringView pair);
// The plain text of a Letter-pair text. An odd length or a letter outside
// "A".."P" is refused with an error; nothing is decoded then.
TextResult DecodeLetters(QStringView letters);

} // namespace Vel
