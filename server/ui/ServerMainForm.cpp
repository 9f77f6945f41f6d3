// The server's main window and tray menu.
#include "ServerMainForm.h"

#include "common/ui/AppAbout.h"
#include "common/ProgramLog.h"
#include "toolkit/TvelForm.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/data/ui/TvelSystemTray.h"

#include <QAction>
#include <QMenu>

// Builds the tray menu with its Arabic and English captions, hangs it on the tray icon and turns
// each click into an action. One click handler serves the whole menu: it shows the about box or
// the fingerprint itself, and leaves the restore and options windows to callbacks the program
// assigns after construction. Shutting down goes out as a signal, so this class never ends the
// application itself. The captions held by Fx also serve as the base text of the tray's tip.
TServerMainForm::TServerMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerMainForm"));
    Fx = new TvelForm(this);
    Fx->BiStrings().Add(1, QStringLiteral("سيتم إنهاء العمل ببرنامج "), QStringLiteral("Attempt to shut down "));
    Menu = new QMenu(this);
    const auto item = [this](const char *name, const QString &a, const QString &e) {
        QAction *action = Menu->addAction(e);
        action->setObjectName(QString::fromLatin1(name));
        Fx->BiMenuItems().add(action->objectName(), a, e);
        return action;
    };
    mShutDown = item("mShutDown", QStringLiteral("إنهاء"), QStringLiteral("Shut down"));
    Menu->addSeparator();
    mBackupOptions = item("mBackupOptions", QStringLiteral("خيارات عامة "), QStringLiteral("General Options"));
    mRestoreDB = item("mRestoreDB", QStringLiteral("استعادة قاعدة البيانات "), QStringLiteral("Restore Database"));
    mCertificate =
        item("mCertificate", QStringLiteral("بصمة شهادة الأمان ..."), QStringLiteral("Certificate Fingerprint ..."));
    mAbout = item("mAbout", QStringLiteral("معلومات ..."), QStringLiteral("About ..."));
    Fx->BiMenuItems().ResolveMenuItems();
    Fx->UpdateAllMenus();
    connect(Menu, &QMenu::triggered, this, &TServerMainForm::Button_Click);

    SysTray = new TvelSystemTray(this);
    SysTray->SetPopupMenu(Menu);
    FxBeforeOpen();
}

// The captions are set first because the tips read them back. SysTray must already exist, so the
// constructor calls this last.
void TServerMainForm::FxBeforeOpen()
{
    Fx->setCaption_a(QStringLiteral("نظام حسابات المرضى والعيادات خادم "));
    Fx->setCaption_e(QStringLiteral("نظام حسابات المرضى والعيادات Server "));
    SysTray->SetHint_a(Fx->Caption_a());
    SysTray->SetHint_e(Fx->Caption_e());
    ClearTempFolder();
}

// Builds the tip from the caption each time, so a new status replaces the earlier one instead of
// piling up below it.
void TServerMainForm::ShowStatus(const QString &status)
{
    const QString line = status.isEmpty() ? QString() : QLatin1Char('\n') + status;
    SysTray->SetHint_a(Fx->Caption_a() + line);
    SysTray->SetHint_e(Fx->Caption_e() + line);
}

bool TServerMainForm::FormCloseQuery()
{
    const QString name =
        Fx->isRightToLeft() ? QStringLiteral("نظام حسابات المرضى والعيادات") : QStringLiteral("Halvoran System");
    return Sure(Fx->GetBiString(1) + QLatin1Char(' ') + name, false);
}

void TServerMainForm::Button_Click(QAction *item)
{
    // The signal is emitted only after a Yes; RunServerProgram connects it to QApplication::quit.
    if (item == mShutDown) {
        if (FormCloseQuery())
            emit shutDown();
    } else if (item == mAbout) {
        TAppAbout::ShowAppAbout(readVersion ? readVersion() : QString());
    } else if (item == mCertificate) {
        ShowMsg((Fx->isRightToLeft()
                     ? QStringLiteral("بصمة شهادة الأمان التى يقدمها الخادم (SHA-256):\n")
                     : QStringLiteral("The fingerprint (SHA-256) of the certificate the server shows:\n"))
                + (readFingerprint ? readFingerprint() : QString()));
    } else if (item == mRestoreDB) {
        // An unset std::function throws when called, so an item without its callback does nothing.
        if (openRestore)
            openRestore();
    } else if (item == mBackupOptions) {
        if (openBackupOptions)
            openBackupOptions();
    }
}
