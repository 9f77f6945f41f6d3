// The classes of one contract.
#include "List_Company_Classes.h"
#include "List_Company_ClassesRules.h"

#include "Contract_Class_Cust.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/MasterListParts.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/patients/ContractRules.h"
#include "client/patients/MasterListsSql.h"
#include "client/services/ContractCalls.h"
#include "common/CurrentAccount.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace patients;

namespace {

// Edits the terms of one contract at three levels: its classes, the group rows of the current
// class and the service rows of the current group. Moving in one level reloads the level below,
// and an open edit below is settled first. The tick boxes and radio buttons are not fields: the
// show methods set them from the row, and the toggle methods and the checks before a post carry
// them back. A class goes to the server before its local post, while group and service rows are
// posted locally and then applied through their providers. OpenScreen must succeed before the
// dialog is run.
const QString screenKey = QStringLiteral("List_Company_Classes");
const QString classesProvider = QStringLiteral("List_Company_Classesdb");
const QString groupRowsProvider = QStringLiteral("List_Company_Classesdbg");
const QString serviceRowsProvider = QStringLiteral("List_Company_Classesdbserv");

// Texts by message number. The numbers are a contract with the code below: the results of
// CheckClassTerms, CheckGroupTerms and CheckServiceTerms are looked up here directly and also
// choose the edit that gets the focus, so renumbering an entry means changing those places too.
const TxBiStrings &classStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("من فضلك أدخل الاسم العربي أو الانجليزي."),
         QStringLiteral("Please enter Arabic or English name.")},
        {3, QStringLiteral("رقم الفئة موجود."), QStringLiteral("Class id exists.")},
        {4, QStringLiteral("تغطية الزيارة غير صحيحة."), QStringLiteral("Incorrect visit coverage.")},
        {5, QStringLiteral("التغطية السنوية غير صحيحة."), QStringLiteral("Incorrect yearly coverage.")},
        {6, QStringLiteral("تغطية المريض المزمن غير صحيحة."), QStringLiteral("Incorrect chronic patient coverage.")},
        {7, QStringLiteral("أقصى تحمل للزيارة غير صحيح"), QStringLiteral("Incorrect Max. bear for visit")},
        {8, QStringLiteral("نسبة الخصم للخدمة الرئيسية غير صحيحة."),
         QStringLiteral("Incorrect Discount(%) for the master service.")},
        {9, QStringLiteral("نسبة التحمل غير صحيحة."), QStringLiteral("Incorrect Bear(%).")},
        {10, QStringLiteral("حدود التحمل غير صحيحة."), QStringLiteral("Incorrect Bear limits.")},
        {11, QStringLiteral("التغطية غير صحيحة."), QStringLiteral("Incorrect Coverage.")},
        {13, QStringLiteral("لا يمكن حذف هذا السجل لأنه مستخدم."),
         QStringLiteral("Can't delete this record because it is already deployed.")},
        {14, QStringLiteral("لا يمكن إضافة فئة جديدة لأن العقد انتهى."),
         QStringLiteral("You Can't add new class as contract is ended.")},
        {15, QStringLiteral("هذا الإعداد سيحل محل إعدادات جميع المجموعات الأخرى في هذه الفئة."),
         QStringLiteral("This setting will override all other group setting in this Class.")},
        {16, QStringLiteral("نسبة الخصم للخدمة المستثناة غير صحيحة."),
         QStringLiteral("Incorrect Discount(%) for the excepted service.")},
        {17, QStringLiteral("سيتم حذف الفئة وربط @1 مريض بها."),
         QStringLiteral("The class will be deleted with the links of its @1 patient(s).")},
    };
    return strings;
}

// A money setting not above 0 shows as an empty edit.
void hideNotSet(ClientDataSet &set, std::initializer_list<const char *> names)
{
    // The hook changes only the displayed text, the field keeps its value: 0 or -1 in Discount
    // gives an empty edit, 12.5 is shown as usual. A name the dataset lacks is skipped.
    for (const char *name : names)
        if (Field *f = set.FindField(QString::fromLatin1(name)))
            f->OnGetText = [](Field &field, QString &text, bool) {
                if (field.IsNull() || field.AsCurrency() <= Currency())
                    text.clear();
            };
    // The edits showed the values when the dataset opened, before the hooks.
    if (set.Active())
        set.UpdateControls();
}

