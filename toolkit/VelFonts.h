// Fonts named as the old Windows screens name them ("Tahoma", "Arial",
// "Microsoft Sans Serif", ...) stand for Noto and DejaVu faces here. The
// substitutions are installed once at start; WinFont builds a font from a
// Windows name with its height in pixels (the negative Windows height).
#pragma once

#include <QFont>
#include <QString>

namespace VelFonts {

// Registers the Windows font names as substitutes of Noto and DejaVu faces.
// Safe to call more than once.
void installSubstitutions();

// A font of the Windows face name with a character height in pixels.
QFont winFont(const QString &family, int pixelHeight, bool bold = false);

} // namespace VelFonts
