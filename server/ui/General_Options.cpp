/*
 * Edits a private copy of the backup settings and hands it to a callback on "Ok". The constructor
 * fills the widgets from the settings, and OkClick() reads them back into m_settings, calls the
 * saver and then accepts. Until then settings() returns the values the dialog was opened with.
 */
#include "General_Options.h"

#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TBackupOptions::TBackupOptions(const BackupSettings &settings, Saver save, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_save(std::move(save))
{
    setObjectName(QStringLiteral("BackupOptions"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    DoBackup = new TvelCheckBox(this);
    DoBackup->setCaption_a(QStringLiteral("عمل نسخة احتياطية"));
    DoBackup->setCaption_e(QStringLiteral("Do Backup"));
    PathPanel = new QWidget(this);
    auto *form = new QFormLayout(PathPanel);
    BackupPath = new QLineEdit(PathPanel);
    PathButton = new QToolButton(PathPanel);
    PathButton->setText(QStringLiteral("..."));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(BackupPath, 1);
    pathRow->addWidget(PathButton);
    BackupCount = new QLineEdit(PathPanel);
    // The range limits typing only; an empty box is still possible, which OkClick() deals with.
    BackupCount->setValidator(new QIntValidator(0, 9999, BackupCount));
    form->addRow(
        Captioned<TvelLabel>(PathPanel, QStringLiteral("Backup path"), QStringLiteral("مسار النسخة الاحتياطية")),
        pathRow);
    form->addRow(
        Captioned<TvelLabel>(PathPanel, QStringLiteral("Backup count"), QStringLiteral("عدد النسخ الاحتياطية")),
        BackupCount);
    layout->addWidget(DoBackup);
    layout->addWidget(PathPanel);
    OkButton = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    CancelButton = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));
    layout->addLayout(TrailingButtons({OkButton, CancelButton}));

    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoAutoCenter);
    m_manager->setCaption_a(QStringLiteral("خيارات عامة"));
    m_manager->setCaption_e(QStringLiteral("General Options"));

    connect(DoBackup, &QCheckBox::toggled, PathPanel, &QWidget::setEnabled);
    connect(PathButton, &QToolButton::clicked, this, &TBackupOptions::choosePath);
    connect(OkButton, &QPushButton::clicked, this, &TBackupOptions::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    DoBackup->setChecked(settings.DoBackup);
    // Needed besides the connection above: toggled fires only on a change, so setting an unticked
    // box to false would leave the panel enabled.
    PathPanel->setEnabled(settings.DoBackup);
    BackupPath->setText(settings.BackupPath);
    BackupCount->setText(QString::number(settings.BackupCount));
}

// Cancelling returns an empty name and keeps the present path. Otherwise one slash is added unless
// the folder already ends in a slash or backslash: "/srv/backup" becomes "/srv/backup/".
void TBackupOptions::choosePath()
{
    QString folder = QFileDialog::getExistingDirectory(this, QString(), BackupPath->text());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    BackupPath->setText(folder);
}

void TBackupOptions::OkClick()
{
    m_settings.DoBackup = DoBackup->isChecked();
    m_settings.BackupPath = BackupPath->text();
    m_settings.BackupLastDate = 0;
    bool ok = false;
    const int count = BackupCount->text().trimmed().toInt(&ok);
    // Text that is not a number keeps the earlier count: with 10 stored, an empty box leaves 10,
    // while "0" is a number and stores 0.
    m_settings.BackupCount = ok ? count : m_settings.BackupCount;
    // The saver may be empty; the new values can then still be read through settings(). It runs
    // before accept(), so the saving is done when the dialog reports its result.
    if (m_save)
        m_save(m_settings);
    accept();
}
