// The progress dialog.
#include "client/diagnostics/ProgBar.h"

#include "toolkit/core/VelLanguage.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

// Turns a running position into a whole percentage and shows it in a small window: the constructor
// shows the window, then each Step moves the bar and caption on.
int ProgressPercent(int position, int maximum)
{
    if (maximum <= 0)
        return 100;
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(double(position) * 100.0 / double(maximum)));
}

TProg::TProg(int minimum, const QString &english, const QString &arabic, int maximum, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_text(Vel::LangText(arabic, english)), m_maximum(maximum)
{
    setObjectName(QStringLiteral("Prog"));
    setModal(false);
    setLayoutDirection(Vel::AppRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_bar = new QProgressBar(this);
    // A maximum below the minimum gives an empty range here; m_maximum keeps the value as passed.
    m_bar->setRange(minimum, std::max(minimum, maximum));
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    setWindowTitle(m_text);
    resize(360, 60);
    show();
}

void TProg::Step(int delta)
{
    m_position += delta;
    m_bar->setValue(m_position);
    // 1 of 8 is 12.5 and reads [12%]; 3 of 8 is 37.5 and reads [38%].
    setWindowTitle(m_text + QStringLiteral("[%1%]").arg(ProgressPercent(m_position, m_maximum)));
    repaint();
}
