// The login dialog's layout and its Ok: the check on the server, the account
// texts, the settings and the remembered name.
#include "Sec_Login.h"

#include "ClientSettings.h"
#include "DataModule.h"
#include "common/CurrentAccount.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"

#include <QApplication>
#include <QFormLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// This section and key are read when the dialog is built and written after a successful login, so
// both places must keep using the same pair.
const QString LoginSection = QStringLiteral("Login");
const QString UserNameKey = QStringLiteral("User name");

} // namespace

TSecLogin::TSecLogin(TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SecLogin"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(327, 158);

    CaptionPanel = new TvelPanel(this);
    CaptionPanel->setCaption_e(QStringLiteral("User login"));
    CaptionPanel->setCaption_a(QStringLiteral("دخول المستخدم"));
    QFont bold = CaptionPanel->Font_e();
    bold.setBold(true);
    CaptionPanel->setFont_e(bold);
    CaptionPanel->setFont_a(bold);
    CaptionPanel->setGradFill(true);
    CaptionPanel->setFixedHeight(28);

    XUserName = new TvelEdit(this);
    XUserName->setObjectName(QStringLiteral("XUserName"));
    XPassword = new TvelEdit(this);
    XPassword->setObjectName(QStringLiteral("XPassword"));
    XPassword->setEchoMode(QLineEdit::Password);
    // The password shows as "#" characters, as the centre's staff know it.
    XPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);

    auto *fields = new QFormLayout;
    fields->addRow(Captioned<TvelLabel>(this, QStringLiteral("User name"), QStringLiteral("اسم المستخدم")), XUserName);
    fields->addRow(Captioned<TvelLabel>(this, QStringLiteral("Password"), QStringLiteral("كلمة المرور")), XPassword);
    auto *buttons = TrailingButtons({btnOk, btnCancel});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(CaptionPanel);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(fields);
    body->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    // Text 1, Arabic first and then English, is the one btnOkClick shows for a refused login.
    Fx->setBiStrings(TxBiStrings{
        {1, QStringLiteral("اسم المستخدم  أو كلمة المرور غير صحيحة."),
         QStringLiteral("Incorrect user name or password.")},
    });
    connect(btnOk, &TvelBitBtn::Click, this, [this] { btnOkClick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);

    XUserName->setText(Vel::IniReadValue(LoginSection, UserNameKey, QString()).toString());
    XPassword->clear();
    // With a remembered name only the password is left to type.
    if (!XUserName->text().isEmpty())
        XPassword->setFocus();
    Fx->Loaded();
}

// Without a check the dialog opens with Ok enabled. With one, Ok is disabled here and the check is
// queued, not run directly, so that showing can finish first.
void TSecLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_whenShown)
        return;
    btnOk->setEnabled(false);
    // After the events that put the dialog on the screen.
    QTimer::singleShot(0, this, [this] { runWhenShown(); });
}

void TSecLogin::runWhenShown()
{
    // The check is moved out of the member before it runs, so showing the dialog again finds it
    // empty and does not repeat it.
    const Check check = std::exchange(m_whenShown, Check());
    repaint(); // drawn before the check may keep the program busy
    // A failed check ends the dialog as rejected, which ShowLogin reports as false; Ok is never
    // enabled on this path.
    if (!check()) {
        reject();
        return;
    }
    btnOk->setEnabled(true);
}

// Sends the typed name and password to the server and either finishes through loggedIn or counts a
// refusal. Only an answer of false from Login_User costs an attempt.
void TSecLogin::btnOkClick()
{
    // While the start-up check is pending, a click that still arrives here does nothing.
    if (!btnOk->isEnabled())
        return;
    const QString userName = XUserName->text();
    TUserSecurityClient *security = m_dm.UserSecurityClient();
    if (!security)
        ShowErrorAbort(
            QStringLiteral("Connection to Halvoran System Server Fails,Please make sure that Server is running"));
    // A failed call raises past this point: it is shown and not counted.
    const QString name = Vel::EncodeUrlLetters(userName);
    // The encoded name and password go to Login_User and, once accepted, unchanged to KeepLogin.
    // The account lookup and the ini file get the name as typed.
    const QString password = Vel::EncodeUrlLetters(XPassword->text());
    const bool accepted = security->Login_User(name, password);
    if (accepted) {
        m_dm.KeepLogin(name, password);
        loggedIn(userName);
        return;
    }
    ShowError(Fx->GetBiString(1), XPassword);
    --m_attemptsLeft;
    // Starting from 3, the refusals leave 2, 1 and 0, so the third one closes the dialog.
    if (m_attemptsLeft <= 0)
        reject();
    // Reached after every refusal, including the last, where reject() has already set the dialog's
    // result.
    Abort();
}

// Completes an accepted login in a fixed order: the account texts fill CurrentUser, whose User_id
// then selects the settings to load. accept() comes last, so a call that raises earlier does not
// report a finished login.
void TSecLogin::loggedIn(const QString &userName)
{
    QString userText, rightsText;
    m_dm.UserSecurityClient()->GetAccountInfo(userName, &userText, &rightsText);
    LoadAccountInfo(userText, rightsText, CurrentUser);
    LoadSettings(CurrentUser.User_id);
    // The name is kept as it was typed; the server matched it regardless of capitals.
    Vel::IniWriteValue(LoginSection, UserNameKey, userName);
    XPassword->clear();
    accept();
}

// The check has to be set before exec(), because showEvent looks for it as the dialog appears. The
// call blocks until the dialog is accepted or rejected.
bool ShowLogin(TDM &dm, QWidget *parent, TSecLogin::Check whenShown)
{
    TSecLogin dialog(dm, parent);
    dialog.setWhenShown(std::move(whenShown));
    return dialog.exec() == QDialog::Accepted;
}
