// The company claims' window.
#include "client/diagnostics/Company_Claim.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/diagnostics/CompanyClaimCalls.h"
#include "client/diagnostics/Company_ClaimRules.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/reports/Rep_505.h"
#include "client/services/ListFills.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QCloseEvent>
#include <utility>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace billing;
using namespace CompanyClaimRules;

namespace {

// One key serves three purposes here: the rights checks, the name under which the claims are
// opened, and the screen's registration in ShowCompanyClaim.
const QString screenKey = QStringLiteral("Company_Claim");

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

WorkingCalendar workingCalendar()
{
    // Built from SetupData at each call, so a changed setting counts from the next call on.
    // openClaims and calcFields take one copy and use it for their whole pass.
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

} // namespace

const TxBiStrings &TCompanyClaimForm::Strings()
{
    static const TxBiStrings strings{
        {MsgCount, QStringLiteral("عدد الفواتير داخل المطالبة="), QStringLiteral("Record count inside claim=")},
        {MsgDeleteQuestion, QStringLiteral("سيتم حذف فواتير المطالبة من تاريخ (@1) إلى تاريخ (@2)."),
         QStringLiteral("Claims bills from date (@1) To date (@2) will deleted.")},
        CloseQuestionItem(MsgCloseQuestion),
    };
    return strings;
}

TCompanyClaimForm::TCompanyClaimForm(QWidget *parent) : QWidget(parent)
{
    // Open puts this name in front of the error messages it shows.
    setObjectName(QStringLiteral("CompanyClaimForm"));
    m_db.SetName(QStringLiteral("Q1"));
    m_ds.SetDataSet(&m_db);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    Fx->setCaption_e(QStringLiteral("Company Claims"));
    Fx->setCaption_a(QStringLiteral("مطالبات الشركات"));
    // The controls must exist before the hooks are set: the state and data hooks reach for
    // cbContract and the contract's boxes.
    build();
    hookEvents();
}

// The members m_ds and m_db are destroyed before the QWidget base deletes the child controls, so
// the controls would outlive the data source they point to. The hooks are cleared first, so that
// nothing raised while detaching runs code that uses those controls.
TCompanyClaimForm::~TCompanyClaimForm()
{
    // The controls let go of the data source before it goes.
    m_ds.OnDataChange = nullptr;
    m_ds.OnStateChange = nullptr;
    DetachDataControls(this);
}

void TCompanyClaimForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, QStringLiteral("Company Claims"), QStringLiteral("مطالبات الشركات")));

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    const auto button = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        // The data source is handed to the button along with the action and the state in which it
        // is enabled, so hookEvents needs no enabling code for the toolbar.
        b = NewDataActionButton(this, m_ds, name, english, arabic, action, when, key, 58);
        bar->addWidget(b);
    };
    using A = TxActionType;
    using W = TxEnabledWhenType;
    button(btnFirst, "btnFirst", "First", "الأول", A::atFirst, W::txBrowsingNotEmpty, {});
    button(btnPrior, "btnPrior", "Prior", "السابق", A::atPrior, W::txBrowsingNotEmpty, QKeyCombination(Qt::Key_PageUp));
    button(btnNext, "btnNext", "Next", "التالي", A::atNext, W::txBrowsingNotEmpty, QKeyCombination(Qt::Key_PageDown));
    button(btnLast, "btnLast", "Last", "الأخير", A::atLast, W::txBrowsingNotEmpty, {});
    button(btnNew, "btnNew", "New", "جديد", A::atAdd, W::txBrowsing, QKeyCombination(Qt::Key_F4));
    button(btnSave, "btnSave", "Save", "حفظ", A::atSave, W::txEditing, QKeyCombination(Qt::Key_F12));
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", A::atCancel, W::txEditing,
           QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    button(btnDelete, "btnDelete", "Delete", "حذف", A::atDelete, W::txBrowsingNotEmpty,
           QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    button(btnPrint, "btnPrint", "Print", "طباعة", A::atUserOnClick, W::txBrowsingNotEmpty,
           QKeyCombination(Qt::Key_F10));
    button(btnRefresh, "btnRefresh", "Refresh", "تحديث", A::atUserOnClick, W::txBrowsing,
           QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    btnClose = NewCloseButton(this, 58);
    bar->addWidget(btnClose);
    bar->addStretch();
    layout->addLayout(bar);
    // Print and Refresh are atUserOnClick buttons, so their work is connected here, while the
    // other data buttons carry a dataset action. RunGuarded stands around it because Reload can
    // throw SilentAbort, and an exception must not leave a Qt slot.
    connect(btnPrint, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { print(); }); });
    connect(btnRefresh, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { Reload(); }); });

    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    const auto edit = [this](TveldbEdit *&e, const char *name, const char *column, bool readOnly) {
        e = NewRecordEdit(this, m_ds, name, column, readOnly, 120);
    };
    const auto picker = [this](TvelSpeedButton *&b, const char *name, const char *column) {
        b = NewPickerButton(this, name);
        // The click handler outlives build(), so it captures the column pointer by value; a
        // reference to the parameter would dangle. The pointer itself stays valid because the
        // callers pass string literals.
        connect(b, &TvelSpeedButton::Click, this, [this, column] {
            const int picked = PickDateToday(SetupData.UseHijri);
            // 0 means that no day was picked; the claim is then not put into edit.
            if (picked != 0)
                RunGuarded([&] { SetDate(field(column), picked); });
        });
    };
    // Read-only, because the number comes from the server's answer to the save. The company and
    // the contract's dates below are read-only too, since calcFields derives them from the
    // contract.
    edit(xClaim_id, "xClaim_id", "Claim_id", true);
    // The English column is only the starting value; Open sets the column again once the language
    // is known.
    edit(xCompanyName, "xCompanyName", "CompanyName_e", true);
    edit(xDate_Start, "xDate_Start", "Date_Start", true);
    edit(xDate_Stop, "xDate_Stop", "Date_Stop", true);
    edit(xClaim_Date, "xClaim_Date", "Claim_Date", false);
    edit(xDate_From, "xDate_From", "Date_From", false);
    edit(xDate_To, "xDate_To", "Date_To", false);
    picker(btnClaimDate, "btnClaimDate", "Claim_Date");
    picker(btnDateFrom, "btnDateFrom", "Date_From");
    picker(btnDateTo, "btnDateTo", "Date_To");
    cbContract = new TveldbFixedDropList(this);
    cbContract->setObjectName(QStringLiteral("cbContract"));
    cbContract->setDataSource(&m_ds);
    cbContract->setDataField(QStringLiteral("Contract_id"));
    // Disabled until OnStateChange sees the dataset enter Insert.
    cbContract->setEnabled(false);
    cbContract->setFixedWidth(420);

    auto *grid = new QGridLayout;
    grid->addWidget(label("lbClaim_id", "Claim no. :", "رقم المطالبة :"), 0, 0);
    grid->addWidget(xClaim_id, 0, 1);
    grid->addWidget(label("lbClaim_Date", "Claim date :", "تاريخ المطالبة :"), 0, 2);
    grid->addLayout(BoxWithButton(xClaim_Date, btnClaimDate), 0, 3);
    grid->addWidget(label("lbContract", "Contract :", "العقد :"), 1, 0);
    grid->addWidget(cbContract, 1, 1, 1, 3);
    grid->addWidget(label("lbCompany", "Company :", "الشركة :"), 2, 0);
    grid->addWidget(xCompanyName, 2, 1, 1, 3);
    grid->addWidget(label("lbDate_Start", "Contract start :", "بداية العقد :"), 3, 0);
    grid->addWidget(xDate_Start, 3, 1);
    grid->addWidget(label("lbDate_Stop", "Contract end :", "نهاية العقد :"), 3, 2);
    grid->addWidget(xDate_Stop, 3, 3);
    grid->addWidget(label("lbDate_From", "From date :", "من تاريخ :"), 4, 0);
    grid->addLayout(BoxWithButton(xDate_From, btnDateFrom), 4, 1);
    grid->addWidget(label("lbDate_To", "To date :", "إلى تاريخ :"), 4, 2);
    grid->addLayout(BoxWithButton(xDate_To, btnDateTo), 4, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    lbCount = new QLabel(QStringLiteral(" "), this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    lbCount->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(lbCount);
    setFixedSize(760, 250);
}

void TCompanyClaimForm::hookEvents()
{
    m_db.BeforeInsert = [](ClientDataSet &) { CheckAdd(screenKey); };
    m_db.BeforeEdit = [](ClientDataSet &) { CheckEdit(screenKey); };
    m_db.OnNewRecord = [](ClientDataSet &set) {
        // Numbered by the server inside the save, so no number is used up by a cancel.
        set.FieldByName(QStringLiteral("Claim_id")).SetAsInteger(0);
        // 0 stands for no contract chosen: beforePost then reads no other claims and checks the
        // period against an empty Contract.
        set.FieldByName(QStringLiteral("Contract_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Claim_Date")).SetAsInteger(TodayIntDate(workingCalendar()));
        set.FieldByName(QStringLiteral("Date_From")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Date_To")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Bills_Count")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Claim_Type")).SetAsInteger(0);
    };
    // The server save takes place before the local post, so an exception from it stops the post
    // and leaves the user's entries in edit.
    m_db.BeforePost = [this](ClientDataSet &) { beforePost(); };
    m_db.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog(); // the server holds it already
        showCount();
    };
    // As with the save, the server deletes first; the local row goes only if beforeDelete returns
    // without throwing.
    m_db.BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    m_db.AfterDelete = [this](ClientDataSet &set) {
        // The server has already deleted the claim, so the deletion must not stay in the change
        // log as a pending change.
        set.MergeChangeLog();
        showCount();
    };
    // While a claim is being entered or edited showCount leaves the label blank; cancelling brings
    // back the number for the claim shown again.
    m_db.AfterCancel = [this](ClientDataSet &) { showCount(); };
    // Each move to another claim asks the server for its invoice count, which is why openClaims
    // switches this hook off during its loop.
    m_db.AfterScroll = [this](ClientDataSet &) { showCount(); };
    m_db.OnCalcFields = [this](ClientDataSet &) { calcFields(); };
    // A saved claim keeps its contract: the list takes a choice only for a new one.
    m_ds.OnStateChange = [this](DataSource &) { cbContract->setEnabled(m_db.State() == DataSetState::Insert); };
    m_ds.OnDataChange = [this](DataSource &, Field *changed) {
        // The company and the contract's period are calculated from Contract_id, so their boxes
        // are reset when another contract is chosen. The test for a null field comes first because
        // the following tests read from it, and the kind test leaves out the calculated fields
        // themselves.
        if (changed && changed->Kind() == FieldKind::Data && changed->FieldName() == QLatin1String("Contract_id"))
            for (TveldbEdit *e : {xCompanyName, xDate_Start, xDate_Stop})
                e->dataLink().Reset();
    };
}

