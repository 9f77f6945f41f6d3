// TBackupOptions: turns the daily backup on or off and sets the backup folder
// and the number of backup files to keep. "Ok" resets the last backup date to
// 0 (so the next start makes a backup) and hands the settings to the saver;
// "Cancel" or Esc saves nothing.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QToolButton;
class QWidget;
class TvelBitBtn;
class TvelCheckBox;
class TvelForm;

struct BackupSettings
{
    bool DoBackup = false;
    QString BackupPath;
    int BackupLastDate = 0;
    int BackupCount = 10;
};

class TBackupOptions : public QDialog
{
    Q_OBJECT
public:
    using Saver = std::function<void(const BackupSettings &)>;
    TBackupOptions(const BackupSettings &settings, Saver save, QWidget *parent = nullptr);

    void OkClick();
    const BackupSettings &settings() const { return m_settings; }

    TvelCheckBox *DoBackup = nullptr;
    QWidget *PathPanel = nullptr;
    QLineEdit *BackupPath = nullptr;
    QToolButton *PathButton = nullptr;
    QLineEdit *BackupCount = nullptr;
    TvelBitBtn *OkButton = nullptr;
    TvelBitBtn *CancelButton = nullptr;

private:
    void choosePath();

    BackupSettings m_settings;
    Saver m_save;
    TvelForm *m_manager = nullptr;
};
