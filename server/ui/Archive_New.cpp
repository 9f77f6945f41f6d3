/*
 * Collects the server login and the database choice in one dialog and passes them to the database
 * code, which does the real work. OkClick() takes one of two paths; both read the widgets through
 * fields() and finish with accept() only on success, so after a failure the dialog stays open with
 * the entries kept. The two lists are filled late: the servers when the window becomes active, the
 * databases when the existing-database box is ticked. Numbered messages come from the table that
 * the constructor loads into m_manager, so a number the database code returns must be in that
 * table.
 */
#include "Archive_New.h"

#include "server/database/ArchiveSelect.h"
#include "server/database/SQLServerModule.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct DiscoveryTarget
{
    QString address = QStringLiteral("255.255.255.255");
    quint16 port = TSQLServerConnectionsManager::ResolutionPort;
    int waitMs = TSQLServerConnectionsManager::DefaultWaitMs;
};

// One target shared by every dialog of the process. The function-local static is built on first
// use, so it holds its defaults even if setDiscoveryTarget() is never called.
DiscoveryTarget &discoveryTarget()
{
    static DiscoveryTarget target;
    return target;
}

TvelLabel *label(const char *arabic, const char *english, QWidget *parent)
{
    auto *l = new TvelLabel(parent);
    l->setCaption_a(QString::fromUtf8(arabic));
    l->setCaption_e(QString::fromUtf8(english));
    return l;
}

QLineEdit *passwordEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// The pages are built before the manager, which is safe for the order of calls because the message
// table is read only from later clicks.
TArchiveNew::TArchiveNew(const QString &serverHome, TvelAdoConnection &connection, QWidget *parent)
    : QDialog(parent), m_home(serverHome), m_conn(connection)
{
    setObjectName(QStringLiteral("ArchiveNew"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(456, 510);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeServerPanel());
    Pages = new TvelPageControl(this);
    makeNewPage()->setPageControl(Pages);
    makeExistingPage()->setPageControl(Pages);
    layout->addWidget(Pages, 1);
    OkButton = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    CancelButton = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));
    layout->addLayout(TrailingButtons({OkButton, CancelButton}));
    connect(OkButton, &QPushButton::clicked, this, &TArchiveNew::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    // The numbers are those the checks return, plus 8 and 9 for the two successes. The gaps are
    // deliberate steps in the numbering of NewDatabaseMessage(), so a new number has to be added
    // here before showMessage() can find it.
    for (int n : {1, 3, 4, 5, 6, 8, 9, 10})
        m_manager->BiStrings().Add(n, NewDatabaseMessage(n, true), NewDatabaseMessage(n, false));
}

QWidget *TArchiveNew::makeServerPanel()
{
    auto *box = new QGroupBox(QStringLiteral("SQL Server"), this);
    auto *form = new QFormLayout(box);
    HostName = new QComboBox(box);
    HostName->setEditable(true);
    LoginName = new QLineEdit(box);
    LoginPassword = passwordEdit(box);
    WaitLabel = label("من فضلك الانتظار حتى يتم تحميل قائمة الخوادم", "Please Wait until load server lists", box);
    WaitLabel->hide();
    form->addRow(label("الخادم", "Server", box), HostName);
    form->addRow(label("اسم الدخول", "Login name", box), LoginName);
    form->addRow(label("كلمة المرور", "Password", box), LoginPassword);
    form->addRow(WaitLabel);
    return box;
}