void TCompanyClaimForm::loadContracts()
{
    ClientDataSet contracts;
    ClientDataSet *set = &contracts;
    OpenRemoteDataSet(set, QStringLiteral("Company_ClaimQ"), ContractsSql());
    // Open turns this exception into false, while Reload passes it on to its caller.
    if (!contracts.Active())
        throw SilentAbort();
    // Emptied only after the read has succeeded, so a failed refresh keeps the contracts that
    // calcFields and beforePost look up.
    m_contracts.clear();
    for (contracts.First(); !contracts.Eof(); contracts.Next()) {
        const auto value = [&](const char *name) -> Field & { return contracts.FieldByName(field(name)); };
        // The values follow the order of Contract's members: start, stop, adjust, Arabic name,
        // English name. The three integers and the two strings could be swapped without a compile
        // error.
        m_contracts.insert(value("contract_id").AsInteger(),
                           {value("Date_Start").AsInteger(), value("Date_Stop").AsInteger(),
                            value("iAdjust").AsInteger(), value("Name_a").AsString(), value("name_e").AsString()});
    }
}

bool TCompanyClaimForm::Open()
{
    try {
        // The language first: the lists then show their items of it.
        Fx->Loaded();
        xCompanyName->setDataField(Vel::AppRightToLeft() ? QStringLiteral("CompanyName_a")
                                                         : QStringLiteral("CompanyName_e"));
        FillDropListFromProvider(*cbContract, ContractListSql(), QStringLiteral("Contract_id"),
                                 QStringLiteral("Contract_Name_e"), QStringLiteral("Contract_Name_a"));
        // Must come before openClaims, because calcFields takes the company and the contract's
        // period from m_contracts.
        loadContracts();
        // The calculated columns are added before the claims are opened, and only once: a second
        // Open finds Date_Start and skips all four.
        if (!m_db.FindField(QStringLiteral("Date_Start"))) {
            for (const char *name : {"Date_Start", "Date_Stop"})
                m_db.Add<IntegerDateField>(field(name)).SetFieldKind(FieldKind::Calculated);
            for (const char *name : {"CompanyName_a", "CompanyName_e"})
                m_db.Add<StringField>(field(name), 100).SetFieldKind(FieldKind::Calculated);
        }
        if (!openClaims())
            return false;
        for (TveldbEdit *e : {xClaim_Date, xDate_From, xDate_To, xDate_Start, xDate_Stop})
            e->dataLink().Reset();
    } catch (const SilentAbort &) {
        // Caught ahead of std::exception so that a silent abort ends the opening without a
        // message.
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    // Needed here because openClaims moves to the first row with AfterScroll switched off.
    showCount();
    return true;
}

void TCompanyClaimForm::Reload()
{
    // Remembered before the read replaces the rows. 0 stands for an empty list or a new claim that
    // has no number yet, and then no claim is looked for afterwards.
    const int current = m_db.IsEmpty() ? 0 : intField("Claim_id");
    // Read again along with the claims, so that a contract changed meanwhile shows its new period
    // and company.
    loadContracts();
    if (!openClaims())
        throw SilentAbort();
    // openClaims leaves the cursor on the first row, so the claim shown before has to be found
    // again by its number.
    if (current != 0)
        m_db.Locate(QStringLiteral("Claim_id"), current);
    for (TveldbEdit *e : {xClaim_Date, xDate_From, xDate_To, xDate_Start, xDate_Stop})
        e->dataLink().Reset();
    showCount();
}

bool TCompanyClaimForm::openClaims()
{
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, screenKey, ClaimsSql());
    // Emptied with each reading, so dates from an earlier reading cannot be taken for the current
    // ones in a later save.
    m_stored.clear();
    if (!m_db.Active())
        return false;
    // The rows are rewritten in the working calendar on the screen only: the
    // hooks that save, check rights and count stay off meanwhile, and the
    // change log is merged, so nothing goes to the server.
    const WorkingCalendar calendar = workingCalendar();
    const auto beforeEdit = std::exchange(m_db.BeforeEdit, nullptr);
    const auto beforePost = std::exchange(m_db.BeforePost, nullptr);
    const auto afterPost = std::exchange(m_db.AfterPost, nullptr);
    const auto afterScroll = std::exchange(m_db.AfterScroll, nullptr);
    // Keeps the boxes from following the cursor through the rows while they are rewritten.
    m_db.DisableControls();
    for (m_db.First(); !m_db.Eof(); m_db.Next()) {
        // Taken before Edit, because the same fields are overwritten below. beforePost later sends
        // these untouched values as the claim's original dates.
        const StoredDates stored{intField("Claim_Date"), intField("Date_From"), intField("Date_To")};
        // Also read before the overwrite: the row's own adjustment is needed to tell which days
        // its three dates name.
        const int adjust = intField("iAdjust");
        m_stored.insert(intField("Claim_id"), stored);
        const auto shown = [&](int date) { return ShownClaimDate(date, adjust, calendar); };
        m_db.Edit();
        m_db.FieldByName(QStringLiteral("Claim_Date")).SetAsInteger(shown(stored.claimDate));
        m_db.FieldByName(QStringLiteral("Date_From")).SetAsInteger(shown(stored.dateFrom));
        m_db.FieldByName(QStringLiteral("Date_To")).SetAsInteger(shown(stored.dateTo));
        // The dates are now in the working calendar, so the row's adjustment must say so too;
        // print hands this value on together with the dates.
        m_db.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(calendar.iHijriAdjust);
        m_db.Post();
    }
    m_db.MergeChangeLog();
    // Comes before the hooks return, so no count is fetched here; Open and Reload call showCount
    // themselves.
    m_db.First();
    m_db.BeforeEdit = beforeEdit;
    m_db.BeforePost = beforePost;
    m_db.AfterPost = afterPost;
    m_db.AfterScroll = afterScroll;
    m_db.EnableControls();
    return true;
}

