// TSecLogin: the login dialog of the start-up. It asks for a user name and a
// password, lets the server check them (Login_User), and on success loads the
// user's account texts into CurrentUser and UserPrivileges, the user's
// settings into the settings cache, and keeps the name (never the password)
// in section "Login" of the client's ini file for the next start. Three
// refused attempts close it with Cancel; a failed call (the connection lost)
// is shown and not counted.
#pragma once

#include <QDialog>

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

private:
    void btnOkClick();
    void loggedIn(const QString &userName);

    TDM &m_dm;
    int m_attemptsLeft = Attempts;
};

// Shows the login dialog modally; true exactly when a user logged in.
bool ShowLogin(TDM &dm, QWidget *parent = nullptr);
