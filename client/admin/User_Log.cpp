// The user-log screen.
#include "client/admin/User_Log.h"

#include "client/admin/AdminCalls.h"
#include "client/admin/AskForRange.h"
#include "client/admin/DateBox.h"
#include "client/admin/SecUserRules.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/ReportLoader.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/report/ClientDataSetSource.h"
#include "platform/report/Report.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbText.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/data/ui/TveldbGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shows one user's log rows in a read-only grid, all drawn from one client dataset behind one data
// source. Searching closes that dataset, reopens it with SQL built from the user id and the two
// date boxes, and then puts the date and time formatting on its fields. Clearing has the server
// delete rows and then searches again, while printing runs a report over the same dataset, so it
// prints what is listed. The constructor ends with a first search, so the widgets and the data
// source must be in place by then.
const QString provider = QStringLiteral("GeneralSearch");

// Built once, on the first call. ClearLog fetches text 1 and Print text 2 through the form's
// GetBiString, so the numbers here and in those calls must change together.
const TxBiStrings &logStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة"),
         QStringLiteral("You do not have permission to do this task")},
        {2, QStringLiteral("لا يمكن تحميل ملف التقرير."), QStringLiteral("Can't load report file.")},
    };
    return strings;
}

} // namespace

// The dataset is declared before the data source in the class and so is made first, which lets the
// source take its pointer here.
TUserLog::TUserLog(int userId, QWidget *parent)
    : QDialog(parent), m_userId(userId), m_db(std::make_unique<ClientDataSet>()),
      m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("UserLog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    auto *caption = Captioned<TvelPanel>(this, QStringLiteral("pnCaption"), QStringLiteral("User Log"),
                                         QStringLiteral("سجل مستخدم"));
    caption->setFixedHeight(28);
    layout->addWidget(caption);

    auto *top = new QGridLayout;
    top->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbUserName"), QStringLiteral("User Name :"),
                                        QStringLiteral("اسم المستخدم : ")),
                   0, 0);
    // Both language fields name the same column, so the user's name reads alike in either
    // language.
    xUserName = new TveldbText(this);
    xUserName->setObjectName(QStringLiteral("xUserName"));
    xUserName->setDataSource(m_source.get());
    xUserName->setDataField_a(QStringLiteral("User_name"));
    xUserName->setDataField_e(QStringLiteral("User_name"));
    top->addWidget(xUserName, 0, 1, 1, 3);
    From = new DateBox(this, QStringLiteral("xDateFrom"), QStringLiteral("btnDateFrom"), true);
    To = new DateBox(this, QStringLiteral("xDateTo"), QStringLiteral("BtnDateTo"), true);
    top->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbFrom"), QStringLiteral("From"), QStringLiteral("من :")),
                   1, 0);
    top->addWidget(From->edit(), 1, 1);
    top->addWidget(From->button(), 1, 2);
    top->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbTo"), QStringLiteral("To"), QStringLiteral("إلى")), 1,
                   3);
    top->addWidget(To->edit(), 1, 4);
    top->addWidget(To->button(), 1, 5);
    btnSearch =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnSearch"), QStringLiteral("Search"), QStringLiteral("بحث"));
    btnSearch->setHint_e(QStringLiteral("Search in specific period "));
    btnSearch->setHint_a(QStringLiteral("بحث فى فترة زمنية محددة"));
    top->addWidget(btnSearch, 1, 6);
    layout->addLayout(top);

    G = new TveldbGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    layout->addWidget(G, 1);

    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnOk->setHotKey(QKeyCombination(Qt::Key_Escape));
    btnClearLog = Captioned<TvelBitBtn>(this, QStringLiteral("btnClearLog"), QStringLiteral("Clear Log"),
                                        QStringLiteral("حذف سجل مستخدم"));
    btnPRint =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnPRint"), QStringLiteral("Print"), QStringLiteral("طباعة"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnClearLog);
    buttons->addWidget(btnPRint);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);
    Fx->setBiStrings(logStrings());
    connect(btnSearch, &TvelBitBtn::Click, this, [this] { Search(); });
    connect(btnClearLog, &TvelBitBtn::Click, this, [this] { ClearLog(); });
    connect(btnPRint, &TvelBitBtn::Click, this, [this] { Print(); });
    connect(btnOk, &TvelBitBtn::Click, this, [this] {
        m_db->Close();
        accept();
    });
    Fx->Loaded();
    resize(560, 420);
    // Comes last because Search reads both date boxes and fills the grid's dataset.
    Search();
}

