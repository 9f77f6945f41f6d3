// The doctors screen.
#include "List_Doctors.h"
#include "List_DoctorsRules.h"

#include "Select_Doc.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/FieldReaders.h"
#include "client/core/MasterListParts.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/services/ListFills.h"
#include "client/services/MasterDataCalls.h"
#include "common/CurrentAccount.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Runs two linked datasets: the doctors, and the duty rows of one doctor on one day. Moving to
// another doctor decides again whether he is used and reloads his duty through ChooseDay. Doctors
// are saved and deleted by server calls made in the Before handlers, so the After handlers just
// merge the local change log; ordinary duty rows are sent after their post instead. The handlers
// share m_day, m_used, m_loading and m_holidaySaved. OpenScreen has to follow the constructor,
// which builds and hooks the controls but reads no data.
const QString screenKey = QStringLiteral("List_Doctors");
const QString doctorsProvider = QStringLiteral("List_Doctorsdb");
const QString dutyProvider = QStringLiteral("List_DoctorsDb2");
const QString clinicsProvider = QStringLiteral("List_DoctorsQ");

// The numbers are the keys that Fx->GetBiString is called with. serverStep also compares texts 5
// and 9 with the server's refusals, so rewording either of them here alone would stop the match
// and show the refusal as a plain "Error: ".
const TxBiStrings &doctorStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {3, QStringLiteral("بيانات العيادة غير صحيحة."), QStringLiteral("Incorrect clinic information.")},
        {4, QStringLiteral("من فضلك حدد اليوم."), QStringLiteral("Please specify the day.")},
        {5, QStringLiteral("رقم الطبيب مستخدم؛"), QStringLiteral("Doctor ID is used;")},
        {6, QStringLiteral("سيتم حذف جميع أيام دوام الطبيب."), QStringLiteral("All doctor duty days will be deleted.")},
        {7, QStringLiteral("سيتم تكرار دوام الطبيب في جميع الأيام مثل اليوم الحالي."),
         QStringLiteral("All doctor duty days will be repeated like current day.")},
        {8, QStringLiteral("لا يوجد طبيب بالرقم: @1"), QStringLiteral("No doctor has the number(s): @1")},
        {9, QStringLiteral("لا يمكن حذف السجل لارتباطه ببيانات أخرى."),
         QStringLiteral("Can't delete record because it appears in another related data.")},
    };
    return strings;
}

// The order fixes the day numbers: a day is its index plus one, so Saturday at index 0 is day 1
// and Friday at index 6 is day 7. Day_id and m_day use the same numbers.
const struct
{
    const char *english, *arabic;
} dayNames[7] = {{"Saturday", "السبت"},     {"Sunday", "الأحد"},    {"Monday", "الإثنين"}, {"Tuesday", "الثلاثاء"},
                 {"Wednesday", "الأربعاء"}, {"Thursday", "الخميس"}, {"Friday", "الجمعة"}};

// Duty times are shown "h:nn" and typed "h:nn", "h.nn" or as digits alone
// ("0800"); a text that is no time of day is refused with a message.
void timeField(ClientDataSet &set, const QString &name)
{
    Field *field = set.FindField(name);
    if (!field)
        return;
    field->OnGetText = [](Field &f, QString &text, bool) {
        // A time is kept as hour times 100 plus minute. 830 gives 830 / 100 = 8 and 830 % 100 =
        // 30, shown as "8:30"; 5 gives "0:05", because the minutes are padded to two digits. A
        // null shows as empty text, which keeps it apart from midnight.
        const int t = f.AsInteger();
        text = f.IsNull() ? QString() : QStringLiteral("%1:%2").arg(t / 100).arg(t % 100, 2, 10, QLatin1Char('0'));
    };
    field->OnSetText = [](Field &f, const QString &text) {
        if (text.trimmed().isEmpty()) {
            f.Clear();
            return;
        }
        // The value is read from the optional further down without another test, so the refusal
        // has to leave the handler by aborting. The field then keeps its earlier value.
        const std::optional<int> time = MasterDataRules::ParseDutyTime(text);
        if (!time)
            ShowErrorAbort(Vel::LangText(QStringLiteral("الوقت غير صحيح، اكتبه هكذا: 8:30 أو 0830"),
                                         QStringLiteral("Incorrect time. Type it as 8:30 or 0830.")));
        f.SetAsInteger(*time);
    };
}

} // namespace