// Builds the page whose fields feed CreateNewDatabase(). The path box is read-only, so its text
// comes only from chooseDatabasePath().
TvelTabSheet *TArchiveNew::makeNewPage()
{
    auto *page = new TvelTabSheet(this);
    page->setCaption_a(QStringLiteral("قاعدة بيانات جديد"));
    page->setCaption_e(QStringLiteral("New Database"));
    auto *form = new QFormLayout(page);
    form->addRow(label("إنشاء قاعدة بيانات جديدة", "Create new Database", page));
    ArchiveName = new QLineEdit(QStringLiteral("HalvoranDB"), page);
    AdminGroup = new QLineEdit(QStringLiteral("Administrators الإدارة"), page);
    UseDbPath = new TvelCheckBox(page);
    UseDbPath->setCaption_a(QStringLiteral("مسار قاعدة البيانات"));
    UseDbPath->setCaption_e(QStringLiteral("Database path"));
    xdbPath = new QLineEdit(page);
    xdbPath->setReadOnly(true);
    xdbPath->setEnabled(false);
    xdbPathButton = new QToolButton(page);
    xdbPathButton->setText(QStringLiteral("..."));
    xdbPathButton->setEnabled(false);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(xdbPath, 1);
    pathRow->addWidget(xdbPathButton);
    UserName = new QLineEdit(QStringLiteral("Admin"), page);
    Password1 = passwordEdit(page);
    Password2 = passwordEdit(page);
    form->addRow(label("اسم قاعدة البيانات", "Database name", page), ArchiveName);
    form->addRow(label("مجموعة الإدارة", "Administrators group", page), AdminGroup);
    form->addRow(UseDbPath, pathRow);
    form->addRow(label("دخول المستخدم", "User login", page));
    form->addRow(label("اسم المستخدم", "User name", page), UserName);
    form->addRow(label("كلمة المرور", "Password", page), Password1);
    form->addRow(label("تأكيد كلمة المرور", "Confirm password", page), Password2);
    // Unticking greys the path out but keeps its text. fields() therefore passes the tick and the
    // path separately, and the tick tells whether the path counts.
    connect(UseDbPath, &QCheckBox::toggled, this, [this](bool on) {
        xdbPath->setEnabled(on);
        xdbPathButton->setEnabled(on);
    });
    connect(xdbPathButton, &QToolButton::clicked, this, &TArchiveNew::chooseDatabasePath);
    return page;
}

TvelTabSheet *TArchiveNew::makeExistingPage()
{
    auto *page = new TvelTabSheet(this);
    page->setCaption_a(QStringLiteral("قاعدة بيانات  موجود"));
    page->setCaption_e(QStringLiteral("Existing Database"));
    auto *layout = new QVBoxLayout(page);
    ChooseExisting = new TvelCheckBox(page);
    ChooseExisting->setCaption_a(QStringLiteral("اختر قاعدة بيانات"));
    ChooseExisting->setCaption_e(QStringLiteral("Choose Existed Database"));
    ExistingGroup = new QGroupBox(page);
    auto *groupLayout = new QVBoxLayout(ExistingGroup);
    ExistingSQLDbName = new QComboBox(ExistingGroup);
    ExistingSQLDbName->setEditable(true);
    groupLayout->addWidget(ExistingSQLDbName);
    ExistingGroup->setEnabled(false);
    layout->addWidget(ChooseExisting);
    layout->addWidget(ExistingGroup);
    layout->addStretch();
    // The list is read on the first tick only. If reading failed or found nothing the count is
    // still 0, so ticking again makes another try.
    connect(ChooseExisting, &QCheckBox::toggled, this, [this](bool on) {
        ExistingGroup->setEnabled(on);
        if (on && ExistingSQLDbName->count() == 0)
            FillDatabaseList();
    });
    return page;
}

// Replaces all three values at once for the whole process. A search already under way keeps the
// address and port it was given, so call this before the dialog is shown.
void TArchiveNew::setDiscoveryTarget(const QString &address, quint16 port, int waitMs)
{
    discoveryTarget() = {address, port, waitMs};
}

// Starting the search on activation rather than in the constructor lets the window appear before
// the wait begins.
void TArchiveNew::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation also changes when the window loses focus, hence the isActiveWindow() test. Typed
    // text is not an item, so count() stays 0 until a search has added a host.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && HostName->count() == 0)
        FillServerList();
}

