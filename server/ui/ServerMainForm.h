// TServerMainForm: the server's hidden main window. It carries the tray icon
// with its menu (Shut down, General Options, Restore Database, About) and asks
// before the server shuts down. Without a notification area (a bare server,
// the offscreen platform) no icon is shown and the server keeps running.
#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class TvelForm;
class TvelSystemTray;

class TServerMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TServerMainForm(QWidget *parent = nullptr);

    TvelForm *Fx = nullptr;
    TvelSystemTray *SysTray = nullptr;
    QMenu *Menu = nullptr;
    QAction *mShutDown = nullptr;
    QAction *mBackupOptions = nullptr;
    QAction *mRestoreDB = nullptr;
    QAction *mAbout = nullptr;
    QAction *mCertificate = nullptr;

    // What the menu's items open; set by the program.
    std::function<QString()> readVersion;
    std::function<void()> openBackupOptions;
    std::function<void()> openRestore;
    // The SHA-256 fingerprint of the certificate served, for the
    // administrator to compare with what a client shows at its first connection.
    std::function<QString()> readFingerprint;

    // The form's opening step: captions, tray tips and the emptied Temp folder.
    void FxBeforeOpen();
    // Puts a line under the tray's tip (what the day's backup did that the
    // administrator should know); empty: the tip alone.
    void ShowStatus(const QString &status);
    // The shut-down question; true when the user answers Yes.
    bool FormCloseQuery();
    // The menu's single click handler.
    void Button_Click(QAction *item);

signals:
    // Shut down was confirmed.
    void shutDown();
};