TListDoctors::TListDoctors(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListDoctors"));
    PickDoctors = [](QString &ids) { return SelectDoctors(ids); };
    // The sources get their datasets before any page is built, because the setup methods hand the
    // address of a source to each data control they make.
    m_doctorsSource.SetDataSet(&m_doctors);
    m_dutySource.SetDataSet(&m_duty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *caption = Captioned<TvelPanel>(this, QStringLiteral("pnCaption"), QStringLiteral("Doctors"),
                                         QStringLiteral("بيانات الأطباء"));
    caption->setFixedHeight(28);
    layout->addWidget(caption);
    auto *body = new QHBoxLayout;
    setupNamesGrid();
    body->addWidget(GNames);
    Pages = new TvelPageControl(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsDetails = Captioned<TvelTabSheet>(Pages, QStringLiteral("tsDetails"), QStringLiteral("Doctor details"),
                                        QStringLiteral("بيانات الطبيب"));
    tsDetails->setPageControl(Pages);
    auto *details = new QVBoxLayout(tsDetails);
    details->addWidget(setupDetailsPage());
    tsDuty = Captioned<TvelTabSheet>(Pages, QStringLiteral("tsDuty"), QStringLiteral("Duty times"),
                                     QStringLiteral("أوقات الدوام"));
    tsDuty->setPageControl(Pages);
    auto *duty = new QVBoxLayout(tsDuty);
    duty->addWidget(setupDutyPage());
    body->addWidget(Pages, 1);
    layout->addLayout(body, 1);

    hookDoctorEvents();
    hookDutyEvents();
    // Index 1 is the duty page, since tsDetails is added to Pages first. Coming to the page
    // returns to the first day, whatever day was shown before. ChooseDay may post a pending duty
    // row, and that can abort, hence the guard.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !m_loading)
            RunGuarded([this] { ChooseDay(MasterDataRules::FirstDay); });
    });

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Doctors"));
    Fx->setCaption_a(QStringLiteral("بيانات الأطباء"));
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(doctorStrings());
    // A doctor may have become used while another window was active, so the check runs again on
    // activation. It waits for Browse and leaves a row that is being typed alone.
    Fx->setOnActivate([this](QObject *) {
        if (m_doctors.Active() && m_doctors.State() == DataSetState::Browse)
            RunGuarded([this] { decideEditable(); });
    });
    setFixedSize(900, 480);
}

TListDoctors::~TListDoctors()
{
    // The child controls are deleted by the QWidget base destructor, which runs after the members
    // of this class are gone. They must let go of the sources and datasets here, while those still
    // exist.
    ReleaseDataControls(this);
    // These handlers reach btnDelete through updateDeleteButton. Clearing them keeps a late
    // notice, sent while the datasets are torn down, from running code on a half-destroyed screen.
    m_doctorsSource.OnStateChange = nullptr;
    m_doctorsSource.OnDataChange = nullptr;
}

void TListDoctors::setupNamesGrid()
{
    GNames = NewNameList(this, QStringLiteral("GNames"), &m_doctorsSource, QStringLiteral("Name_a"),
                         QStringLiteral("Name_e"), QStringLiteral("Doctor"), QStringLiteral("الطبيب"), 180);
}

