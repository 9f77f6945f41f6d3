/*
 * Lists the backups held in the file for a chosen month and year, and restores the one picked.
 * ListBackups() reads the file's headers into an in-memory dataset that the grid displays, and
 * RestoreCurrent() takes the position and type from that dataset's current record. chosenFile()
 * turns the month and year into a file name for both of them. After a successful restore the
 * connection is closed, the dialog accepts and the end-of-program callback runs.
 */
#include "Restore_DataBase.h"

#include "server/database/BackUp_RestoreSQLServer.h"
#include "server/database/RestoreRules.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/data/TvelAdoConnection.h"
#include "toolkit/data/ui/TveldbGrid.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "platform/sql/SqlTypes.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Finds a column by its exact name, case included, so the reading code does not depend on the
// order of the columns. Gives -1 when there is no such column.
int columnOf(const sql::SqlResult &r, const char *name)
{
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name == QLatin1String(name))
            return i;
    return -1;
}

} // namespace

// m_setsSource is built from m_setsData, so the class must declare m_setsData first: members are
// initialised in the order of their declaration, not of this list.
TRestoreDataBase::TRestoreDataBase(TvelAdoConnection &connection, const QString &programFolder,
                                   const QString &backupPath, const QString &databaseName,
                                   std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent), m_conn(connection), m_programFolder(programFolder), m_backupPath(backupPath),
      m_database(databaseName), m_endProgram(std::move(endProgram)), m_setsData(std::make_unique<ClientDataSet>()),
      m_setsSource(std::make_unique<DataSource>(m_setsData.get()))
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
    buildGrid();
    layout->addWidget(Grid, 1);
    OkButton = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    CancelButton = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));
    layout->addLayout(TrailingButtons({OkButton, CancelButton}));

    m_manager = new TvelForm(this);
    m_manager->setOptions(TvelForm::FoAutoCenter);
    m_manager->setCaption_a(QStringLiteral("إسترجاع قاعدة بيانات"));
    m_manager->setCaption_e(QStringLiteral("Restore Database"));
    // Loads the texts that the methods below fetch by number: 2 is the question before a restore,
    // 1 the success and 6 the failure. The others are refusals from RestoreRules::backupFile().
    for (int n = 1; n <= 6; ++n)
        m_manager->BiStrings().Add(n, RestoreRules::message(n, true), RestoreRules::message(n, false));

    const QDate today = QDate::currentDate();
    // Sets the text only and leaves the current index on the first item: in July the box shows 7
    // while its index is still 0. Read the month with currentText(), as chosenFile() does.
    Month->setEditText(QString::number(today.month()));
    Year->setText(QString::number(today.year()));
    connect(ListButton, &QPushButton::clicked, this, &TRestoreDataBase::ListBackups);
    connect(OkButton, &QPushButton::clicked, this, &TRestoreDataBase::RestoreCurrent);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TRestoreDataBase::RestoreCurrent);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid is a child widget, deleted by the QDialog base after the members of this class are
// gone, so it would outlive m_setsSource.
TRestoreDataBase::~TRestoreDataBase()
{
    // The grid lets go of the data source before it goes.
    Grid->SetDataSource(nullptr);
}

// The fields must be added before CreateDataSet(), which builds the dataset from them. BackupType
// gets no grid column; it is kept for RestoreCurrent() to pass to the engine.
void TRestoreDataBase::buildGrid()
{
    m_setsData->Add<IntegerField>(QStringLiteral("Position"));
    // The width fits the format used in ListBackups() exactly: "yyyy/MM/dd hh:mm" is 10 characters
    // for the day, a space and 5 for the time, 16 in all.
    m_setsData->Add<StringField>(QStringLiteral("BackupFinishDate"), 16);
    m_setsData->Add<IntegerField>(QStringLiteral("BackupType"));
    m_setsData->CreateDataSet();
    Grid = new TveldbGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetReadOnly(true);
    Grid->SetOptions(Grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    Grid->AddFieldColumns({
        {"Position", "Backup #", "رقم النسخة", 90},
        {"BackupFinishDate", "Backup Date", "تاريخ النسخة", 160},
    });
    Grid->SetDataSource(m_setsSource.get());
}

// An empty result means that the month and year gave no file. With showMessages false the reason
// is not shown, and the caller has to report the failure itself.
QString TRestoreDataBase::chosenFile(bool showMessages)
{
    const RestoreRules::Choice choice =
        RestoreRules::backupFile(m_backupPath, m_programFolder, Month->currentText(), Year->text());
    if (choice.message != 0) {
        // Message 4 belongs to the year box and every other number to the month box. The cast
        // gives both branches one pointer type, since the two widget classes do not convert to
        // each other.
        if (showMessages)
            ShowError(m_manager->GetBiString(choice.message),
                      choice.message == 4 ? static_cast<QObject *>(Year) : Month);
        return {};
    }
    return choice.file;
}

// The old rows go first, so after a refused month or a failed read the grid is empty and
// RestoreCurrent() has nothing to act on.
void TRestoreDataBase::ListBackups()
{
    m_setsData->CreateDataSet(); // empty again
    const QString file = chosenFile(true);
    if (file.isEmpty())
        return;
    BackUpRestoreSQLServer engine;
    const sql::SqlResult r = engine.HeaderOnly(file, m_conn);
    if (!r.ok) {
        ShowError(r.error);
        return;
    }
    const int position = columnOf(r, "Position");
    const int finished = columnOf(r, "BackupFinishDate");
    const int type = columnOf(r, "BackupType");
    // The grid is not updated for each row while the controls are off. Both early returns lie
    // above this line, so every DisableControls() is matched by the EnableControls() below.
    m_setsData->DisableControls();
    for (const auto &row : r.rows) {
        m_setsData->Append();
        m_setsData->FieldByName(QStringLiteral("Position")).SetAsInteger(row.value(position).toInt());
        m_setsData->FieldByName(QStringLiteral("BackupFinishDate"))
            .SetAsString(row.value(finished).toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")));
        m_setsData->FieldByName(QStringLiteral("BackupType")).SetAsInteger(row.value(type).toInt());
        m_setsData->Post();
    }
    // Appending leaves the last row current; going back to the first makes that the row "Ok"
    // restores unless another is picked.
    m_setsData->First();
    m_setsData->EnableControls();
}

// Reached from "Ok" and from a double click in the grid. It does nothing while the list is empty,
// so a list must have been read first.
void TRestoreDataBase::RestoreCurrent()
{
    if (m_setsData->IsEmpty())
        return;
    // Position is the number of the backup within its file, as read from the header, not the row
    // of the grid. Both values are taken before the question is asked.
    const int position = m_setsData->FieldByName(QStringLiteral("Position")).AsInteger();
    const int type = m_setsData->FieldByName(QStringLiteral("BackupType")).AsInteger();
    if (!Sure(m_manager->GetBiString(2), false))
        return;
    const QString file = chosenFile(false);
    BackUpRestoreSQLServer engine;
    // An empty name stops the test before the engine is called. Either failure shows message 6 and
    // leaves the dialog open.
    if (file.isEmpty() || !engine.RestoreSQLDataBase(m_database, file, m_conn, type, position)) {
        ShowError(m_manager->GetBiString(6));
        return;
    }
    m_conn.Close();
    ShowMsg(m_manager->GetBiString(1));
    accept();
    // Comes last, after accept() has set the dialog's result. The callback may be empty, and then
    // the restore simply ends with the dialog closed.
    if (m_endProgram)
        m_endProgram();
}
