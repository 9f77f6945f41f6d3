// The X-ray and ultrasound forms' shared window.
#include "client/diagnostics/RadiologyForm.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/DiagnosticsCalls.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/patients/Cust_Select.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

using namespace diagnostics;
using namespace RadiologyRules;

namespace {} // namespace

// Shows one radiology report in a window and carries it between a client dataset and the
// diagnostics service. ShowRadiologyForm checks the open right, settles the patient, and has the
// form made and opened; Open fills the doctor lists, loads the report and starts a new row when
// the number is 0. The controls work on the dataset, whose events hold the rules: they fill a new
// row, refuse an edit that is not allowed, and save to the server before the row is posted
// locally. The kind given to the constructor selects the screen key and the query.
const TxBiStrings &TRadiologyForm::Strings()
{
    // Built on the first call and shared by later ones. Three messages take their wording from
    // DiagnosticsRefusalText, so the same refusal reads alike wherever that text is used.
    static const TxBiStrings strings{
        {MsgNoDeleteRight, QStringLiteral("ليس لديك صلاحية الحذف."),
         QStringLiteral("You don't have permition to delete.")},
        {MsgNoEditRight, QStringLiteral("ليس لديك صلاحية التعديل."),
         QStringLiteral("You don't have permition to edit.")},
        {MsgVoided, DiagnosticsRefusalText(DiagnosticsRefusal::RecordDeleted, true),
         DiagnosticsRefusalText(DiagnosticsRefusal::RecordDeleted, false)},
        {MsgReferenceDoctor, DiagnosticsRefusalText(DiagnosticsRefusal::ReferenceDoctor, true),
         DiagnosticsRefusalText(DiagnosticsRefusal::ReferenceDoctor, false)},
        {MsgRadiologist, DiagnosticsRefusalText(DiagnosticsRefusal::Radiologist, true),
         DiagnosticsRefusalText(DiagnosticsRefusal::Radiologist, false)},
        {MsgDeletedStatus, QStringLiteral("هذا السجل محذوف."), QStringLiteral("This record is deleted.")},
    };
    return strings;
}

// Builds the controls only; no report is read until Open. The number 0 means a new report, and the
// patient is used only for such a row, in newRecord.
TRadiologyForm::TRadiologyForm(DiagnosticKind kind, int number, Currency patient, const QString &objectName,
                               const QString &caption_e, const QString &caption_a, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_number(number), m_patient(patient)
{
    setObjectName(objectName);
    m_ds.SetDataSet(&m_db);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    Fx->setCaption_e(caption_e);
    Fx->setCaption_a(caption_a);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *heading = new QHBoxLayout;
    heading->addWidget(CaptionPanel(this, caption_e, caption_a), 1);
    btnHeadClose =
        NewBarButton(this, "btnHeadClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    heading->addWidget(btnHeadClose);
    layout->addLayout(heading);
    buildToolbar(layout);
    auto *grid = new QGridLayout;
    buildHeader(grid);
    layout->addLayout(grid);
    // The space below the header, with all the stretch, so that what is added here takes the
    // height left over.
    m_content = new QVBoxLayout;
    layout->addLayout(m_content, 1);
    // Comes after buildHeader because the hooks are given xCustName and xTimeStr, which must exist
    // by then.
    hookEvents();
    resize(640, 520);
}

TRadiologyForm::~TRadiologyForm()
{
    // The controls let go of the data source before it goes.
    m_ds.OnDataChange = nullptr;
    // The QWidget base deletes the child controls only after this class's members are destroyed,
    // so a control still bound at that point would reach a data source that is gone.
    DetachDataControls(this);
}

// The dataset's state enables the buttons: Save and Cancel while a row is being edited, Delete and
// Print while browsing a row, Refresh while browsing even with no row.
void TRadiologyForm::buildToolbar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    // The button is taken by reference to its pointer, so one call both creates it and sets the
    // member.
    const auto button = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = NewDataActionButton(this, m_ds, name, english, arabic, action, when, key);
        bar->addWidget(b);
    };
    button(btnDelete, "btnDelete", "Delete", "حذف", TxActionType::atUserOnClick, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", TxActionType::atCancel, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    button(btnSave, "btnSave", "Save", "حفظ", TxActionType::atSave, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::Key_F12));
    // Escape already closes the window through btnHeadClose; this button has no key of its own.
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(), [this] { close(); });
    btnClose->setMinimumWidth(64);
    bar->addWidget(btnClose);
    button(btnPrint, "btnPrint", "Print", "طباعة", TxActionType::atUserOnClick, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::Key_F10));
    button(btnRefresh, "btnRefresh", "Refresh", "تحديث", TxActionType::atUserOnClick, TxEnabledWhenType::txBrowsing,
           QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    bar->addStretch();
    layout->addLayout(bar);
    // These three are atUserOnClick buttons, so their work is connected here. Save and Cancel
    // carry their own action types, and a save reaches the server through beforePost.
    connect(btnDelete, &TveldbSpeedButton::Click, this, [this] { Delete(); });
    connect(btnPrint, &TveldbSpeedButton::Click, this, [this] { Print(); });
    connect(btnRefresh, &TveldbSpeedButton::Click, this, [this] { Refresh(); });
}