QWidget *TListDoctors::setupDetailsPage()
{
    auto *page = new QWidget(tsDetails);
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    const DataBar doctorBar = NewDataBar(page, &m_doctorsSource, QStringLiteral("btn"));
    doctorBar.handTo(btnSave, btnCancel, btnAdd, btnDelete, &btnClose);
    for (auto *b : {btnSave, btnCancel, btnAdd, btnDelete, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    auto *grid = new QGridLayout;
    // One counter is shared by the three helpers below. label writes in the current row without
    // advancing, while edit and dropList advance it, so a label has to be made just before its
    // control to stand beside it.
    int row = 0;
    const auto label = [&](const QString &name, const QString &english, const QString &arabic) {
        grid->addWidget(Captioned<TvelLabel>(page, name, english, arabic), row, 0);
    };
    const auto edit = [&](const QString &field, int size) {
        TveldbEdit *e = NewBoundEdit(page, &m_doctorsSource, field, size);
        grid->addWidget(e, row++, 1);
        return e;
    };
    const auto dropList = [&](const QString &field) {
        auto *d = new TveldbFixedDropList(page);
        d->setObjectName(QStringLiteral("x") + field);
        d->setDataSource(&m_doctorsSource);
        d->setDataField(field);
        d->setFixedSizeIndex(2);
        grid->addWidget(d, row++, 1);
        return d;
    };
    label(QStringLiteral("lbDoctor_id"), QStringLiteral("Number"), QStringLiteral("الرقم"));
    xDoctor_id = edit(QStringLiteral("Doctor_id"), 1);
    xDoctor_id->setDataEntry(TxDataEntry::DeInteger);
    label(QStringLiteral("lbName_a"), QStringLiteral("Arabic name"), QStringLiteral("الاسم العربي"));
    xName_a = edit(QStringLiteral("Name_a"), 3);
    label(QStringLiteral("lbName_e"), QStringLiteral("English name"), QStringLiteral("الاسم الانجليزي"));
    xName_e = edit(QStringLiteral("Name_e"), 3);
    label(QStringLiteral("lbNational_id"), QStringLiteral("Nationality"), QStringLiteral("الجنسية"));
    xNational_id = dropList(QStringLiteral("National_id"));
    label(QStringLiteral("lbType_id"), QStringLiteral("Qualification"), QStringLiteral("المؤهل"));
    xType_id = dropList(QStringLiteral("Type_id"));
    label(QStringLiteral("lbLicense_id"), QStringLiteral("Licence number"), QStringLiteral("رقم الترخيص"));
    xLicense_id = edit(QStringLiteral("License_id"), 2);
    label(QStringLiteral("lbReturn_days"), QStringLiteral("Return days"), QStringLiteral("أيام المراجعة"));
    xReturn_days = edit(QStringLiteral("Return_days"), 1);
    xReturn_days->setDataEntry(TxDataEntry::DeInteger);
    xReturn_days->setMaxLength(3);
    xIs_active =
        Captioned<TveldbCheckBox>(page, QStringLiteral("xIs_active"), QStringLiteral("Active"), QStringLiteral("نشط"));
    xHas_res =
        Captioned<TveldbCheckBox>(page, QStringLiteral("xHas_res"), QStringLiteral("Allow reservation for doctor"),
                                  QStringLiteral("السماح بالحجز للطبيب"));
    // The check boxes carry their own captions, so they take a row each without a label. Their
    // fields differ and are set after the loop.
    for (TveldbCheckBox *box : {xIs_active, xHas_res}) {
        box->setDataSource(&m_doctorsSource);
        grid->addWidget(box, row++, 1);
    }
    xIs_active->setDataField(QStringLiteral("Is_active"));
    xHas_res->setDataField(QStringLiteral("Has_res"));
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

QWidget *TListDoctors::setupDutyPage()
{
    auto *page = new QWidget(tsDuty);
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    const DataBar dutyBar = NewDataBar(page, &m_dutySource, QStringLiteral("btnDuty"));
    dutyBar.handTo(btnDutySave, btnDutyCancel, btnDutyAdd, btnDutyDelete, &btnDutyClose);
    // The doctor's page keeps its keys; the duty's bar has Esc alone.
    for (TveldbSpeedButton *b : {btnDutySave, btnDutyCancel, btnDutyAdd, btnDutyDelete})
        b->setHotKey(QKeyCombination());
    btnCopyToDoc = NewDataButton(page, &m_dutySource, QStringLiteral("btnCopyToDoc"), QStringLiteral("Copy to Doc"),
                                 QStringLiteral("نسخ لطبيب"));
    btnRepeat = NewDataButton(page, &m_dutySource, QStringLiteral("btnRepeat"), QStringLiteral("Repeat"),
                              QStringLiteral("تكرار"));
    btnDeleteAllDays = NewDataButton(page, &m_dutySource, QStringLiteral("btnDeleteAllDays"),
                                     QStringLiteral("Delete all days"), QStringLiteral("حذف كل الأيام"));
    // Repeat, Copy to Doc and Delete all days work on rows the server already holds, so they are
    // enabled only while the duty set is browsing, not during an edit.
    for (auto *b : {btnCopyToDoc, btnRepeat, btnDeleteAllDays})
        b->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    connect(btnCopyToDoc, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { CopyToDoc(); }); });
    connect(btnRepeat, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { Repeat(); }); });
    connect(btnDeleteAllDays, &TvelSpeedButton::Click, this, [this] { RunGuarded([&] { DeleteAllDays(); }); });
    for (auto *b : {btnDutySave, btnDutyCancel, btnDutyAdd, btnDutyDelete, btnDutyClose, btnCopyToDoc, btnRepeat,
                    btnDeleteAllDays})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    auto *days = new QHBoxLayout;
    m_dayButtons = new QButtonGroup(this);
    m_dayButtons->setExclusive(true);
    for (int i = 0; i < 7; ++i) {
        btnDays[i] =
            Captioned<TvelSpeedButton>(page, QStringLiteral("btnDay%1").arg(i + 1),
                                       QString::fromUtf8(dayNames[i].english), QString::fromUtf8(dayNames[i].arabic));
        btnDays[i]->setCheckable(true);
        btnDays[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
        btnDays[i]->setMinimumWidth(62);
        // The button's id in the group is the day number, i + 1, the same number its click passes
        // to ChooseDay.
        m_dayButtons->addButton(btnDays[i], i + 1);
        // i is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(btnDays[i], &TvelSpeedButton::Click, this, [this, i] { RunGuarded([&] { ChooseDay(i + 1); }); });
        days->addWidget(btnDays[i]);
    }
    days->addStretch();
    layout->addLayout(days);

    xIsHoliday = NewBoundCheckBox(page, &m_dutySource, QStringLiteral("IsHoliday"), QStringLiteral("Holiday"),
                                  QStringLiteral("إجازة"));
    layout->addWidget(xIsHoliday);
    setupDutyGrid();
    layout->addWidget(GDuty, 1);
    return page;
}

