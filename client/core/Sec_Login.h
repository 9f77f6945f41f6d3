// TSecLogin: the login dialog of the start-up. It asks for a user name and a
// password, lets the server check them (Login_User), and on success loads the
// user's account texts into CurrentUser and UserPrivileges, the user's
// settings into the settings cache, and keeps the name (never the password)
// in section "Login" of the client's ini file for the next start. Three
// refused attempts close it with Cancel; a failed call (the connection lost)
// is shown and not counted.
//
// At the program's start the dialog shows at once and the connection is made
// behind it (WhenShown): Ok waits until that check has passed, and the dialog
// closes with Cancel when it fails.
#pragma once

#include <QDialog>
#include <functional>

class TDM;
class TvelBitBtn;
class TvelEdit;
class TvelForm;
class TvelPanel;

class TSecLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TSecLogin(TDM &dm, QWidget *parent = nullptr);

    static constexpr int Attempts = 3;

    TvelForm *Fx = nullptr;
    TvelPanel *CaptionPanel = nullptr;
    TvelEdit *XUserName = nullptr;
    TvelEdit *XPassword = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

    int attemptsLeft() const { return m_attemptsLeft; }

    // Run once the dialog is on the screen, Ok disabled meanwhile; false
    // closes the dialog with Cancel.
    using Check = std::function<bool()>;
    void setWhenShown(Check check) { m_whenShown = std::move(check); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOkClick();
    void runWhenShown();
    void loggedIn(const QString &userName);

    TDM &m_dm;
    int m_attemptsLeft = Attempts;
    Check m_whenShown;
};

// Shows the login dialog modally; true exactly when a user logged in.
// `whenShown` (may be empty): see TSecLogin::setWhenShown.
bool ShowLogin(TDM &dm, QWidget *parent = nullptr, TSecLogin::Check whenShown = {});
