// The Windows-1256 (Arabic) code page: text that travels "converted to the ANSI
// code page" is encoded with it, one byte per character.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace CodePage1256 {

// Bytes of `text`; nullopt when a character has no place in the code page.
std::optional<QByteArray> encode(QStringView text);
// Bytes of `text`, with '?' for a character that has no place in the code page.
QByteArray encodeLossy(QStringView text);
// Every byte maps to a character (the code page has no holes).
QString decode(QByteArrayView bytes);

} // namespace CodePage1256