void TListDoctors::setupDutyGrid()
{
    GDuty = new TqalDBGrid(tsDuty);
    GDuty->setObjectName(QStringLiteral("GDuty"));
    // Each column names one field per interface language. The clinic differs, ClinicName_a or
    // ClinicName_e, and these two are the lookup fields that loadClinics adds to the duty set; the
    // other columns show the same field in both languages.
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
    } columns[] = {
        {"ClinicName_a", "ClinicName_e", "Clinic", "العيادة", 200},
        {"Time_start", "Time_start", "Start time", "وقت البدء", 80},
        {"Time_end", "Time_end", "Time end", "وقت الانتهاء", 80},
        {"Time_slot", "Time_slot", "Visit dur.", "مدة الكشف", 70},
    };
    for (const auto &c : columns) {
        GridColumn &column = GDuty->AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.SetWidth(c.width);
    }
    GDuty->ColumnsChanged();
    GDuty->SetDataSource(&m_dutySource);
}

void TListDoctors::hookDoctorEvents()
{
    // requireRight aborts instead of returning a result, and from a Before handler that stops the
    // insert before a row exists. The edit and delete handlers rely on the same thing.
    m_doctors.BeforeInsert = [this](ClientDataSet &) { requireRight(QStringLiteral("Add")); };
    m_doctors.OnNewRecord = [](ClientDataSet &d) {
        // 0 stands for a number not given yet. If it is left so, beforeDoctorPost sends 0 and
        // writes the number the server returns into the row.
        d.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("Is_active")).SetAsBoolean(true);
        d.FieldByName(QStringLiteral("Has_res")).SetAsBoolean(false);
        d.FieldByName(QStringLiteral("Return_days")).SetAsInteger(MasterDataRules::NewDoctorReturnDays);
    };
    // A new doctor cannot be used yet, so his number and names are opened without asking the
    // server. The duty set is closed because its rows belong to the doctor shown before.
    m_doctors.AfterInsert = [this](ClientDataSet &) {
        m_used = false;
        SetControlsEditable({xDoctor_id, xName_a, xName_e}, true);
        if (m_duty.Active())
            m_duty.Close();
        (Vel::AppRightToLeft() ? xName_a : xName_e)->setFocus();
    };
    m_doctors.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_doctors.BeforePost = [this](ClientDataSet &) { beforeDoctorPost(); };
    m_doctors.AfterPost = [this](ClientDataSet &d) {
        // The server holds the row already.
        d.MergeChangeLog();
        decideEditable();
        // Stays on the day being shown, unlike a move to another doctor, which goes back to the
        // first day. The reload also picks up a changed doctor number, since loadDuty asks by
        // currentDoctor.
        if (!m_loading)
            ChooseDay(m_day);
    };
    m_doctors.AfterCancel = [this](ClientDataSet &d) {
        // Cancelling the new row of an empty list leaves no doctor to show, so the screen closes.
        // The close is queued so that Cancel can finish its work on the dataset first.
        if (d.IsEmpty()) {
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        decideEditable();
    };
    m_doctors.BeforeDelete = [this](ClientDataSet &) { beforeDoctorDelete(); };
    m_doctors.AfterDelete = [this](ClientDataSet &d) {
        d.MergeChangeLog();
        decideEditable();
        ChooseDay(MasterDataRules::FirstDay);
    };
    m_doctors.AfterScroll = [this](ClientDataSet &d) {
        // Moves made while the doctors are being read, or in a state other than Browse, are passed
        // over. Otherwise opening the list would ask the server about use and duty before the
        // screen is ready.
        if (m_loading || d.State() != DataSetState::Browse)
            return;
        decideEditable();
        ChooseDay(MasterDataRules::FirstDay);
    };
    m_doctorsSource.OnStateChange = [this](DataSource &) { updateDeleteButton(); };
    // A notice that names a field is a change of that one value, which has no bearing on whether
    // the row can be deleted. Notices without a field refresh the button.
    m_doctorsSource.OnDataChange = [this](DataSource &, Field *field) {
        if (!field)
            updateDeleteButton();
    };
}

