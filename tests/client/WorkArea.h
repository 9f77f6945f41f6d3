// A screen as the main window shows it on a monitor of a given size: the
// screen inside a work area (the main window's MDI area) of 1100 x 800 or
// 1440 x 900, driven there with keys and clicks and pictured with Qt's own
// grab into the build folder's screenshot folder.
#pragma once

#include "client/core/ScreenHost.h"
#include "support/TestSupport.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

class WorkArea
{
public:
    explicit WorkArea(QSize size) : m_size(size)
    {
        m_area.setLayoutDirection(Vel::AppRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        m_area.resize(size);
        SetScreenArea(&m_area);
        m_area.show();
        m_area.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_area));
    }
    ~WorkArea()
    {
        m_area.closeAllSubWindows();
        SetScreenArea(nullptr);
    }
    WorkArea(const WorkArea &) = delete;
    WorkArea &operator=(const WorkArea &) = delete;

    // The screen shown in the area as the open procedures show it; the area
    // owns it from then on.
    void show(QWidget *screen)
    {
        ShowNewScreen(screen);
        QApplication::processEvents();
    }

    // Saves the area's picture as "<name>-<width>x<height>-<en|ar>.png" and
    // answers it.
    QImage shoot(const QString &name)
    {
        QImage image = m_area.grab().toImage();
        const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                                 .arg(testsupport::screenshotFolder(), name)
                                 .arg(m_size.width())
                                 .arg(m_size.height())
                                 .arg(Vel::AppRightToLeft() ? QStringLiteral("ar") : QStringLiteral("en"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }

    static constexpr QSize Small{1100, 800};
    static constexpr QSize Large{1440, 900};

private:
    QSize m_size;
    QMdiArea m_area;
};
