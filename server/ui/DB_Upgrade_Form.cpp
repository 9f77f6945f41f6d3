/*
 * Shows a small window on top while the upgrade runs, and a message when it is done. install()
 * registers a factory, and the chain then drives each window through the UpgradeWindow interface:
 * showWindow() first, showCompleted() at the end.
 */
#include "DB_Upgrade_Form.h"

#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/VelDialogs.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

TDBUpgrade::TDBUpgrade()
{
    setObjectName(QStringLiteral("DBUpgrade"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(434, 70);
    auto *layout = new QVBoxLayout(this);
    FormCap = new TvelPanel(this);
    FormCap->setCaption_a(QStringLiteral("نظام حسابات المرضى والعيادات ........."));
    FormCap->setCaption_e(QStringLiteral("Halvoran System ........."));
    Prog = new QProgressBar(this);
    // Equal limits put a Qt progress bar in its busy state, with no percentage.
    Prog->setRange(0, 0);
    Prog->setValue(0);
    layout->addWidget(FormCap);
    layout->addWidget(Prog);
    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoAutoCenter);
    m_manager->setCaption_a(QStringLiteral("تحديث  البرنامج"));
    m_manager->setCaption_e(QStringLiteral("Program upgrade"));
    m_manager->BiStrings().Add(1, QStringLiteral("تم تحديث البرنامج الى الاصدار :"),
                               QStringLiteral("Program upgrade completed to Version:"));
    m_manager->BiStrings().Add(2, QStringLiteral("فشل فى التحديث."), QStringLiteral("Upgrade Fail."));
}

void TDBUpgrade::install()
{
    TDBUpgradeChain::setWindowFactory(
        []() -> std::unique_ptr<UpgradeWindow> { return std::make_unique<TDBUpgrade>(); });
}

void TDBUpgrade::showWindow()
{
    // show() only queues the painting, so events are handled once here to draw the window before
    // the caller goes on with its work.
    show();
    QCoreApplication::processEvents();
}

void TDBUpgrade::showCompleted(const QString &text)
{
    ShowMsg(text);
    // close() only hides the window; the holder of the unique_ptr from the factory deletes it.
    close();
}
