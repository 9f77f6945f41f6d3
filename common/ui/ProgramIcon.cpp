// The programs' own icons, drawn from their SVG pictures.
#include "ProgramIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QList<int> ProgramIconSizes()
{
    return {16, 20, 24, 32, 40, 48, 64, 128, 256};
}

QIcon ProgramIcon(HalvoranProgram program)
{
    // Registers the resources by hand, as Qt requires when they are linked in from a static
    // library; without it the picture's path could not be found there.
    Q_INIT_RESOURCE(program_icons);
    QSvgRenderer picture(program == HalvoranProgram::Client ? QStringLiteral(":/icons/halvoran-client.svg")
                                                            : QStringLiteral(":/icons/halvoran-server.svg"));
    QIcon icon;
    if (!picture.isValid())
        return icon;
    for (const int size : ProgramIconSizes()) {
        QPixmap pixmap(size, size);
        // A new pixmap's pixels are undefined, so it is cleared first; otherwise leftovers would
        // show wherever the picture draws nothing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.render(&painter, QRectF(0, 0, size, size));
        // Painting ends here so the icon takes a finished pixmap that no painter still holds.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void SetProgramIcon(HalvoranProgram program)
{
    QApplication::setWindowIcon(ProgramIcon(program));
}
