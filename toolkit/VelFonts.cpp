// Substitutions from Windows face names to the Noto and DejaVu faces.
#include "VelFonts.h"

#include <QStringList>

namespace VelFonts {

// Registers substitute faces for Windows font names, and builds fonts that carry those names
// unchanged. winFont doesn't register anything itself; Qt looks up the substitutes when it matches
// the font, so installSubstitutions has to run before text is measured or drawn.
void installSubstitutions()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The order matters, since Qt tries substitutes from first to last: the Latin face leads, the
    // Arabic one supplies letters it lacks, and DejaVu is the last resort.
    const QStringList sans = {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                              QStringLiteral("DejaVu Sans")};
    const QStringList serif = {QStringLiteral("Noto Serif"), QStringLiteral("Noto Naskh Arabic"),
                               QStringLiteral("DejaVu Serif")};
    const QStringList mono = {QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono")};
    // The names of Arabic faces put Naskh first, so their text keeps a traditional book style.
    const QStringList arabic = {QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic"),
                                QStringLiteral("DejaVu Sans")};
    for (const char *name : {"Tahoma", "Arial", "Microsoft Sans Serif", "MS Sans Serif", "Segoe UI", "Verdana",
                             "MS Shell Dlg", "MS Shell Dlg 2"})
        QFont::insertSubstitutions(QString::fromLatin1(name), sans);
    for (const char *name : {"Times New Roman", "MS Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(name), serif);
    for (const char *name : {"Courier New", "Courier", "Lucida Console"})
        QFont::insertSubstitutions(QString::fromLatin1(name), mono);
    for (const char *name :
         {"Simplified Arabic", "Traditional Arabic", "Arabic Transparent", "Andalus", "Arabic Typesetting"})
        QFont::insertSubstitutions(QString::fromLatin1(name), arabic);
}

QFont winFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font(family);
    // Qt ignores a pixel size of zero or less with a warning, so the height must be passed as a
    // positive number.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace VelFonts