int TCompanyClaimForm::intField(const char *name) const
{
    return m_db.FieldByName(field(name)).AsInteger();
}

void TCompanyClaimForm::SetDate(const QString &fieldName, int date)
{
    // A claim already in edit or insert just takes the date. From browsing, an empty list gets a
    // new claim with the defaults of OnNewRecord, and otherwise the current claim goes into edit,
    // each with its rights check.
    if (m_db.State() == DataSetState::Browse) {
        if (m_db.IsEmpty())
            m_db.Append();
        else
            m_db.Edit();
    }
    m_db.FieldByName(fieldName).SetAsInteger(date);
}

QWidget *TCompanyClaimForm::box(int which) const
{
    // The number is a ClaimBox passed as int. DateFrom and any value not listed fall through to
    // the From box, so the result is not null once build() has run.
    switch (ClaimBox(which)) {
    case ClaimBox::Contract:
        return cbContract;
    case ClaimBox::ClaimDate:
        return xClaim_Date;
    case ClaimBox::DateTo:
        return xDate_To;
    case ClaimBox::DateFrom:
        break;
    }
    return xDate_From;
}

// Checks the period here, sends the claim to the server, then writes the answer into the row about
// to be posted. A refusal or a failed call ends in an exception, so the local row is posted only
// after the server has saved it.
void TCompanyClaimForm::beforePost()
{
    const bool arabic = Vel::AppRightToLeft();
    ClaimSaveRequest request;
    // The period as typed, in the working calendar; the server writes it
    // under the adjustment in force.
    request.claim = {intField("Claim_id"),  intField("Contract_id"), intField("Claim_Date"),
                     intField("Date_From"), intField("Date_To"),     SetupData.iHijriAdjust};
    // Number 0 marks a new claim, which has no earlier state to compare and goes without an
    // original.
    if (request.claim.claimId != 0) {
        // The dates as the table held them when read (the screen shows them
        // in the working calendar): the server refuses the save when another
        // user changed them meanwhile.
        const StoredDates read = m_stored.value(request.claim.claimId);
        // The contract comes from OldValue, since the field may already hold an edit. The dates
        // cannot come from there: openClaims rewrote them for the screen and merged the log, so
        // OldValue would give the shown dates and not those in the table.
        request.original = ClaimPeriod{request.claim.claimId, m_db.FieldByName(field("Contract_id")).OldValue().toInt(),
                                       read.claimDate, read.dateFrom, read.dateTo};
    }
    // The server checks again against its own today.
    const long long today = days::RealDay(TodayIntDate(workingCalendar()), SetupData.iHijriAdjust);
    // The contract's other claims as stored now; the server asks again inside its save.
    QList<ClaimPeriod> stored;
    // Without a contract there are no other claims to compare with; the list stays empty and the
    // check runs all the same.
    if (request.claim.contractId > 0) {
        ClientDataSet others;
        ClientDataSet *set = &others;
        OpenRemoteDataSet(set, QStringLiteral("Company_ClaimP"), ContractClaimsSql(request.claim.contractId));
        // If the other claims cannot be read, the save stops here, as a check against an empty
        // list could let an overlap pass.
        if (!others.Active())
            throw SilentAbort();
        for (others.First(); !others.Eof(); others.Next()) {
            const auto value = [&](const char *name) { return others.FieldByName(field(name)).AsInteger(); };
            // Each claim brings its own iAdjust, because claims may have been written under
            // different Hijri adjustments and their dates compare only as real days.
            stored << ClaimPeriod{value("Claim_id"),  value("Contract_id"), value("Claim_Date"),
                                  value("Date_From"), value("Date_To"),     value("iAdjust")};
        }
    }
    // A number not in m_contracts gives a Contract with zero dates and empty names, and the check
    // works on that.
    const Contract contract = m_contracts.value(request.claim.contractId);
    const ClaimPeriodFault fault =
        ClaimPeriodCheck(today, contract.start, contract.stop, contract.adjust, stored).check(request.claim);
    // The fault chooses both the message and the box that the user is led back to.
    if (fault != ClaimPeriodFault::None)
        ShowErrorAbort(ClaimPeriodCheck::message(fault, arabic), box(int(FocusOf(fault))));
    ClaimAnswer answer;
    try {
        answer = CompanyClaimCalls::SaveClaim(request);
    } catch (const RemoteCallError &e) {
        // A call that failed is shown as an error and aborts the post, so the entries stay on the
        // screen and the save can be tried again.
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    // Only a Period refusal is matched to a box by its fault; for other refusals no box is passed.
    if (!answer.ok())
        ShowErrorAbort(ClaimAnswerText(answer, arabic),
                       answer.refusal == ClaimRefusal::Period ? box(int(FocusOf(answer.fault))) : nullptr);
    // A new claim still holds 0 here and takes the server's number: if the answer says 57, the row
    // is posted as claim 57, and later edits, counts and deletes use that number.
    m_db.FieldByName(QStringLiteral("Claim_id")).SetAsInteger(answer.claimId);
    // The server wrote the dates as sent, under the adjustment of the day.
    m_db.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(request.claim.adjust);
    // The dates just sent are now what the table holds. Without this, a second edit in the same
    // window would send the old dates as the original: after a change of Date_To from A to B, a
    // change to C must name B, or the server would take it for another user's change and refuse.
    m_stored.insert(answer.claimId, {request.claim.claimDate, request.claim.dateFrom, request.claim.dateTo});
}

void TCompanyClaimForm::beforeDelete()
{
    // The right is checked before the question, so a user without it is not asked to confirm.
    CheckDelete(screenKey);
    // Names the period as the row holds it, in the working calendar. A refusal by the user aborts
    // silently, and neither the server nor the local row is touched.
    if (!Sure(DeleteQuestion(Fx->GetBiString(MsgDeleteQuestion), intField("Date_From"), intField("Date_To")), false))
        throw SilentAbort();
    ClaimAnswer answer;
    try {
        answer = CompanyClaimCalls::DeleteClaim(intField("Claim_id"));
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    // No box is passed along, since a delete has no entry to correct.
    if (!answer.ok())
        ShowErrorAbort(ClaimAnswerText(answer, Vel::AppRightToLeft()));
}

void TCompanyClaimForm::calcFields()
{
    // A contract number that is not in the map, such as the 0 of a new claim, gives empty company
    // names and zero dates to convert.
    const Contract contract = m_contracts.value(intField("Contract_id"));
    // The contract's period in the working calendar, beside the claim's
    // dates, whichever calendar the contract was written in.
    const WorkingCalendar calendar = workingCalendar();
    // Uses the contract's adjustment and not the claim's, because the two records may have been
    // written under different ones.
    const auto shown = [&](int date) { return ShownClaimDate(date, contract.adjust, calendar); };
    m_db.FieldByName(QStringLiteral("Date_Start")).SetAsInteger(shown(contract.start));
    m_db.FieldByName(QStringLiteral("Date_Stop")).SetAsInteger(shown(contract.stop));
    m_db.FieldByName(QStringLiteral("CompanyName_a")).SetAsString(contract.companyA);
    m_db.FieldByName(QStringLiteral("CompanyName_e")).SetAsString(contract.companyE);
}

void TCompanyClaimForm::showCount()
{
    // Left empty unless a numbered claim is being browsed, so an empty list, a new claim or one in
    // edit asks the server nothing. Claim 57 in browse counts the rows of Bills_a that match its
    // criteria.
    std::optional<int> count;
    const int claim = m_db.IsEmpty() ? 0 : intField("Claim_id");
    if (claim > 0 && m_db.State() == DataSetState::Browse) {
        try {
            count = RemoteDCount(QStringLiteral("Bills_a"), ClaimBillsCriteria(claim));
        } catch (const std::exception &) {
            count.reset(); // the label stays blank when the count cannot be read
        }
    }
    lbCount->setText(CountText(Fx->GetBiString(MsgCount), count));
}

void TCompanyClaimForm::print()
{
    // The dates and iAdjust come from the same row and belong together: openClaims and beforePost
    // both set the adjustment to the one its dates are shown in. The English company name goes
    // before the Arabic one.
    PrintRep505(intField("Date_From"), intField("Date_To"), intField("iAdjust"), intField("Claim_id"),
                m_db.FieldByName(QStringLiteral("CompanyName_e")).AsString(),
                m_db.FieldByName(QStringLiteral("CompanyName_a")).AsString(), intField("Contract_id"));
}

void TCompanyClaimForm::closeEvent(QCloseEvent *event)
{
    // The base class handles the event only when CloseOverEditAsked answers true, so a change in
    // progress is not dropped without the question.
    if (CloseOverEditAsked(event, m_db, Fx->GetBiString(MsgCloseQuestion)))
        QWidget::closeEvent(event);
}

void ShowCompanyClaim()
{
    // The second argument equals the object name set in the constructor; a change to one needs the
    // same change to the other.
    ShowScreenOnce<TCompanyClaimForm>(screenKey, QStringLiteral("CompanyClaimForm"));
}