void TListDoctors::hookDutyEvents()
{
    m_duty.BeforeInsert = [this](ClientDataSet &) {
        requireRight(QStringLiteral("Add"));
        // Duty belongs to a saved doctor.
        if (m_doctors.State() != DataSetState::Browse || currentDoctor() < 1)
            throw SilentAbort();
    };
    // The row takes its doctor and day from the screen, so ChooseDay must have set m_day before
    // Add. Clinic 0 means none chosen, and beforeDutyPost refuses it unless the row is a holiday.
    m_duty.OnNewRecord = [this](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(currentDoctor());
        d.FieldByName(QStringLiteral("Day_id")).SetAsInteger(m_day);
        d.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("IsHoliday")).SetAsBoolean(false);
    };
    // What is typed after Add goes into the new duty row: its clinic first.
    m_duty.AfterInsert = [this](ClientDataSet &) {
        GDuty->SetSelectedIndex(0);
        if (GDuty->isVisible())
            GDuty->setFocus(Qt::OtherFocusReason);
    };
    m_duty.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_duty.BeforePost = [this](ClientDataSet &) { beforeDutyPost(); };
    m_duty.AfterPost = [this](ClientDataSet &d) {
        // An ordinary row exists only locally at this point and is sent now. A holiday was already
        // stored by SetHoliday in beforeDutyPost, so its change is merged away to keep it from
        // being sent a second time.
        if (!m_holidaySaved) {
            ApplyAndRefresh(d, dutyProvider);
            return;
        }
        // The server made the day a holiday: read what the day keeps.
        m_holidaySaved = false;
        d.MergeChangeLog();
        // loadDuty reopens the very dataset whose post is still running, so it is put off until
        // control is back in the event loop.
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { loadDuty(); }); });
    };
    m_duty.BeforeDelete = [this](ClientDataSet &) { requireRight(QStringLiteral("Delete")); };
    m_duty.AfterDelete = [](ClientDataSet &d) { ApplyAndRefresh(d, dutyProvider); };
}

bool TListDoctors::OpenScreen()
{
    // The right is tested before anything is read, so a refusal costs no dataset or drop list
    // call. ShowListDoctors then discards the screen.
    if (!HasPermission(screenKey, u"Open"))
        return false;
    ColorFormGrids(this);
    FillDropListFromProviderEx(*xNational_id, DoctorNationalitiesSql(), QStringLiteral("Item_id"), false, false,
                               QStringLiteral("name_e"), QStringLiteral("name_a"));
    FillDropListFromProviderEx(*xType_id, DoctorTypesSql(), QStringLiteral("Item_id"), false, false,
                               QStringLiteral("name_e"), QStringLiteral("name_a"));
    // Reading the doctors moves the cursor, and AfterScroll would answer with its own server
    // calls. The flag holds it back; use and duty are then settled once, explicitly, below.
    m_loading = true;
    ClientDataSet *set = &m_doctors;
    OpenRemoteDataSet(set, doctorsProvider, DoctorsSql());
    m_loading = false;
    Pages->setActivePageIndex(0);
    if (m_doctors.Active()) {
        decideEditable();
        ChooseDay(MasterDataRules::FirstDay);
        // Starting a new doctor needs the Add right, and BeforeInsert aborts without it. The guard
        // keeps that abort here, so the screen still opens, with an empty list.
        if (m_doctors.IsEmpty())
            RunGuarded([this] { m_doctors.Append(); });
    }
    Fx->Loaded();
    return true;
}

// Returns normally only when the right is held. Callers put it ahead of the step it protects and
// need no test of their own.
void TListDoctors::requireRight(const QString &action) const
{
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(NoPermissionText());
}

// Gives 0 when the set is closed or empty, and also for a new doctor still carrying his initial 0.
// Callers take a value below 1 as no saved doctor.
int TListDoctors::currentDoctor() const
{
    if (!m_doctors.Active() || m_doctors.IsEmpty())
        return 0;
    return m_doctors.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
}

