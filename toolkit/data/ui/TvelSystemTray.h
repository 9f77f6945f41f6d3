// TvelSystemTray: the program's icon in the notification area, with its tip in
// the interface language (Hint_a while the application runs right-to-left, else
// Hint_e), the popup menu on a right click, and on a left double click the
// menu's default item followed by DblClick. Where the desktop has no tray (a
// bare server, the offscreen platform) no icon is shown and everything else
// still works, so the program keeps running as a server without a window.
// The icon's picture is the application's icon at the time the tray is made.
#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;

class TvelSystemTray : public QObject
{
    Q_OBJECT
public:
    explicit TvelSystemTray(QObject *parent = nullptr);
    ~TvelSystemTray() override;

    QString Hint_a() const { return m_hintA; }
    QString Hint_e() const { return m_hintE; }
    void SetHint_a(const QString &hint);
    void SetHint_e(const QString &hint);
    QMenu *PopupMenu() const { return m_menu; }
    void SetPopupMenu(QMenu *menu);

    // The tip of the interface language (no fallback).
    QString CurrentHint() const;
    // The tip shown now.
    QString ShownHint() const { return m_shownHint; }
    // Shows the tip of the current language.
    void ChangeHint();
    // True while an icon is in the notification area.
    bool IconShown() const;
    // The picture of the icon: the application's icon when the tray was made
    // (kept also where no tray shows it).
    QIcon Icon() const { return m_picture; }

    // What the icon does when clicked (the tray's activation signal lands here).
    void HandleActivation(QSystemTrayIcon::ActivationReason reason);

signals:
    // Raised after a left double click.
    void DblClick();

private:
    void syncHint();

    QSystemTrayIcon *m_icon = nullptr;
    QIcon m_picture;
    QMenu *m_menu = nullptr;
    QString m_hintA;
    QString m_hintE;
    QString m_shownHint;
};