void TRadiologyForm::buildHeader(QGridLayout *grid)
{
    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, name, english, arabic);
    };
    xTrans_Id = NewRecordEdit(this, m_ds, "xTrans_Id", "Trans_Id", true, 120);
    xTrans_date = NewRecordEdit(this, m_ds, "xTrans_date", "Trans_date", true, 120);
    // TimeStr and CustName are calculated fields, added by openReport and filled by calcFields;
    // the row itself holds the integer time and Cust_ID.
    xTimeStr = NewRecordEdit(this, m_ds, "xTimeStr", "TimeStr", true, 120);
    xCustName = NewRecordEdit(this, m_ds, "xCustName", "CustName", true, 120);
    cbRefDoctor = NewRecordDropList(this, m_ds, "cbRefDoctor", "Ref_Doctor_ID");
    cbRadDoctor = NewRecordDropList(this, m_ds, "cbRadDoctor", "Rad_Doctor_Id");
    lbDeletedStatus = NewDeletedStatusLabel(this);

    grid->addWidget(label("lbTrans_Id", "Rad Id :", "رقم الأشعة :"), 0, 0);
    grid->addWidget(xTrans_Id, 0, 1);
    grid->addWidget(label("lbTrans_date", "Date :", "التاريخ :"), 0, 2);
    grid->addWidget(xTrans_date, 0, 3);
    grid->addWidget(label("lbRefDoctor", "Ref. Doctor:", "الطبيب المحول :"), 1, 0);
    grid->addWidget(cbRefDoctor, 1, 1);
    grid->addWidget(label("lbTimeStr", "Time :", "الوقت :"), 1, 2);
    grid->addWidget(xTimeStr, 1, 3);
    grid->addWidget(label("lbRadDoctor", "Radiologist :", "طبيب الأشعة :"), 2, 0);
    grid->addWidget(cbRadDoctor, 2, 1);
    grid->addWidget(lbDeletedStatus, 2, 2, 1, 2);
    grid->addWidget(label("lbCustName", "Cust Name :", "اسم المريض :"), 3, 0);
    grid->addWidget(xCustName, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// Makes a memo bound to a field of the report. The form owns it as its parent, but it is in no
// layout yet: the caller has to place it.
TDbMemo *TRadiologyForm::boundMemo(const QString &name, const QString &field, int maxLength)
{
    auto *memo = new TDbMemo(this);
    memo->setObjectName(name);
    memo->setDataSource(&m_ds);
    memo->setDataField(field);
    memo->setMaxLength(maxLength);
    return memo;
}

void TRadiologyForm::hookEvents()
{
    // The first callback brings m_number in line with the row on show, so a report opened as 0 can
    // take up its real number; the second updates the deleted label.
    HookRecordWindow(
        this, m_db, m_ds, RadiologyScreenKey(m_kind), {xCustName, xTimeStr}, [this] { m_number = ReportNumber(); },
        [this] { showDeletedStatus(); });
    m_db.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    m_db.BeforeEdit = [this](ClientDataSet &) { beforeEdit(); };
    m_db.BeforePost = [this](ClientDataSet &) { beforePost(); };
    m_db.OnCalcFields = [this](ClientDataSet &) { calcFields(); };
}

// Returns true only with the report on show and ready for input; on false the caller still owns
// the form and has to dispose of it.
bool TRadiologyForm::Open()
{
    try {
        // The language first: the lists then show their items of it.
        Fx->Loaded();
        FillDropListFromProvider(*cbRefDoctor, DoctorNamesSql(), QStringLiteral("Doctor_id"), QStringLiteral("NameE"),
                                 QStringLiteral("NameA"));
        FillDropListFromProvider(*cbRadDoctor, DoctorNamesSql(), QStringLiteral("Doctor_id"), QStringLiteral("NameE"),
                                 QStringLiteral("NameA"));
        if (!mayOpen())
            return false;
        openReport(m_number);
        // The dataset may still be closed without an exception having been thrown, so this is
        // tested before a row is appended.
        if (!m_db.Active())
            return false;
        // Append fires newRecord, which fills the row with the patient, today's date and the
        // current time.
        if (m_number == 0)
            m_db.Append();
    } catch (const SilentAbort &) {
        // Caught ahead of the general handler, so an abort ends the opening without the error box
        // below.
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    // The referring doctor is the first of the two choices that beforePost insists on.
    cbRefDoctor->setFocus();
    return true;
}

void TRadiologyForm::openReport(int number)
{
    // Refresh runs this again on the same dataset. Finding one of the three calculated fields
    // shows that all were added, and they must not be added twice.
    if (!m_db.FindField(QStringLiteral("DeletedStatus"))) {
        for (const char *name : {"DeletedStatus", "CustName", "TimeStr"})
            m_db.Add<StringField>(QString::fromLatin1(name), 100).SetFieldKind(FieldKind::Calculated);
    }
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, RadiologyScreenKey(m_kind), RadiologyRules::ReportSql(m_kind, number));
    if (m_db.Active()) {
        xTrans_date->dataLink().Reset();
    }
    // Runs even when the opening failed; with no active row the label is given the state of a
    // report that is not deleted.
    showDeletedStatus();
}

// Gives 0 for a closed or empty dataset, and also for a new row not yet saved, since newRecord
// stores 0 in Trans_Id.
int TRadiologyForm::ReportNumber() const
{
    if (!m_db.Active() || m_db.IsEmpty())
        return 0;
    return m_db.FieldByName(QStringLiteral("Trans_Id")).AsInteger();
}

void TRadiologyForm::newRecord()
{
    const QTime now = QTime::currentTime();
    // 0 marks the report as unsaved until beforePost writes the number the server answered with.
    m_db.FieldByName(QStringLiteral("Trans_Id")).SetAsInteger(0);
    // The window's patient, before the new row is shown.
    m_db.FieldByName(QStringLiteral("Cust_ID")).SetAsCurrency(m_patient);
    // 0 means no doctor chosen; beforePost refuses the report while either one is still 0.
    m_db.FieldByName(QStringLiteral("Ref_Doctor_ID")).SetAsInteger(0);
    m_db.FieldByName(QStringLiteral("Rad_Doctor_Id")).SetAsInteger(0);
    m_db.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(TodayIntDate());
    m_db.FieldByName(timeField()).SetAsInteger(Vel::QTimeToIntTime(now));
    m_db.FieldByName(QStringLiteral("User_ID")).SetAsInteger(int(CurrentUser.User_id));
    m_db.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(false);
}

void TRadiologyForm::beforeEdit()
{
    const bool voided = m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    // EditRefusalOf weighs the kind, the Edit right and the deleted flag. The cases have no break
    // and rely on ShowErrorAbort not returning; otherwise one refusal would run on into the next.
    switch (EditRefusalOf(m_kind, HasPermission(RadiologyScreenKey(m_kind), u"Edit"), voided)) {
    case EditRefusal::None:
        return;
    case EditRefusal::NoPermission:
        ShowErrorAbort(NoPermissionText());
    case EditRefusal::Voided:
        ShowErrorAbort(Fx->GetBiString(MsgVoided));
    case EditRefusal::NoEditRight:
        ShowErrorAbort(Fx->GetBiString(MsgNoEditRight));
    }
}

// Saves to the server before the local row is posted. An abort here, from a missing doctor or a
// failed call, stops the post.
void TRadiologyForm::beforePost()
{
    RadiologyReport r;
    r.kind = m_kind;
    r.transId = m_db.FieldByName(QStringLiteral("Trans_Id")).AsInteger();
    r.transDate = m_db.FieldByName(QStringLiteral("Trans_date")).AsInteger();
    r.transTime = m_db.FieldByName(timeField()).AsInteger();
    // The date was typed in this workstation's calendar, as it logged in.
    r.iAdjust = SetupData.iHijriAdjust;
    // The patient number travels as the Currency's raw units; calcFields looks up the name by the
    // same form, so the two must stay alike.
    r.custId = m_db.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units();
    r.refDoctorId = m_db.FieldByName(QStringLiteral("Ref_Doctor_ID")).AsInteger();
    r.radDoctorId = m_db.FieldByName(QStringLiteral("Rad_Doctor_Id")).AsInteger();
    r.deleted = m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    fillTexts(r);
    // Both doctors are checked before the call, so an incomplete report never goes to the server;
    // the list concerned is passed along with the message.
    if (r.refDoctorId == 0)
        ShowErrorAbort(Fx->GetBiString(MsgReferenceDoctor), cbRefDoctor);
    if (r.radDoctorId == 0)
        ShowErrorAbort(Fx->GetBiString(MsgRadiologist), cbRadDoctor);
    const DiagnosticsAnswer answer = ServedOrAbort([&] { return DiagnosticsCalls::SaveRadiologyReport(r); }, nullptr);
    // Written only after the request was built with the old number. A new report goes out as 0
    // and, if the answer is 57, the row is posted locally as 57.
    m_db.FieldByName(QStringLiteral("Trans_Id")).SetAsInteger(answer.id);
}

// Derives the three display fields from stored ones: the deleted text, empty for a valid report,
// the patient's name and the readable time.
void TRadiologyForm::calcFields()
{
    const bool voided = m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    m_db.FieldByName(QStringLiteral("DeletedStatus"))
        .SetAsString(voided ? Fx->GetBiString(MsgDeletedStatus) : QString());
    const qint64 custId = m_db.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units();
    m_db.FieldByName(QStringLiteral("CustName")).SetAsString(m_names.nameOf(custId));
    m_db.FieldByName(QStringLiteral("TimeStr")).SetAsString(TimeFieldText(m_db.FieldByName(timeField())));
}

void TRadiologyForm::showDeletedStatus()
{
    // Active and IsEmpty are tested first because the fields can be read only when there is a row.
    const bool voided = m_db.Active() && !m_db.IsEmpty() && m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    ShowDeletedStatus(lbDeletedStatus, voided,
                      voided ? m_db.FieldByName(QStringLiteral("DeletedStatus")).AsString() : QString());
}

// Voids the report instead of removing its row. The right is checked first, so a user without it
// is refused even when there is no report; an empty dataset then ends quietly.
void TRadiologyForm::Delete()
{
    if (!HasPermission(RadiologyScreenKey(m_kind), u"Delete"))
        ShowErrorAbort(Fx->GetBiString(MsgNoDeleteRight));
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    if (m_db.FieldByName(QStringLiteral("Deleted")).AsBoolean())
        ShowErrorAbort(Fx->GetBiString(MsgVoided));
    PostRecordVoided(m_db); // a void the server refused leaves the report as it was
}

// Reloads by the number in the current row. When that is 0 the query runs with 0, and no new row
// is appended as Open would do.
void TRadiologyForm::Refresh()
{
    openReport(ReportNumber());
}

void TRadiologyForm::Print()
{
    // A report without a number, such as a new one not yet saved, is not printed.
    if (ReportNumber() != 0)
        print(ReportNumber());
}

void ShowRadiologyForm(DiagnosticKind kind, Currency patient, const std::function<TRadiologyForm *(Currency)> &make)
{
    if (!HasPermission(RadiologyScreenKey(kind), u"Open"))
        ShowErrorAbort(NoPermissionText());
    // A patient of 0 means none was given, so the user is asked; a result of 0 or less ends the
    // call without a message.
    if (patient == Currency())
        patient = SelectPatient();
    if (patient <= Currency())
        return;
    TRadiologyForm *form = make(patient);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose frees a form only when it is closed, and this one was never shown, so it is
    // deleted by hand.
    if (!form->Open()) {
        delete form;
        return;
    }
    ShowInMainWindow(form);
}