// Keeps null apart from zero: null gives nullopt. Callers that fill a terms row for display turn
// it into -1 with value_or, while those that build a state for the checks pass the nullopt on.
std::optional<Currency> valueOf(const ClientDataSet &set, const char *name)
{
    const Field &f = set.FieldByName(QString::fromLatin1(name));
    if (f.IsNull())
        return std::nullopt;
    return f.AsCurrency();
}

// The reverse of valueOf: nullopt clears the field to null rather than storing 0. The dataset must
// already be in Edit or Insert, which is why the toggle methods call startEdit first.
void setValue(ClientDataSet &set, const char *name, const std::optional<Currency> &value)
{
    Field &f = set.FieldByName(QString::fromLatin1(name));
    if (value)
        f.SetAsCurrency(*value);
    else
        f.Clear();
}

} // namespace

TListCompanyClasses::TListCompanyClasses(int contractId, bool readOnly, QWidget *parent)
    : QDialog(parent), m_contractId(contractId), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("ListCompanyClasses"));
    // Only the default: ShowPatients tests this member before calling it, so it can be replaced or
    // cleared.
    ShowClassPatients = [](int contract, int classId) { ShowContractClassCust(contract, classId); };
    m_classesSource.SetDataSet(&m_classes);
    m_groupRowsSource.SetDataSet(&m_groupRows);
    m_serviceRowsSource.SetDataSet(&m_serviceRows);

    // The group and service buttons are made first: F12 and Ctrl+Del go to
    // the class's buttons while those are enabled.
    QWidget *groups = setupGroupPart();
    QWidget *services = setupServicePart();
    QWidget *classes = setupClassPart();
    auto *layout = new QVBoxLayout(this);
    lbContract = Captioned<TvelLabel>(this, QStringLiteral("lbContract"), QString(), QString());
    lbContract->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(lbContract);
    layout->addWidget(classes);
    auto *rows = new QHBoxLayout;
    rows->addWidget(GGroups);
    rows->addWidget(groups);
    rows->addWidget(services, 1);
    layout->addLayout(rows, 1);
    // The handlers must be in place before OpenScreen opens any dataset. They use Fx for their
    // messages, and Fx is made just below, so nothing may open or edit the datasets inside this
    // constructor.
    hookEvents();

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Contract classes"));
    Fx->setCaption_a(QStringLiteral("الفئات العلاجية لشركة محددة"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(classStrings());
    setFixedSize(1040, 600);
}

TListCompanyClasses::~TListCompanyClasses()
{
    // The datasets and their sources are members and are destroyed before the QDialog base deletes
    // the child widgets. The data controls therefore have to let go of them here, or they would
    // outlive what they point to.
    ReleaseDataControls(this);
}

// Ties the three datasets together. The Before handlers refuse by throwing, which stops the
// operation before the row changes; the After handlers redraw the boxes and reload the dependent
// rows.
void TListCompanyClasses::hookEvents()
{
    m_classes.BeforeInsert = [this](ClientDataSet &) {
        requireRight(QStringLiteral("Add"));
        // In these handlers the read-only flag blocks only new classes; changes and deletes are
        // governed by the rights alone.
        if (m_readOnly)
            ShowErrorAbort(Fx->GetBiString(14));
    };
    m_classes.OnNewRecord = [this](ClientDataSet &d) {
        // Zero is a placeholder: beforeClassPost replaces it with the number the server returns.
        d.FieldByName(QStringLiteral("Class_id")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("Contract_id")).SetAsInteger(m_contractId);
        d.FieldByName(QStringLiteral("Must_pay")).SetAsBoolean(false);
        d.FieldByName(QStringLiteral("IsMaxDayBear")).SetAsBoolean(false);
    };
    // The scroll handler ignores the Insert state, so the boxes are reset for the new row here.
    // The focus goes to the name in the language of the interface.
    m_classes.AfterInsert = [this](ClientDataSet &) {
        showClass();
        (Vel::AppRightToLeft() ? xName_a : xName_e)->setFocus();
    };
    m_classes.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_classes.BeforePost = [this](ClientDataSet &) { beforeClassPost(); };
    m_classes.AfterPost = [this](ClientDataSet &d) {
        // The server holds the class and, for a new one, its rows.
        d.MergeChangeLog();
        showClass();
        // A new class received its group rows on the server during the save, and they become
        // visible only by this reading.
        loadGroupRows();
    };
    m_classes.AfterCancel = [this](ClientDataSet &d) {
        // Cancelling the first class of a contract that has none leaves nothing to show, so the
        // dialog closes. The zero timer lets the dataset finish its cancel before the dialog is
        // rejected.
        if (d.IsEmpty()) {
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        // Cancel restores the fields but not the tick boxes and the enabled edits, which are
        // therefore set again from the row.
        showClass();
    };
    m_classes.BeforeDelete = [this](ClientDataSet &) { beforeClassDelete(); };
    m_classes.AfterDelete = [this](ClientDataSet &d) {
        // The server deleted the class in beforeClassDelete, so here too the log only has to be
        // cleared.
        d.MergeChangeLog();
        showClass();
        loadGroupRows();
    };
    // Open edits of the group and service rows are settled while their class is still current.
    // Later the rows would be reloaded for another class; a post refused by its check also stops
    // the move.
    m_classes.BeforeScroll = [this](ClientDataSet &) {
        m_groupRows.CheckBrowseMode();
        m_serviceRows.CheckBrowseMode();
    };
    m_classes.AfterScroll = [this](ClientDataSet &d) {
        // Outside Browse the row is a new or changing one, and reloading the group rows for it
        // would be premature; the handlers after insert, post and cancel do the display instead.
        if (d.State() != DataSetState::Browse)
            return;
        showClass();
        loadGroupRows();
    };

    // Group rows come into being on the server with their class, so an insert, for instance by
    // moving past the last grid row, is dropped without a message.
    m_groupRows.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_groupRows.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_groupRows.BeforePost = [this](ClientDataSet &) { beforeGroupPost(); };
    // Unlike a class, a group row is checked in beforeGroupPost, posted locally and only then
    // written through its provider.
    m_groupRows.AfterPost = [this](ClientDataSet &d) {
        ApplyAndRefresh(d, groupRowsProvider);
        showGroup();
    };
    m_groupRows.AfterCancel = [this](ClientDataSet &) { showGroup(); };
    m_groupRows.BeforeDelete = [this](ClientDataSet &) { requireRight(QStringLiteral("Delete")); };
    m_groupRows.AfterDelete = [this](ClientDataSet &d) {
        ApplyAndRefresh(d, groupRowsProvider);
        showGroup();
        // The service rows on display belonged to the deleted group, so they are read again for
        // the row that is now current.
        loadServiceRows();
    };
    // Same rule one level down: an open service edit is settled before its group stops being
    // current.
    m_groupRows.BeforeScroll = [this](ClientDataSet &) { m_serviceRows.CheckBrowseMode(); };
    m_groupRows.AfterScroll = [this](ClientDataSet &d) {
        if (d.State() != DataSetState::Browse)
            return;
        showGroup();
        loadServiceRows();
    };

    // Service rows are not added here either; a service is made an exception by flipping the flag
    // on its existing row.
    m_serviceRows.BeforeInsert = [](ClientDataSet &) { throw SilentAbort(); };
    m_serviceRows.BeforeEdit = [this](ClientDataSet &) { requireRight(QStringLiteral("Edit")); };
    m_serviceRows.BeforePost = [this](ClientDataSet &) { beforeServicePost(); };
    m_serviceRows.AfterPost = [this](ClientDataSet &d) {
        ApplyAndRefresh(d, serviceRowsProvider);
        showService();
    };
    m_serviceRows.AfterCancel = [this](ClientDataSet &) { showService(); };
    m_serviceRows.BeforeDelete = [this](ClientDataSet &) { requireRight(QStringLiteral("Delete")); };
    m_serviceRows.AfterDelete = [this](ClientDataSet &d) {
        ApplyAndRefresh(d, serviceRowsProvider);
        showService();
    };
    m_serviceRows.AfterScroll = [this](ClientDataSet &d) {
        if (d.State() == DataSetState::Browse)
            showService();
    };
}

// Opens in order of dependence: the name lists, then the lookup fields that read them, then the
// classes and the rows below them. Returns false when the classes could not be opened, and the
// dialog must then not be run.
bool TListCompanyClasses::OpenScreen()
{
    ColorFormGrids(this);
    const QString where = ContractRules::ContractRowCriteria(m_contractId);
    lbContract->setCaption_a(
        RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Contract_Name_a"), where).toString());
    lbContract->setCaption_e(
        RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Contract_Name_e"), where).toString());
    ClientDataSet *set = &m_services;
    OpenRemoteDataSet(set, QStringLiteral("List_Company_ClassesdbservQ"), MasterListsSql::ServiceNamesSql());
    set = &m_groups;
    OpenRemoteDataSet(set, QStringLiteral("List_Company_Classesdb1"), ClassGroupNamesSql());
    // The rows show the names of their groups and services.
    m_groupRows.Add<StringField>(QStringLiteral("GroupName_a"), 100)
        .SetLookup(&m_groups, QStringLiteral("Group_id"), QStringLiteral("Item_id"), QStringLiteral("Name_a"));
    m_groupRows.Add<StringField>(QStringLiteral("GroupName_e"), 100)
        .SetLookup(&m_groups, QStringLiteral("Group_id"), QStringLiteral("Item_id"), QStringLiteral("Name_e"));
    m_serviceRows.Add<StringField>(QStringLiteral("ServiceName_a"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("name_a"));
    m_serviceRows.Add<StringField>(QStringLiteral("ServiceName_e"), 100)
        .SetLookup(&m_services, QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("Name_e"));
    set = &m_classes;
    OpenRemoteDataSet(set, classesProvider, ContractClassesSql(m_contractId));
    if (!m_classes.Active())
        return false;
    // The hooks need the fields of the open dataset, so this follows the opening; the display and
    // the dependent rows come after it.
    hideNotSet(m_classes, {"Day_Coverage", "Year_Coverage", "Max_Day_Bear"});
    showClass();
    loadGroupRows();
    Fx->Loaded();
    return true;
}

// Returns only when the right is held; otherwise the message is shown and the abort leaves the
// calling handler, cancelling the operation it guards.
void TListCompanyClasses::requireRight(const QString &action) const
{
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(NoPermissionText());
}

// Gives 0 when there is no class and also while a new one is being entered, since it has no number
// yet. After the post the state is Browse again and the number from the server is returned, which
// the reload of the group rows relies on.
int TListCompanyClasses::currentClass() const
{
    if (!m_classes.Active() || m_classes.IsEmpty() || m_classes.State() == DataSetState::Insert)
        return 0;
    return m_classes.FieldByName(QStringLiteral("Class_id")).AsInteger();
}

// Reads the group rows for the current class and continues with the services of the first current
// group. With no class the query is made for class 0. The display hooks are set again after each
// opening.
void TListCompanyClasses::loadGroupRows()
{
    ClientDataSet *set = &m_groupRows;
    OpenRemoteDataSet(set, groupRowsProvider, ClassGroupRowsSql(m_contractId, currentClass()));
    hideNotSet(m_groupRows, {"Discount", "Bear_Percent", "Bear_Amount", "Max_Day_Bear", "Coverage"});
    showGroup();
    loadServiceRows();
}

void TListCompanyClasses::loadServiceRows()
{
    // The group is taken from the current group row, so the group rows must be loaded first;
    // without one the query uses group 0.
    const int group = m_groupRows.Active() && !m_groupRows.IsEmpty()
                          ? m_groupRows.FieldByName(QStringLiteral("Group_id")).AsInteger()
                          : 0;
    ClientDataSet *set = &m_serviceRows;
    OpenRemoteDataSet(set, serviceRowsProvider, ClassServiceRowsSql(m_contractId, currentClass(), group));
    hideNotSet(m_serviceRows, {"Discount", "Bear_Percent", "Bear_Amount", "Coverage"});
    showService();
}

// Sets the class boxes and enables their edits from the current row. Setting a box from code would
// otherwise be taken as a click and start an edit, so m_displaying makes ToggleClassBox return at
// once in the meantime.
void TListCompanyClasses::showClass()
{
    m_displaying = true;
    const bool has = m_classes.Active() && !m_classes.IsEmpty();
    ClassTermsState s;
    if (has) {
        ClassTermsRow row;
        // The shown terms are plain amounts, so null goes in as -1: a null Day_Coverage and a
        // stored -1 are displayed alike.
        row.dayCoverage = valueOf(m_classes, "Day_Coverage").value_or(Currency(-1));
        row.yearCoverage = valueOf(m_classes, "Year_Coverage").value_or(Currency(-1));
        row.maxDayBear = valueOf(m_classes, "Max_Day_Bear").value_or(Currency(-1));
        s = ShownClassTerms(row);
        // A row just being inserted starts from the default state, whatever its fields hold.
        if (m_classes.State() == DataSetState::Insert)
            s = {};
    }
    cbVisit->setChecked(s.visit.on);
    cbYear->setChecked(s.year.on);
    cbMaxBear->setChecked(s.maxBear.on);
    xDay_Coverage->setEnabled(s.visit.on);
    xYear_Coverage->setEnabled(s.year.on);
    xMax_Day_Bear->setEnabled(s.maxBear.on);
    xIsMaxDayBear->setEnabled(s.maxBear.on);
    m_displaying = false;
}

// Collects what the checks need from two places: whether a term is on comes from the boxes and
// radio buttons, its value from the row. Percent and amount have no box of their own; the chosen
// bear type switches them.
GroupTermsState TListCompanyClasses::groupState() const
{
    GroupTermsState s;
    // The index of a radio button is the stored Bear_Type, 0 to 3, so the order of rbBear must
    // agree with BearPercent and BearAmount. With none checked the default type stays.
    for (int i = 0; i < 4; ++i)
        if (rbBear[i]->isChecked())
            s.bearType = i;
    s.discount = {cbDiscount->isChecked(), valueOf(m_groupRows, "Discount")};
    s.percent = {s.bearType == BearPercent, valueOf(m_groupRows, "Bear_Percent")};
    s.limits = {cbLimits->isChecked(), valueOf(m_groupRows, "Max_Day_Bear")};
    s.amount = {s.bearType == BearAmount, valueOf(m_groupRows, "Bear_Amount")};
    s.coverage = {cbCoverage->isChecked(), valueOf(m_groupRows, "Coverage")};
    return s;
}

// Brings the widgets in line with a state without touching the row. The bear type is used as an
// index into rbBear and must be 0 to 3.
void TListCompanyClasses::applyGroupState(const GroupTermsState &s)
{
    m_displaying = true;
    rbBear[s.bearType]->setChecked(true);
    cbDiscount->setChecked(s.discount.on);
    xDiscount->setEnabled(s.discount.on);
    xBear_Percent->setEnabled(s.percentEnabled());
    cbLimits->setEnabled(s.limitsEnabled());
    // The limit box depends on the bear type, and its edit on both: where the type allows no
    // limits, the box is unticked and the edit disabled even if limits.on is set.
    cbLimits->setChecked(s.limitsEnabled() && s.limits.on);
    xGroupMaxBear->setEnabled(s.limitsEnabled() && s.limits.on);
    xBear_Amount->setEnabled(s.amountEnabled());
    cbCoverage->setChecked(s.coverage.on);
    xCoverage->setEnabled(s.coverage.on);
    m_displaying = false;
}

void TListCompanyClasses::showGroup()
{
    const bool has = m_groupRows.Active() && !m_groupRows.IsEmpty();
    gbGroup->setEnabled(has);
    if (!has) {
        gbGroup->setCaption_a(QString());
        gbGroup->setCaption_e(QString());
        // With no group row the widgets go back to the default state, so nothing of the previous
        // group stays on display.
        applyGroupState({});
        return;
    }
    gbGroup->setCaption_a(m_groupRows.FieldByName(QStringLiteral("GroupName_a")).AsString());
    gbGroup->setCaption_e(m_groupRows.FieldByName(QStringLiteral("GroupName_e")).AsString());
    GroupTermsRow row;
    row.bearType = m_groupRows.FieldByName(QStringLiteral("Bear_Type")).AsInteger();
    row.discount = valueOf(m_groupRows, "Discount").value_or(Currency(-1));
    row.bearPercent = valueOf(m_groupRows, "Bear_Percent").value_or(Currency(-1));
    row.bearAmount = valueOf(m_groupRows, "Bear_Amount").value_or(Currency(-1));
    row.maxDayBear = valueOf(m_groupRows, "Max_Day_Bear").value_or(Currency(-1));
    row.coverage = valueOf(m_groupRows, "Coverage").value_or(Currency(-1));
    applyGroupState(ShownGroupTerms(row));
}

// The terms of a service are shown only while its row is marked excepted. For other rows the box
// is hidden and its widgets are left as they were.
void TListCompanyClasses::showService()
{
    const bool excepted = m_serviceRows.Active() && !m_serviceRows.IsEmpty()
                          && m_serviceRows.FieldByName(QStringLiteral("Is_Excepted")).AsBoolean();
    gbService->setVisible(excepted);
    if (!excepted)
        return;
    gbService->setCaption_a(m_serviceRows.FieldByName(QStringLiteral("ServiceName_a")).AsString());
    gbService->setCaption_e(m_serviceRows.FieldByName(QStringLiteral("ServiceName_e")).AsString());
    m_displaying = true;
    const std::pair<TvelCheckBox *, TveldbEdit *> terms[] = {
        {cbSDiscount, xSDiscount}, {cbSPercent, xSPercent}, {cbSAmount, xSAmount}, {cbSCoverage, xSCoverage}};
    // Runs parallel to the pairs above: the field at each index belongs to the tick box and edit
    // at the same index, so both lists must be changed together.
    const char *fields[] = {"Discount", "Bear_Percent", "Bear_Amount", "Coverage"};
    for (int i = 0; i < 4; ++i) {
        const bool on = ShownTerm(valueOf(m_serviceRows, fields[i]).value_or(Currency(-1))).on;
        terms[i].first->setChecked(on);
        terms[i].second->setEnabled(on);
    }
    m_displaying = false;
}

// Does nothing when the row is already in Edit or Insert. From Browse it triggers BeforeEdit, so a
// user without the Edit right is stopped here, before the caller has changed any field.
void TListCompanyClasses::startEdit(ClientDataSet &set)
{
    if (set.State() == DataSetState::Browse)
        set.Edit();
}

// Handles a click on a class box. Clicks are ignored during display and when there is no class.
void TListCompanyClasses::ToggleClassBox(TvelCheckBox *box, bool on)
{
    if (m_displaying || !m_classes.Active() || m_classes.IsEmpty())
        return;
    startEdit(m_classes);
    box->setChecked(on);
    const char *field = box == cbVisit ? "Day_Coverage" : box == cbYear ? "Year_Coverage" : "Max_Day_Bear";
    // The amount is cleared in both directions: ticking starts with an empty edit, unticking drops
    // the old value.
    setValue(m_classes, field, std::nullopt);
    (box == cbVisit ? xDay_Coverage : box == cbYear ? xYear_Coverage : xMax_Day_Bear)->setEnabled(on);
    if (box == cbMaxBear) {
        xIsMaxDayBear->setEnabled(on);
        // The flag only qualifies the maximum bear, so it does not stay set once that term is
        // switched off.
        if (!on)
            m_classes.FieldByName(QStringLiteral("IsMaxDayBear")).SetAsBoolean(false);
    }
}

void TListCompanyClasses::ChooseBear(int bearType)
{
    if (m_displaying || !m_groupRows.Active() || m_groupRows.IsEmpty())
        return;
    startEdit(m_groupRows);
    // The namespace is needed because this method hides the rule function of the same name. The
    // rule gets the present state and the new type and returns which values remain; Discount and
    // Coverage are not written back, as they do not depend on the bear type.
    const GroupTermsState s = patients::ChooseBear(groupState(), bearType);
    setValue(m_groupRows, "Bear_Percent", s.percent.value);
    setValue(m_groupRows, "Max_Day_Bear", s.limits.value);
    setValue(m_groupRows, "Bear_Amount", s.amount.value);
    m_groupRows.FieldByName(QStringLiteral("Bear_Type")).SetAsInteger(s.bearType);
    applyGroupState(s);
}

void TListCompanyClasses::ToggleGroupBox(TvelCheckBox *box, bool on)
{
    if (m_displaying || !m_groupRows.Active() || m_groupRows.IsEmpty())
        return;
    startEdit(m_groupRows);
    // The box must be set before groupState reads it below, or the widgets would be arranged for
    // the old state.
    box->setChecked(on);
    const char *field = box == cbDiscount ? "Discount" : box == cbLimits ? "Max_Day_Bear" : "Coverage";
    // The toggle starts from an empty term, so the former amount is not carried over.
    setValue(m_groupRows, field, ToggleTerm({}, on).value);
    applyGroupState(groupState());
}

void TListCompanyClasses::ToggleServiceBox(TvelCheckBox *box, bool on)
{
    if (m_displaying || !m_serviceRows.Active() || m_serviceRows.IsEmpty())
        return;
    startEdit(m_serviceRows);
    box->setChecked(on);
    const char *field = box == cbSDiscount  ? "Discount"
                        : box == cbSPercent ? "Bear_Percent"
                        : box == cbSAmount  ? "Bear_Amount"
                                            : "Coverage";
    setValue(m_serviceRows, field, std::nullopt);
    (box == cbSDiscount  ? xSDiscount
     : box == cbSPercent ? xSPercent
     : box == cbSAmount  ? xSAmount
                         : xSCoverage)
        ->setEnabled(on);
}

// Checks the class, saves it on the server and writes the saved values back, all before the local
// post. A refusal at any step aborts the post and leaves the row open for correction.
void TListCompanyClasses::beforeClassPost()
{
    Field &number = m_classes.FieldByName(QStringLiteral("Class_id"));
    const bool isNew = m_classes.State() == DataSetState::Insert;
    ContractCalls::ContractClass c;
    c.nameA = m_classes.FieldByName(QStringLiteral("Name_a")).AsString();
    c.nameE = m_classes.FieldByName(QStringLiteral("Name_e")).AsString();
    if (!MasterDataRules::CompleteNames(c.nameA, c.nameE))
        ShowErrorAbort(Fx->GetBiString(1), xName_a);
    ClassTermsState s;
    s.visit = {cbVisit->isChecked(), valueOf(m_classes, "Day_Coverage")};
    s.year = {cbYear->isChecked(), valueOf(m_classes, "Year_Coverage")};
    s.maxBear = {cbMaxBear->isChecked(), valueOf(m_classes, "Max_Day_Bear")};
    s.isMaxDayBear = m_classes.FieldByName(QStringLiteral("IsMaxDayBear")).AsBoolean();
    const int message = CheckClassTerms(s, &c.terms);
    if (message)
        ShowErrorAbort(Fx->GetBiString(message), message == 4   ? xDay_Coverage
                                                 : message == 5 ? xYear_Coverage
                                                                : xMax_Day_Bear);
    c.mustPay = m_classes.FieldByName(QStringLiteral("Must_pay")).AsBoolean();
    // The server needs both numbers to renumber a class: changing 3 to 5 sends old number 3 and
    // new number 5. A new class sends 0 for both and is given its number by the server.
    const int oldId = isNew ? 0 : number.OldValue().toInt();
    c.id = isNew ? 0 : number.AsInteger();
    int saved = 0;
    try {
        saved = ContractCalls::SaveContractClass(m_contractId, oldId, c);
    } catch (const RemoteCallError &e) {
        // The refusal is recognised by its exact English text, so this literal must stay equal to
        // the server's. It is then shown in the user's language, with the focus on the number.
        if (e.message() == QLatin1String("Class id exists."))
            ShowErrorAbort(Fx->GetBiString(3), xClass_id);
        ShowErrorAbort(QStringLiteral("Error: ") + e.message(), xName_a);
    }
    // The row takes the returned number and the names and terms that were sent, so the local copy
    // matches the server without reading it again.
    number.SetAsInteger(saved);
    m_classes.FieldByName(QStringLiteral("Name_a")).SetAsString(c.nameA);
    m_classes.FieldByName(QStringLiteral("Name_e")).SetAsString(c.nameE);
    setValue(m_classes, "Day_Coverage", c.terms.dayCoverage);
    setValue(m_classes, "Year_Coverage", c.terms.yearCoverage);
    setValue(m_classes, "Chronic_Year_Coverage", c.terms.chronicYearCoverage);
    setValue(m_classes, "Max_Day_Bear", c.terms.maxDayBear);
    m_classes.FieldByName(QStringLiteral("IsMaxDayBear")).SetAsBoolean(c.terms.isMaxDayBear);
}

// Refuses a class that bills use, asks for confirmation and deletes on the server before the local
// row goes.
void TListCompanyClasses::beforeClassDelete()
{
    if (!HasPermission(screenKey, u"Delete"))
        ShowErrorAbort(Fx->GetBiString(13));
    const int classId = currentClass();
    const QString criteria = ClassUseCriteria(m_contractId, classId);
    if (RemoteDCount(QStringLiteral("Bills_a"), criteria) > 0)
        ShowErrorAbort(Fx->GetBiString(13));
    // The same criteria count the patients linked to the class for the question: with 12 links, @1
    // becomes 12. Answering no ends the delete without a message.
    const int patients = RemoteDCount(QStringLiteral("Customer_Contracts"), criteria);
    if (!Sure(Fx->GetBiString(17).replace(QLatin1String("@1"), QString::number(patients)), false))
        throw SilentAbort();
    try {
        ContractCalls::DeleteContractClassCascade(m_contractId, classId);
    } catch (const RemoteCallError &e) {
        // Again matched by the server's exact text, since a bill may have been added after the
        // count above. Any refusal aborts, so the local row stays.
        ShowErrorAbort(e.message() == QLatin1String("Can't delete this record because it is already deployed.")
                           ? Fx->GetBiString(13)
                           : QStringLiteral("Error: ") + e.message());
    }
}

void TListCompanyClasses::beforeGroupPost()
{
    GroupTermsRow row;
    const int message = CheckGroupTerms(groupState(), &row);
    if (message) {
        // Messages 8, 10 and 11 each point to one edit. The remaining case concerns the bear
        // value, which sits in the amount or the percent edit depending on the chosen type.
        QWidget *focus = message == 8                      ? xDiscount
                         : message == 10                   ? xGroupMaxBear
                         : message == 11                   ? xCoverage
                         : rbBear[BearAmount]->isChecked() ? xBear_Amount
                                                           : xBear_Percent;
        ShowErrorAbort(Fx->GetBiString(message), focus);
    }
    // The row receives the terms as the check returned them, not as typed, and AfterPost then
    // applies them.
    setValue(m_groupRows, "Discount", row.discount);
    setValue(m_groupRows, "Bear_Percent", row.bearPercent);
    setValue(m_groupRows, "Bear_Amount", row.bearAmount);
    setValue(m_groupRows, "Max_Day_Bear", row.maxDayBear);
    setValue(m_groupRows, "Coverage", row.coverage);
    m_groupRows.FieldByName(QStringLiteral("Bear_Type")).SetAsInteger(row.bearType);
}

void TListCompanyClasses::beforeServicePost()
{
    // Terms count only for an excepted service. Other rows are posted unchecked with their term
    // fields untouched, which lets FlipExcepted switch an exception off whatever its terms hold.
    if (!m_serviceRows.FieldByName(QStringLiteral("Is_Excepted")).AsBoolean())
        return;
    ServiceTermsState s;
    s.discount = {cbSDiscount->isChecked(), valueOf(m_serviceRows, "Discount")};
    s.percent = {cbSPercent->isChecked(), valueOf(m_serviceRows, "Bear_Percent")};
    s.amount = {cbSAmount->isChecked(), valueOf(m_serviceRows, "Bear_Amount")};
    s.coverage = {cbSCoverage->isChecked(), valueOf(m_serviceRows, "Coverage")};
    ServiceTermsRow row;
    const int message = CheckServiceTerms(s, &row);
    if (message)
        ShowErrorAbort(Fx->GetBiString(message), message == 16 ? xSDiscount : message == 11 ? xSCoverage : xSPercent);
    setValue(m_serviceRows, "Discount", row.discount);
    setValue(m_serviceRows, "Bear_Percent", row.bearPercent);
    setValue(m_serviceRows, "Bear_Amount", row.bearAmount);
    setValue(m_serviceRows, "Coverage", row.coverage);
}

// Changes the flag and posts at once, so there is no separate save. The terms box is hidden first,
// and showService shows it again after the post if the service is now excepted.
void TListCompanyClasses::FlipExcepted()
{
    if (!m_serviceRows.Active() || m_serviceRows.IsEmpty())
        return;
    startEdit(m_serviceRows);
    Field &flag = m_serviceRows.FieldByName(QStringLiteral("Is_Excepted"));
    flag.SetAsBoolean(!flag.AsBoolean());
    gbService->setVisible(false);
    m_serviceRows.Post();
}

void TListCompanyClasses::CopyToAllGroups()
{
    if (!m_groupRows.Active() || m_groupRows.IsEmpty())
        return;
    // Remembered because the reload at the end reopens the rows; Locate then returns to this
    // group.
    const int group = m_groupRows.FieldByName(QStringLiteral("Group_id")).AsInteger();
    if (Sure(Fx->GetBiString(15), false)) {
        requireRight(QStringLiteral("Edit"));
        // What is copied is what the checks let be saved.
        m_groupRows.CheckBrowseMode();
        try {
            ContractCalls::CopyGroupTermsToAll(m_contractId, currentClass(), group);
        } catch (const RemoteCallError &e) {
            // This error does not abort, so the rows are still read again and show what the server
            // holds.
            ShowError(QStringLiteral("Error: ") + e.message());
        }
    } else if (IsEditing(m_groupRows)) {
        // Declining the copy also discards the unsaved changes of the group row.
        m_groupRows.Cancel();
    }
    loadGroupRows();
    m_groupRows.Locate(QStringLiteral("Group_id"), group);
}

void TListCompanyClasses::ShowPatients()
{
    const int classId = currentClass();
    // A class still being entered has number 0 and no patients to show.
    if (classId > 0 && ShowClassPatients)
        ShowClassPatients(m_contractId, classId);
}

void ShowListCompanyClasses(int contractId, bool readOnly)
{
    // Runs modally and returns when the dialog is closed. When OpenScreen fails, no window
    // appears.
    TListCompanyClasses screen(contractId, readOnly, QApplication::activeWindow());
    if (screen.OpenScreen())
        screen.exec();
}
