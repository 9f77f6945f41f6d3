// Closing every screen of the main window's area: the order of the requests,
// a screen that refuses, and bringing a screen to the front by name.
#include "client/core/ChildForms.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// A stand-alone screen that notes its name at every close request and can refuse to close.
class Screen : public QWidget
{
public:
    Screen(QStringList &asked, const QString &name, bool refuse) : m_asked(asked), m_refuse(refuse)
    {
        // The name serves twice: it is written to the list of requests, and BringFormToFrontByName
        // finds the screen by it.
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // A close event arrives accepted, so doing nothing lets the screen close and only ignore()
    // keeps it open.
    void closeEvent(QCloseEvent *event) override
    {
        m_asked << objectName();
        if (m_refuse)
            event->ignore();
    }

private:
    QStringList &m_asked;
    bool m_refuse;
};

struct MainWindow
{
    MainWindow()
    {
        area = new QMdiArea;
        window.setCentralWidget(area);
        window.show();
    }
    void open(const QString &name, bool refuse = false)
    {
        QMdiSubWindow *sub = area->addSubWindow(new Screen(asked, name, refuse));
        // With this attribute the area drops a sub window from its list once it closes, so
        // subWindowList() counts just the screens that stayed.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    QMainWindow window;
    QMdiArea *area = nullptr;
    QStringList asked;
};

} // namespace

// A refusal does not stop the round: when "Second" refuses, "Third" is still asked and closes, the
// answer is false and one screen is left.
TEST(CloseAllChildForms, AsksEveryScreenInOpeningOrderAndAnswersWhetherAllClosed)
{
    const struct
    {
        const char *refusing; // the screen that refuses, empty when none
        bool answer;
        int left;
    } cases[] = {{"", true, 0}, {"Second", false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusing);
        MainWindow main;
        for (const char *name : {"First", "Second", "Third"})
            main.open(QString::fromLatin1(name), QLatin1String(name) == QLatin1String(c.refusing));
        // Activating "First" raises it above the others. Requests following the stacking order
        // would then begin with "Second", so the check below really tests the opening order.
        main.area->setActiveSubWindow(main.area->subWindowList().first());

        EXPECT_EQ(CloseAllChildForms(main.area), c.answer);
        EXPECT_EQ(main.asked, (QStringList{"First", "Second", "Third"}));
        EXPECT_EQ(main.area->subWindowList().size(), c.left);
    }
    // Without an area there is nothing to close, which counts as success.
    EXPECT_TRUE(CloseAllChildForms(nullptr));
}

// Names match without regard to case, and an unknown name leaves the active screen as it was.
TEST(CloseAllChildForms, BringsANamedScreenToTheFrontAndIgnoresUnknownNames)
{
    MainWindow main;
    main.open(QStringLiteral("ListDoctors"));
    main.open(QStringLiteral("ListClinics"));
    ASSERT_EQ(main.area->activeSubWindow()->widget()->objectName(), QStringLiteral("ListClinics"));
    BringFormToFrontByName(QStringLiteral("listdoctors"));
    EXPECT_EQ(main.area->activeSubWindow()->widget()->objectName(), QStringLiteral("ListDoctors"));
    BringFormToFrontByName(QStringLiteral("NoSuchScreen"));
    EXPECT_EQ(main.area->activeSubWindow()->widget()->objectName(), QStringLiteral("ListDoctors"));
}