void TListDoctors::decideEditable()
{
    m_used = false;
    const int id = currentDoctor();
    // A row without a number, or one still being inserted, is unused by definition, so no server
    // call is made for it.
    if (id != 0 && m_doctors.State() != DataSetState::Insert) {
        try {
            m_used = MasterDataCalls::DoctorUsed(id);
        } catch (const std::exception &) {
            m_used = true; // a check that cannot run allows no change of number and no delete
        }
    }
    SetControlsEditable({xDoctor_id, xName_a, xName_e}, !m_used);
    updateDeleteButton();
}

void TListDoctors::updateDeleteButton()
{
    // UpdateEnabled works the button out afresh from the dataset, so it goes first; m_used can
    // then only take the permission away. In the opposite order a used doctor's Delete button
    // could come back on.
    btnDelete->dataLink().UpdateEnabled();
    if (m_used)
        btnDelete->setEnabled(false);
}

void TListDoctors::loadClinics()
{
    // The lookups are added once, though this method runs at each ChooseDay. Both languages get a
    // field: Clinic_id 4 finds Item_id 4 in m_clinics and shows its Name_a in one and its Name_e
    // in the other.
    if (!m_duty.FindField(QStringLiteral("ClinicName_a"))) {
        m_duty.Add<StringField>(QStringLiteral("ClinicName_a"), 50)
            .SetLookup(&m_clinics, QStringLiteral("Clinic_id"), QStringLiteral("Item_id"), QStringLiteral("Name_a"));
        m_duty.Add<StringField>(QStringLiteral("ClinicName_e"), 50)
            .SetLookup(&m_clinics, QStringLiteral("Clinic_id"), QStringLiteral("Item_id"), QStringLiteral("Name_e"));
    }
    // The clinics are read again on each call, so a clinic added elsewhere appears at the next
    // change of day or doctor.
    ClientDataSet *set = &m_clinics;
    OpenRemoteDataSet(set, clinicsProvider, DoctorClinicsSql());
}

void TListDoctors::loadDuty()
{
    ClientDataSet *set = &m_duty;
    OpenRemoteDataSet(set, dutyProvider, DoctorDutySql(currentDoctor(), m_day));
    // timeField passes over a field it cannot find, so these calls follow the opening of the set.
    timeField(m_duty, QStringLiteral("Time_start"));
    timeField(m_duty, QStringLiteral("Time_end"));
}

void TListDoctors::ChooseDay(int day)
{
    // Keeps day - 1 within the seven buttons; any other number leaves the screen as it is.
    if (!MasterDataRules::IsDay(day))
        return;
    // The pending row is posted before m_day changes. If the post is refused it aborts here, so
    // the day and the row being edited both stay.
    if (m_duty.Active() && (m_duty.State() == DataSetState::Edit || m_duty.State() == DataSetState::Insert))
        m_duty.Post();
    loadClinics();
    m_day = day;
    btnDays[day - 1]->setChecked(true);
    // For a doctor not saved yet the day is remembered and its button checked, but no duty is
    // read. The AfterPost handler calls ChooseDay again once he has a number.
    if (m_doctors.Active() && m_doctors.State() != DataSetState::Insert)
        loadDuty();
}

