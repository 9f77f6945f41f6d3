// Today's follow-ups.
#include "client/billing/Followup_Today.h"

#include "client/billing/DayList.h"
#include "client/billing/Followup_TodayRules.h"
#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/PatientLists.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shows the open follow-ups in a grid and closes the selected one through the money service. Both
// Show functions go through openFollowups, which builds the window and keeps it only if Open
// succeeds; Open checks the right before the first Load. Load rebuilds the query with the doctor
// fixed at construction and fills m_db, which the grid reads through m_source. FollowupDone
// changes nothing in m_db itself: it sends the line's key to the server and calls Load to show the
// result.
const QString provider = QStringLiteral("Followup_Today");
// Identifies one line across a reload. All three fields are needed, because invoices are matched
// by type and number together and one invoice can have several lines.
const QString lineKey = QStringLiteral("Bill_type;Bill_id;row_id");

const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {100, QStringLiteral("محاولة إنهاء جلسة المراجعة."),
         QStringLiteral("Attempting to end the follow-up session.")},
        {101, QStringLiteral("لا توجد مراجعات اليوم."), QStringLiteral("No follow-up sessions for today.")},
    };
    return table;
}

} // namespace

TFollowupToday::TFollowupToday(std::optional<int> doctor, QWidget *parent)
    : QWidget(parent), m_doctor(doctor), m_source(&m_db)
{
    setObjectName(QStringLiteral("FollowupToday"));
    // Closing the window also deletes it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Followup Today"));
    Fx->setCaption_a(QStringLiteral(" المراجعات اليوم "));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));

    btnDone = NewBarButton(this, "btnDone", "Follow-up done", "تمت المراجعة", QKeyCombination(Qt::Key_Space),
                           [this] { FollowupDone(); });
    btnRefresh = NewBarButton(this, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
                              [this] { Load(); });
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    auto *bar = new QHBoxLayout;
    for (QWidget *w : {btnDone, btnRefresh, btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);

    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    buildGrid();
    layout->addWidget(G, 1);

    // Has to be set before Open calls Load, or the first list would show the raw integer dates. A
    // null or zero date shows as an empty cell.
    m_db.AfterOpen = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("bill_date")).OnGetText = [](Field &f, QString &text, bool) {
            text = f.IsNull() || f.AsInteger() == 0 ? QString() : IntDateToSlashText(f.AsInteger());
        };
    };
    Fx->Loaded();
    setFixedSize(800, 420);
}

TFollowupToday::~TFollowupToday()
{
    // The grid is a child widget and is deleted by the QWidget destructor, after m_source and m_db
    // are already gone. Detaching it here keeps it from reaching a source that no longer exists.
    G->SetDataSource(nullptr);
}

void TFollowupToday::buildGrid()
{
    // A row gives the Arabic field, the English field, the two captions and the width. Where both
    // languages show the same data, the field is named twice.
    AddReadOnlyColumns(*G, {
                               {"Bill_id", "Bill_id", "Bill Id", "رقم الفاتورة", 75},
                               {"bill_date", "bill_date", "Conslt.date", "تاريخ الكشف", 85},
                               {"BillTypeNamea", "BillTypeNamee", "Bill Type", "نوع الفاتورة", 110},
                               {"cust_name", "cust_name_e", "Patient's Name", "اسم المريض", 165},
                               {"File_id", "File_id", "File No.", "رقم الملف", 65},
                               {"FileTypeA", "FileTypeE", "File Type", "نوع الملف", 85},
                               {"DoctorA", "DoctorE", "Attendant physician", "الطبيب المعالج", 150},
                           });
    G->SetDataSource(&m_source);
}

bool TFollowupToday::Open()
{
    return RunGuarded([this] {
        if (!CheckOpen(QStringLiteral("Followup_Today")))
            throw SilentAbort();
        ColorFormGrids(this);
        Load();
        // Load returns nothing, so a list that could not be read is recognised by the data set not
        // being active. This must come before the test for an empty list, which would otherwise
        // answer a failed read with message 101.
        if (!m_db.Active())
            throw SilentAbort();
        if (m_db.IsEmpty()) {
            ShowMsg(Fx->GetBiString(101));
            throw SilentAbort();
        }
    });
}

void TFollowupToday::Load()
{
    // The key is taken before the data set is reopened, while the old selection still exists, and
    // is looked up again in the new rows.
    const QVariantList key = DayList::RowKey(m_db, lineKey);
    m_lastSql = FollowupTodaySql(TodayIntDate(), SetupData.iHijriAdjust, m_doctor);
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, provider, m_lastSql);
    DayList::Restore(m_db, lineKey, key);
}

void TFollowupToday::FollowupDone()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    if (!Sure(Fx->GetBiString(100), false))
        return;
    const auto i = [this](const char *name) { return m_db.FieldByName(QString::fromLatin1(name)).AsInteger(); };
    // Holds the error until the list has been read again. ShowErrorAbort ends the method, so
    // calling it inside the catch would skip the Load below.
    QString reason;
    try {
        // A missing connection is thrown as the same error type as a server refusal, so both take
        // the one path through the catch.
        if (!DM || !DM->Conn())
            throw RemoteCallError(QStringLiteral("Not connected to the server"));
        proxy::invoke(*DM->Conn(), QStringLiteral("TMoneyService.MarkFollowupDone"),
                      {i("Bill_type"), i("Bill_id"), i("row_id"), TodayIntDate()});
    } catch (const RemoteCallError &e) {
        reason = ServerRefusalText(e.message());
    }
    Load();
    if (!reason.isEmpty())
        ShowErrorAbort(QStringLiteral("Error: ") + reason, G);
}

namespace {

void openFollowups(std::optional<int> doctor)
{
    OpenSingleScreen(QStringLiteral("FollowupToday"), [doctor]() -> QWidget * {
        auto *list = new TFollowupToday(doctor);
        if (!list->Open()) {
            // The window was not shown and so will not be closed, which means WA_DeleteOnClose
            // cannot free it.
            delete list;
            return nullptr;
        }
        return list;
    });
}

} // namespace

void ShowFollowupToday()
{
    openFollowups(std::nullopt);
}

void ShowFollowupTodayForDoctor(int doctor)
{
    openFollowups(doctor);
}
