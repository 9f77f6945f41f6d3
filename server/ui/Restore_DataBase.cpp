#include "Restore_DataBase.h"

#include "server/BackUp_RestoreSQLServer.h"
#include "server/RestoreRules.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

int columnOf(const sql::SqlResult &r, const char *name)
{
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name == QLatin1String(name))
            return i;
    return -1;
}

} // namespace

TRestoreDataBase::TRestoreDataBase(TvelAdoConnection &connection, const QString &programFolder,
                                   const QString &backupPath, const QString &databaseName,
                                   std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent), m_conn(connection), m_programFolder(programFolder), m_backupPath(backupPath),
      m_database(databaseName), m_endProgram(std::move(endProgram))
{
    setObjectName(QStringLiteral("RestoreDataBase"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    FormCap = Captioned<TvelPanel>(this, QStringLiteral("FormCap"), QStringLiteral("Restore Data"),
                                   QStringLiteral("استعادة البيانات"));
    layout->addWidget(FormCap);
    auto *bar = new QHBoxLayout;
    Month = new QComboBox(this);
    Month->setEditable(true);
    for (int m = 1; m <= 12; ++m)
        Month->addItem(QString::number(m));
    Year = new QLineEdit(this);
    Year->setMaxLength(4);
    ListButton = Captioned<TvelBitBtn>(this, QStringLiteral("List"), QStringLiteral("عرض"));
    ListButton->setToolTip(QStringLiteral("[Enter]"));
    bar->addWidget(Captioned<TvelLabel>(this, QStringLiteral("Month"), QStringLiteral("الشهر")));
    bar->addWidget(Month);
    bar->addWidget(Captioned<TvelLabel>(this, QStringLiteral("Year"), QStringLiteral("السنة")));
    bar->addWidget(Year);
    bar->addWidget(ListButton);
    layout->addLayout(bar);
    Grid = new QTableWidget(0, 2, this);
    Grid->setHorizontalHeaderLabels({Vel::LangText(QStringLiteral("رقم النسخة"), QStringLiteral("Backup #")),
                                     Vel::LangText(QStringLiteral("تاريخ النسخة"), QStringLiteral("Backup Date"))});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    OkButton = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    CancelButton = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));
    layout->addLayout(TrailingButtons({OkButton, CancelButton}));

    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoAutoCenter);
    m_manager->setCaption_a(QStringLiteral("إسترجاع قاعدة بيانات"));
    m_manager->setCaption_e(QStringLiteral("Restore Database"));
    for (int n = 1; n <= 6; ++n)
        m_manager->BiStrings().Add(n, RestoreRules::message(n, true), RestoreRules::message(n, false));

    const QDate today = QDate::currentDate();
    Month->setEditText(QString::number(today.month()));
    Year->setText(QString::number(today.year()));
    connect(ListButton, &QPushButton::clicked, this, &TRestoreDataBase::ListBackups);
    connect(OkButton, &QPushButton::clicked, this, &TRestoreDataBase::RestoreCurrent);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TRestoreDataBase::RestoreCurrent);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TRestoreDataBase::chosenFile(bool showMessages)
{
    const RestoreRules::Choice choice =
        RestoreRules::backupFile(m_backupPath, m_programFolder, Month->currentText(), Year->text());
    if (choice.message != 0) {
        if (showMessages)
            ShowError(m_manager->GetBiString(choice.message),
                      choice.message == 4 ? static_cast<QObject *>(Year) : Month);
        return {};
    }
    return choice.file;
}

void TRestoreDataBase::ListBackups()
{
    Grid->setRowCount(0);
    m_sets = sql::SqlResult();
    const QString file = chosenFile(true);
    if (file.isEmpty())
        return;
    BackUpRestoreSQLServer engine;
    const sql::SqlResult r = engine.HeaderOnly(file, m_conn);
    if (!r.ok) {
        ShowError(r.error);
        return;
    }
    m_sets = r;
    const int position = columnOf(r, "Position");
    const int finished = columnOf(r, "BackupFinishDate");
    for (const auto &row : r.rows) {
        const int i = Grid->rowCount();
        Grid->insertRow(i);
        Grid->setItem(i, 0, new QTableWidgetItem(row.value(position).toString()));
        Grid->setItem(
            i, 1, new QTableWidgetItem(row.value(finished).toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"))));
    }
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
}

void TRestoreDataBase::RestoreCurrent()
{
    const int current = Grid->currentRow();
    if (current < 0 || current >= m_sets.rows.size())
        return;
    const auto &row = m_sets.rows[current];
    const int position = row.value(columnOf(m_sets, "Position")).toInt();
    const int type = row.value(columnOf(m_sets, "BackupType")).toInt();
    if (!Sure(m_manager->GetBiString(2), false))
        return;
    const QString file = chosenFile(false);
    BackUpRestoreSQLServer engine;
    if (file.isEmpty() || !engine.RestoreSQLDataBase(m_database, file, m_conn, type, position)) {
        ShowError(m_manager->GetBiString(6));
        return;
    }
    m_conn.Close();
    ShowMsg(m_manager->GetBiString(1));
    accept();
    if (m_endProgram)
        m_endProgram();
}