void TListDoctors::beforeDoctorPost()
{
    Field &number = m_doctors.FieldByName(QStringLiteral("Doctor_id"));
    const bool saved = m_doctors.State() == DataSetState::Edit;
    // The server is told which doctor to change by his number before the edit. Renumbering 12 to
    // 15 sends oldId 12 with v.id 15; a new doctor sends oldId 0.
    const int oldId = saved ? number.OldValue().toInt() : 0;
    const int newId = number.AsInteger();
    // A used doctor keeps his number; a number another doctor or an invoice
    // holds is the server's refusal (message 5, on the number).
    if (saved && newId != oldId && MasterDataCalls::DoctorUsed(oldId)) {
        // Cancel puts the old number back before the message appears, so the refused one does not
        // stay in the row. It drops the other edits to this row as well.
        m_doctors.Cancel();
        ShowErrorAbort(Fx->GetBiString(5));
    }
    Field &nameA = m_doctors.FieldByName(QStringLiteral("Name_a"));
    Field &nameE = m_doctors.FieldByName(QStringLiteral("Name_e"));
    DoctorRecord v;
    v.nameA = nameA.AsString();
    v.nameE = nameE.AsString();
    // Works on the copies in v, so a refusal here leaves the row's own names untouched and the row
    // still open for typing.
    if (!MasterDataRules::CompleteNames(v.nameA, v.nameE))
        ShowErrorAbort(Fx->GetBiString(1), xName_a);
    v.id = newId;
    v.nationalId = MasterDataRules::ChosenOrZero(m_doctors.FieldByName(QStringLiteral("National_id")).AsInteger());
    v.typeId = MasterDataRules::ChosenOrZero(m_doctors.FieldByName(QStringLiteral("Type_id")).AsInteger());
    v.licenseId = m_doctors.FieldByName(QStringLiteral("License_id")).AsString();
    v.returnDays = MasterDataRules::ClampReturnDays(m_doctors.FieldByName(QStringLiteral("Return_days")).AsInteger());
    v.isActive = m_doctors.FieldByName(QStringLiteral("Is_active")).AsBoolean();
    v.hasRes = m_doctors.FieldByName(QStringLiteral("Has_res")).AsBoolean();
    int savedId = 0;
    // serverStep has already shown the reason when it returns false, so the abort is silent. It
    // stops the local post, and the row stays in editing with what was typed.
    if (!serverStep([&] { savedId = MasterDataCalls::SaveDoctor(oldId, v); }, xDoctor_id))
        throw SilentAbort();
    // The row takes over what was sent and the number that came back, including the values
    // adjusted by ChosenOrZero and ClampReturnDays. AfterPost then merges the row as it stands,
    // without reading it again, so a value missed here would differ from the server's.
    number.SetAsInteger(savedId);
    nameA.SetAsString(v.nameA);
    nameE.SetAsString(v.nameE);
    m_doctors.FieldByName(QStringLiteral("National_id")).SetAsInteger(v.nationalId);
    m_doctors.FieldByName(QStringLiteral("Type_id")).SetAsInteger(v.typeId);
    m_doctors.FieldByName(QStringLiteral("Return_days")).SetAsInteger(v.returnDays);
}

void TListDoctors::beforeDoctorDelete()
{
    // m_used may date from an earlier scroll or activation, so it is decided again right before
    // the delete.
    decideEditable();
    if (m_used)
        ShowErrorAbort(Fx->GetBiString(5));
    requireRight(QStringLiteral("Delete"));
    // Whether other rows name him is the server's rule; it checks again as it deletes.
    const int id = currentDoctor();
    bool referred = true;
    // This question comes before the confirmation, so the user is not asked to agree to a deletion
    // that would then be refused.
    if (!serverStep([&] { referred = MasterDataCalls::DoctorReferred(id); }))
        throw SilentAbort();
    if (referred)
        ShowErrorAbort(Fx->GetBiString(9));
    if (!Sure(Fx->GetBiString(6), false))
        throw SilentAbort();
    // The server deletes first. If it refuses, the abort keeps the row in the local list; if it
    // succeeds, the local delete follows and AfterDelete merges it instead of sending it.
    if (!serverStep([id] { MasterDataCalls::DeleteDoctor(id); }))
        throw SilentAbort();
}

void TListDoctors::beforeDutyPost()
{
    Field &holiday = m_duty.FieldByName(QStringLiteral("IsHoliday"));
    if (holiday.AsBoolean()) {
        const int doctor = m_duty.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
        const int day = m_duty.FieldByName(QStringLiteral("Day_id")).AsInteger();
        if (!serverStep([&] { MasterDataCalls::SetHoliday(doctor, day); }))
            throw SilentAbort();
        // The local row is filled with the standard holiday values, so the clinic and time typed
        // before the box was ticked do not stay in it while the post completes.
        const MasterDataRules::DutyPeriod h = MasterDataRules::HolidayPeriod();
        m_duty.FieldByName(QStringLiteral("Shift_id")).SetAsInteger(h.shiftId);
        m_duty.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(h.clinicId);
        m_duty.FieldByName(QStringLiteral("Time_start")).SetAsInteger(h.timeStart);
        m_duty.FieldByName(QStringLiteral("Time_end")).SetAsInteger(h.timeEnd);
        m_duty.FieldByName(QStringLiteral("Time_slot")).SetAsInteger(h.timeSlot);
        // Set only after the server call has succeeded. AfterPost reads the flag to choose its
        // path and clears it, so the next ordinary row is sent as usual.
        m_holidaySaved = true;
        return;
    }
    const int clinic = m_duty.FieldByName(QStringLiteral("Clinic_id")).AsInteger();
    const int day = m_duty.FieldByName(QStringLiteral("Day_id")).AsInteger();
    if (clinic == 0)
        ShowErrorAbort(Fx->GetBiString(3), GDuty);
    if (!MasterDataRules::IsDay(day))
        ShowErrorAbort(Fx->GetBiString(4), GDuty);
    const int doctor = m_duty.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
    // The shift number is asked for within one doctor, day and clinic, so it has to wait until
    // clinic and day have passed their checks. Edited rows go through here as well as new ones and
    // take a number again.
    m_duty.FieldByName(QStringLiteral("Shift_id"))
        .SetAsInteger(RemoteNextId(QStringLiteral("DoctorDuty"), QStringLiteral("Shift_id"),
                                   DutyShiftCriteria(doctor, day, clinic))
                          .toInt());
}

