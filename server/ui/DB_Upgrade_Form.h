// TDBUpgrade: the small window shown while the schema upgrade chain runs, with
// its caption panel and a progress bar that does not move, and the completion
// message. install() makes the chain show it.
#pragma once

#include "server/database/DB_Upgrade.h"

#include <QDialog>

class QProgressBar;
class TvelForm;
class TvelPanel;

class TDBUpgrade : public QDialog, public UpgradeWindow
{
    Q_OBJECT
public:
    TDBUpgrade();
    static void install();

    void showWindow() override;
    void showCompleted(const QString &text) override;

    TvelPanel *FormCap = nullptr;
    QProgressBar *Prog = nullptr;
    TvelForm *manager() const { return m_manager; }

private:
    TvelForm *m_manager = nullptr;
};
