// TClientMainForm: the client's main window, the frame of every screen. A top
// bar of section buttons opens one of four button panels (setup data,
// transactions, financials, system control); every panel button names the
// open procedure it runs through the command registry and stays hidden while
// no procedure of that name is registered. Screens open inside the window's
// MDI area. One second after the window is made, its timer runs the start-up
// sequence: connect (offering the connection setup until it works), require
// the server's version, log in, set up the Hijri date box, the contracts
// notice, the reservation expiry and the user's first screen. The sequence
// runs again after a change of user.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAbstractButton;
class QLabel;
class QMdiArea;
class QSpinBox;
class QTimer;
class QToolButton;
class TDM;
class TqalColorButton;
class TvelForm;
class TvelLabel;
class TvelPanel;
class TvelSpeedButton;

// Registers the screen key of the main window's own guarded action.
void RegisterClientMainFormScreen();

class TClientMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TClientMainForm(TDM &dm, QWidget *parent = nullptr);
    ~TClientMainForm() override;

    // How the last run of the start-up sequence ended.
    enum class StartupResult {
        NotRun,
        Ready, // a user is logged in (the first screen may have refused)
        Stopped, // a step failed or aborted after telling why; the window stays
        Terminated, // the versions differ: the program is asked to end
        Halted // connection setup cancelled or login failed: the program ends at once
    };
    StartupResult lastStartup() const { return m_lastStartup; }

    // Ends the program with the exit code; the default leaves the event loop.
    // Tests replace it to watch the program end.
    std::function<void(int exitCode)> EndProgram;
    // The exit code of the language switch: the program block makes the
    // window again, in the stored language, and the start-up runs anew.
    static constexpr int RestartExitCode = 75;

    // The components.
    TvelForm *Fx = nullptr;
    TvelPanel *TopBar = nullptr;
    TvelSpeedButton *btnSetupData = nullptr;
    TvelSpeedButton *btnTransactions = nullptr;
    TvelSpeedButton *btnFinancials = nullptr;
    TvelSpeedButton *btnReports = nullptr;
    TvelSpeedButton *btnSystemControl = nullptr;
    TvelPanel *pnlDate = nullptr;
    TvelLabel *lblHijriAdjust = nullptr;
    QSpinBox *spnHijriAdjust = nullptr;
    QToolButton *imgClose = nullptr;
    TqalColorButton *btnRep504edit = nullptr;
    TvelPanel *pnlSetup = nullptr;
    TvelPanel *pnlTrans = nullptr;
    TvelPanel *pnlFinance = nullptr;
    TvelPanel *pnlSystem = nullptr;
    QMdiArea *MdiArea = nullptr;
    QLabel *stat1[3] = {};
    QTimer *Timer = nullptr;

    // A panel button by the command it runs, null when there is none.
    TqalColorButton *commandButton(const QString &command) const;
    TqalColorButton *btnChangeUser = nullptr;
    TqalColorButton *btnDrugDatabase = nullptr;
    TqalColorButton *btnCompanyClaim = nullptr;
    TqalColorButton *btnAbout = nullptr;
    TqalColorButton *btnLanguage = nullptr;
    TqalColorButton *btnRecalculate = nullptr;

    // The start-up sequence (the timer's event).
    void TimerTimer();
    // Closes every screen and, when none is left open, runs the sequence again.
    void ChangeCurrentUser();
    // Counts the contracts near their end and, when there are any, tells the
    // user (with `withMessage`), shows the count on the notice button and
    // opens the contract status report. Answers the count.
    int ContractsNotice(bool withMessage);
    // The close picture: ends the program without the closing question, unless
    // a screen holds unsaved input; a screen that refuses to close keeps it running.
    void CloseAtOnce();
    // Asks, closes the screens, stores the other language and ends the window
    // with RestartExitCode, so that the client comes back in that language
    // (the connection and the server stay as they are).
    void SwitchLanguage();
    void ShowAbout();
    // Asks for the kind of claim and opens the paper claims or the e-claims.
    void CompanyClaim();
    void RecalculateCustomerLedger();
    // Shows each panel button whose procedure is registered and hides the rest.
    void RefreshButtons();
    QString statusText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PanelButton;
    void buildTopBar();
    void buildPanels();
    TvelPanel *newPanel(const QString &name);
    TqalColorButton *addButton(TvelPanel *panel, const PanelButton &def);
    void showPanel(TvelPanel *panel);
    // Lays the side menus over the leading edge of the screens' area.
    void placePanels();
    // Marks the section button of the open panel (none for null).
    void markSection(TvelPanel *panel);
    void hidePanels();
    // Hides the panel without handing its focus to another screen.
    void hidePanel(TvelPanel *panel);
    void runReports();
    void setStatus(const QString &text);
    StartupResult runStartup();
    // Ready once connected to a server of this version (the setup offered
    // until one answers); Halted when the setup is cancelled, Terminated
    // when the versions differ (after saying so).
    StartupResult connectAndCheckVersion();
    void endProgram(int exitCode);
    void openFirstScreen();
    void applyHijriBox();

    TDM &m_dm;
    StartupResult m_lastStartup = StartupResult::NotRun;
    QHash<QString, TqalColorButton *> m_commandButtons; // by lower-case command
    QHash<TqalColorButton *, bool> m_designHidden;
    bool m_ending = false;
};