// Members are destroyed before the QDialog base deletes its child widgets, so without this the
// grid and the text would still point at a data source already gone.
TUserLog::~TUserLog()
{
    // The grid and the text let go of the data source before it goes.
    G->SetDataSource(nullptr);
    xUserName->setDataSource(nullptr);
}

void TUserLog::buildGrid()
{
    G->SetReadOnly(true);
    G->SetOptions(G->Options() | dgRowSelect | dgAlwaysShowSelection);
    G->Set_RowBiColor(true);
    // Log_date and Log_time are also looked up by name in formatColumns; a column renamed only
    // here would lose its formatting.
    G->AddFieldColumns({
        {"User_id", "#", "#", 40},
        {"Log_date", "Date", "التاريخ", 82},
        {"Log_time", "Time", "الوقت", 104},
        {"OP_Remarks", "Remark", "ملحوظة", 208},
    });
    G->SetDataSource(m_source.get());
}

// Sets handlers that change only the displayed text; the stored integers stay as they are. Search
// calls it after each successful open, and a field that the result lacks is skipped.
void TUserLog::formatColumns()
{
    if (Field *date = m_db->FindField(QStringLiteral("Log_date")))
        date->OnGetText = [](Field &f, QString &text, bool) {
            text = DateBoxText(f.AsInteger(), Vel::AppRightToLeft());
        };
    if (Field *time = m_db->FindField(QStringLiteral("Log_time")))
        time->OnGetText = [](Field &f, QString &text, bool) {
            const int t = f.AsInteger();
            // The time is a whole number, hours times 100 plus minutes: 905 gives 9 and 5, shown
            // as "9:05" because the minutes are padded to two digits, and 1430 shows as "14:30". A
            // null time shows blank, not "0:00".
            text = f.IsNull() ? QString() : QStringLiteral("%1:%2").arg(t / 100).arg(t % 100, 2, 10, QLatin1Char('0'));
        };
}

void TUserLog::Search()
{
    m_db->Close();
    ClientDataSet *dataSet = m_db.get();
    OpenRemoteDataSet(dataSet, provider, UserLogSearchSql(m_userId, From->date(), To->date(), SetupData.iHijriAdjust));
    // Fields are touched only when the open succeeded.
    if (m_db->Active())
        formatColumns();
}

void TUserLog::ClearLog()
{
    // Both the view-log right and the Delete right on User_Log are needed; lacking either one
    // refuses. There is no return here, so the method counts on ShowErrorAbort to leave it.
    if (!CurrentUser.secUser.CanViewUserLog || !HasPermission(u"User_Log", u"Delete"))
        ShowErrorAbort(Fx->GetBiString(1));
    // The range to clear is asked for separately and does not come from the From and To boxes, so
    // it may differ from the days listed. When AskForDateRange answers false nothing is deleted.
    int from = 0, to = 0;
    if (!AskForDateRange(from, to))
        return;
    if (!ClearUserLogOnServer(m_userId, from, to))
        return;
    // Lists again with the screen's own dates, not the range just cleared.
    Search();
}

void TUserLog::Print()
{
    Report report;
    if (!LoadUserLogReport(report)) {
        ShowError(Fx->GetBiString(2) + QLatin1Char('\n') + UserLogReportPath());
        return;
    }
    // Keeps the grid from following the dataset while the report walks its rows. The result of
    // prepare is held in a variable so that the controls are enabled again whether it worked or
    // not, before the preview or the error appears.
    m_db->DisableControls();
    ClientDataSetSource source(*m_db);
    report.setDataset(QStringLiteral("db"), &source);
    const bool prepared = report.prepare();
    m_db->EnableControls();
    if (prepared)
        report.showPreview(this);
    else
        ShowError(QStringLiteral("Error: ") + report.errorText());
}

void ShowUserLog(int userId)
{
    // Without the Open right this returns silently. Otherwise the form lives on the stack and exec
    // blocks until it closes.
    if (!HasPermission(u"User_Log", u"Open"))
        return;
    TUserLog form(userId, QApplication::activeWindow());
    form.exec();
}