// Waits for the discovery while still handling events, so the window keeps painting and the
// answers can arrive. Other events are handled as well, so code reached from here can run before
// the method returns.
void TArchiveNew::FillServerList()
{
    WaitLabel->show();
    auto *discovery = new TSQLServerConnectionsManager(this);
    discovery->setTarget(discoveryTarget().address, discoveryTarget().port);
    discovery->setWaitTime(discoveryTarget().waitMs);
    discovery->FillLocalConnections();
    HostName->clear();
    if (discovery->AskForRemoteConnections()) {
        QElapsedTimer waited;
        waited.start();
        // The second limit ends the wait if the end of loading is never reported. It allows one
        // second beyond the discovery's own time: with waitMs at 200 the loop gives up after about
        // 1200 ms.
        while (!discovery->IsRemoteLoaded() && waited.elapsed() < discoveryTarget().waitMs + 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
    // Only the local connections go into the list; the remote search adds nothing to it directly.
    HostName->addItems(discovery->LocalConnections());
    WaitLabel->hide();
}

void TArchiveNew::chooseDatabasePath()
{
    const QString start = QDir(m_home).filePath(QStringLiteral("Data"));
    QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select database path"), start);
    if (folder.isEmpty())
        return;
    // The stored path ends in exactly one added slash where it had none: "/srv/db" becomes
    // "/srv/db/", while "/" stays as it is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    xdbPath->setText(folder);
}

// Replaces the list with the names found through m_conn and the Data folder. On failure the old
// names are gone too, so the list never shows results of an earlier read.
void TArchiveNew::FillDatabaseList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList names;
    QString error;
    const bool ok =
        ArchiveSelect::FillDatabaseList(m_conn, QDir(m_home).filePath(QStringLiteral("Data")), &names, &error);
    // Restored before any error box opens, and on both outcomes, because override cursors stack
    // and each one set needs its own restore.
    QApplication::restoreOverrideCursor();
    ExistingSQLDbName->clear();
    if (!ok) {
        ShowError(error);
        return;
    }
    ExistingSQLDbName->addItems(names);
}

// Takes a snapshot of the widgets without checking it. Only the host is trimmed; names and
// passwords go on exactly as typed, spaces included.
NewDatabaseFields TArchiveNew::fields() const
{
    NewDatabaseFields f;
    // A blank host keeps the default that NewDatabaseFields starts with: " db1 " gives "db1", and
    // "   " gives the default.
    f.host = HostName->currentText().trimmed().isEmpty() ? f.host : HostName->currentText().trimmed();
    f.loginName = LoginName->text();
    f.loginPassword = LoginPassword->text();
    f.databaseName = ArchiveName->text();
    f.adminGroup = AdminGroup->text();
    f.userName = UserName->text();
    f.password = Password1->text();
    f.confirmation = Password2->text();
    f.useDatabasePath = UseDbPath->isChecked();
    f.databasePath = xdbPath->text();
    return f;
}

void TArchiveNew::showMessage(int number, QWidget *focus)
{
    ShowError(m_manager->GetBiString(number), focus);
}

// The tick box decides, not the page in front: with it ticked, an existing database is selected
// even while the other page is showing.
void TArchiveNew::OkClick()
{
    if (ChooseExisting->isChecked())
        selectExistingDatabase();
    else
        createNewDatabase();
}

// Uses the same fields as a creation, except that the database name is taken from the existing
// list, which also accepts a typed name.
void TArchiveNew::selectExistingDatabase()
{
    NewDatabaseFields f = fields();
    f.databaseName = ExistingSQLDbName->currentText();
    QString error;
    const int result = ArchiveSelect::SelectExistingDatabase(m_conn, f, m_home, &error);
    // Three kinds of result: -1 means the text is in error, 0 is success, and any other value is a
    // message number for showMessage().
    if (result == -1) {
        ShowError(error);
        return;
    }
    if (result != 0) {
        showMessage(result, ExistingSQLDbName);
        return;
    }
    ShowMsg(m_manager->GetBiString(9));
    accept();
}

void TArchiveNew::createNewDatabase()
{
    const NewDatabaseFields f = fields();
    // Indexed by the number of the failed check, so the order must follow those numbers: 3 puts
    // the focus on AdminGroup, 6 on Password2. A check numbered above 6 needs a new entry here.
    QWidget *const focusOf[] = {nullptr, ArchiveName, nullptr, AdminGroup, UserName, Password1, Password2};
    if (const int n = CheckNewDatabaseFields(f)) {
        showMessage(n, focusOf[n]);
        return;
    }
    // The fields are checked before this point, so the wait cursor covers only the creation
    // itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = CreateNewDatabase(m_conn, f, m_home, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error);
        return;
    }
    ShowMsg(m_manager->GetBiString(8));
    accept();
}