// Only RemoteCallError is turned into a message and a false result; any other exception goes on to
// the caller. A caller inside a Before handler must abort on false, or the local change would go
// ahead without the server's.
bool TListDoctors::serverStep(const std::function<void()> &step, QWidget *focus)
{
    try {
        step();
        return true;
    } catch (const RemoteCallError &e) {
        // The server's refusals that are the screen's own messages show in the interface language.
        for (const int n : {5, 9}) {
            // The whole text has to be equal. A refusal with even one word more falls through to
            // the "Error: " form, which sets no focus.
            if (doctorStrings().GetString(n, false) == e.message()) {
                ShowError(Fx->GetBiString(n), focus);
                return false;
            }
        }
        ShowError(QStringLiteral("Error: ") + e.message());
        return false;
    }
}

void TListDoctors::Repeat()
{
    // An empty day has nothing to repeat, and a holiday is not copied to the other days. Both end
    // without a message.
    if (!m_duty.Active() || m_duty.IsEmpty() || m_duty.FieldByName(QStringLiteral("IsHoliday")).AsBoolean())
        return;
    requireRight(QStringLiteral("Edit"));
    if (!Sure(Fx->GetBiString(7), false))
        return;
    const int doctor = currentDoctor(), day = m_day;
    // The result is not needed: a refusal has been shown, and the reload that follows shows what
    // the server holds in either case.
    serverStep([&] { MasterDataCalls::RepeatDuty(doctor, day); });
    loadDuty();
}

void TListDoctors::DeleteAllDays()
{
    // No doctor, or a new one without a number, has no stored duty, so neither the right nor the
    // confirmation is asked for.
    if (currentDoctor() < 1)
        return;
    requireRight(QStringLiteral("Delete"));
    if (!Sure(Fx->GetBiString(6), false))
        return;
    const int doctor = currentDoctor();
    serverStep([&] { MasterDataCalls::DeleteAllDuty(doctor); });
    loadDuty();
}

void TListDoctors::CopyToDoc()
{
    requireRight(QStringLiteral("Edit"));
    // Pending edits are saved first, because the server copies what it has stored. The doctor goes
    // before his duty, and his number is read after both, since saving may just have given or
    // changed it.
    if (m_doctors.State() == DataSetState::Edit || m_doctors.State() == DataSetState::Insert)
        m_doctors.Post();
    if (m_duty.Active() && (m_duty.State() == DataSetState::Edit || m_duty.State() == DataSetState::Insert))
        m_duty.Post();
    const int doctor = currentDoctor();
    if (doctor < 1)
        return;
    QString ids;
    // A picker that is unset or returns false ends the copy without a message. The edits posted
    // above stay saved.
    if (!PickDoctors || !PickDoctors(ids))
        return;
    ids = ids.trimmed();
    // A lone comma is a list that names nobody, so it is treated like an empty one.
    if (ids.isEmpty() || ids == QLatin1String(","))
        return;
    QString unknown;
    // The copy can succeed and still report numbers that match no doctor. With unknown "99" the
    // message reads "No doctor has the number(s): 99". After a refusal serverStep has spoken
    // already, and this message is left out.
    if (serverStep([&] { MasterDataCalls::CopyDuty(doctor, ids, &unknown); }) && !unknown.isEmpty())
        ShowMsg(Fx->GetBiString(8).replace(QLatin1String("@1"), unknown));
    loadDuty();
}

void ShowListDoctors()
{
    OpenSingleScreen(QStringLiteral("ListDoctors"), []() -> QWidget * {
        auto *screen = new TListDoctors;
        // The window deletes itself when closed, so no one else may delete it once it is open.
        // Before that, a refused OpenScreen leaves it to be deleted here, and nullptr reports that
        // there is no screen to show.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (!screen->OpenScreen()) {
            delete screen;
            return nullptr;
        }
        return screen;
    });
}
