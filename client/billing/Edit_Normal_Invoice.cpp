// The cash invoice editor: its frame (the editors' common base: opening,
// the state from the datasets, the header's fields, the toolbar's actions and
// the open procedure). The window as built is Edit_Normal_InvoiceLayout.cpp,
// the lines grid Edit_Normal_InvoiceLines.cpp, the saves
// Edit_Normal_InvoiceSave.cpp.
#include "client/billing/Edit_Normal_Invoice.h"

#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsSessions.h"
#include "client/billing/Select_Service_Item.h"
#include "client/billing/Select_Technical.h"
#include "client/core/Ask_For.h"
#include "client/core/CaptionPanel.h"
#include "client/core/ClientSettings.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/FieldReaders.h"
#include "client/core/RemoteCallError.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/Last_Patient_Info.h"
#include "client/patients/PatientSearch.h"
#include "client/services/DoctorDuty.h"
#include "client/services/ListFills.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/NameListSql.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/MoneyDisplay.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

using finance::MoneyRefusal;

namespace {

// Shared by CashState and RightsOf, so every kind of editor asks for the same four permission
// names; "open" is spelled in lower case, as in ShowNormalInvoiceEditor.
NormalInvoiceRights rightsOfUser(const QString &screenKey)
{
    NormalInvoiceRights r;
    r.open = HasPermission(screenKey, u"open");
    r.add = HasPermission(screenKey, u"Add");
    r.edit = HasPermission(screenKey, u"Edit");
    r.del = HasPermission(screenKey, u"Delete");
    return r;
}

// The first name of a pair is the Arabic one, the second the English one. An English interface
// falls back to the Arabic name when the English is empty, and a key that is not in the list gives
// an empty text.
QString nameOf(const QHash<int, QPair<QString, QString>> &names, int key)
{
    const auto it = names.find(key);
    if (it == names.end())
        return QString();
    return Vel::AppRightToLeft() || it->second.isEmpty() ? it->first : it->second;
}

// Key, Arabic and English names of a list as the lookups read it.
QHash<int, QPair<QString, QString>> readNames(const QString &provider, const QString &sql, const QString &key,
                                              const QString &nameA, const QString &nameE,
                                              QHash<int, int> *groups = nullptr)
{
    QHash<int, QPair<QString, QString>> names;
    ClientDataSet ds;
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, provider, sql);
    // A list that did not open gives an empty map, so the names show blank and the caller carries
    // on.
    if (!ds.Active())
        return names;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int id = ds.FieldByName(key).AsInteger();
        // When an id comes twice, the later row replaces the earlier one.
        names.insert(id, {ds.FieldByName(nameA).AsString(), ds.FieldByName(nameE).AsString()});
        // Only the services list passes `groups`; its query has to return Group_id as well.
        if (groups)
            groups->insert(id, ds.FieldByName(QStringLiteral("Group_id")).AsInteger());
    }
    return names;
}

} // namespace

// Describes the cash editor as data, so that the shared form code can serve other kinds of invoice
// through their own frames. Each call builds a new frame.
InvoiceEditorFrame CashInvoiceFrame()
{
    InvoiceEditorFrame f;
    f.billType = billing::CashBill;
    f.screenKey = QStringLiteral("Edit_Normal_Invoice");
    f.objectName = QStringLiteral("EditNormalInvoiceForm");
    // The form puts this in front of "db1", "Procs", "xDutyQuery" and "Tech" to name its data
    // providers, for example Edit_Normal_InvoiceTech, so changing it changes all those names.
    f.providerPrefix = QStringLiteral("Edit_Normal_Invoice");
    f.captionE = QStringLiteral("Normal Patient Invoice");
    f.captionA = QStringLiteral("فاتورة مريض عادى");
    // Each row gives the field shown in English, the field shown in Arabic and the two captions.
    // The fields differ only where the text itself has two languages: the service and the
    // technician.
    f.columns = {
        {"Proc_id", "Proc_id", "No.", "الرقم", 50},
        {"ProcNameE", "ProcNamea", "Service", "الخدمة", 220},
        {"Unit_price", "Unit_price", "Price", "السعر", 70},
        {"Qty", "Qty", "Qty", "الكمية", 45},
        {"Gross", "Gross", "Gross", "الإجمالي", 75},
        {"Pat_disc", "Pat_disc", "Discount", "الخصم", 70},
        {"PatDicP", "PatDicP", "Disc. %", "نسبة الخصم", 60},
        {"LineVAT", "LineVAT", "VAT", "الضريبة", 65},
        {"Net", "Net", "Net", "الصافي", 75},
        {"techNameE", "TechNameA", "Technician", "الفني", 120},
    };
    return f;
}

// Static, because it has to run before the form exists: its result is an argument of the delegated
// constructor.
std::unique_ptr<TNormalInvoiceState> TEditNormalInvoiceForm::CashState(const InvoiceEditorFrame &frame)
{
    return std::make_unique<TNormalInvoiceState>(NormalInvoiceSettingsOf(SetupData), rightsOfUser(frame.screenKey),
                                                 frame.periodic);
}

// build() is called here and not in the delegated constructor because it relies on virtual hooks
// such as buildFooter: while a base constructor runs, a derived class's overrides are not yet in
// effect.
TEditNormalInvoiceForm::TEditNormalInvoiceForm(int billId, int doctorId, Currency custId, QWidget *parent)
    : TEditNormalInvoiceForm(CashInvoiceFrame(), CashState(CashInvoiceFrame()), billId, doctorId, custId, parent)
{
    build();
}

// m_state is a reference into what m_statePtr owns. Members are initialised in the order of their
// declaration, so m_statePtr must stay declared before m_state. After the move the `state`
// argument is null and must not be used.
TEditNormalInvoiceForm::TEditNormalInvoiceForm(const InvoiceEditorFrame &frame,
                                               std::unique_ptr<TNormalInvoiceState> state, int billId, int doctorId,
                                               Currency custId, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_statePtr(std::move(state)), m_state(*m_statePtr), m_billId(billId),
      m_doctorId(doctorId), m_custId(custId), m_ds1(&m_db1), m_ds2(&m_db2)
{}

// The form's own members, with the datasets and data sources, are destroyed before QWidget deletes
// the child controls. A control still attached would then point at a data source that is gone.
TEditNormalInvoiceForm::~TEditNormalInvoiceForm()
{
    // The controls let go of the data sources before they go.
    G->SetDataSource(nullptr);
    // findChildren searches all levels, so edits that a derived editor put on its own panels are
    // detached too.
    for (TveldbEdit *edit : findChildren<TveldbEdit *>())
        edit->setDataSource(nullptr);
    for (TveldbFixedDropList *list : findChildren<TveldbFixedDropList *>())
        list->setDataSource(nullptr);
}

NormalInvoiceRights TEditNormalInvoiceForm::RightsOf(const QString &key)
{
    return rightsOfUser(key);
}

// Every way out of the opening is an exception caught by RunGuarded, whose result becomes the
// answer. SilentAbort is thrown where no further message is due, ShowErrorAbort where the user
// must be told why.
bool TEditNormalInvoiceForm::Open()
{
    // While this is set Activate returns at once, so an activation during the opening does not
    // fill the lists or read the invoice a second time.
    m_opening = true;
    const bool opened = RunGuarded([this] {
        try {
            ColorFormGrids(this);
            if (!readPatientInfo(false))
                throw SilentAbort();
            showPatient();
            // A centre whose consultation setting was never set stores it and
            // the user opens the editor again.
            if (SetupData.ConsultID < 1) {
                SetupData.ConsultID = 1;
                SaveSettings(CurrentUser.User_id);
                throw SilentAbort();
            }
            // The lists and names come before the invoice, because openInvoice ends in
            // showHeaderTexts, which looks up the duty type's name in m_dutyNames.
            fillLists();
            openLookups();
            openInvoice(m_billId);
            if (!m_db1.Active())
                throw SilentAbort();
            if (m_billId > 0) {
                // A number was asked for but no row came back, so the invoice is no longer there
                // to show; the user is told that the record changed.
                if (m_db1.IsEmpty())
                    ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::RecordChanged, Vel::AppRightToLeft()));
                m_state.openedSaved = true;
            } else {
                // openInvoice has just cleared the header's texts because there was no row; the
                // appended row is what gives showHeaderTexts something to show.
                m_db1.Append();
                // A new invoice shows its date and time before its first save.
                showHeaderTexts();
            }
            updateControls();
        } catch (const RemoteCallError &e) {
            // The server's message is shown from inside the guard, so a failed call ends the
            // opening like the other refusals.
            ShowErrorAbort(QString::fromStdString(e.what()));
        }
    });
    m_opening = false;
    return opened;
}

void TEditNormalInvoiceForm::fillLists()
{
    FillDropListFromProvider(*xDoctor, DoctorNamesSql(), QStringLiteral("Doctor_id"), QStringLiteral("NameE"),
                             QStringLiteral("NameA"));
    xDoctor->setDataField(QStringLiteral("Doctor_id"));
    FillDropListFromProvider(*xClinic, ItemNamesSql(QStringLiteral("LClinic")), QStringLiteral("Item_id"),
                             QStringLiteral("NameE"), QStringLiteral("NameA"));
    xClinic->setDataField(QStringLiteral("Clinic_id"));
    // Filled again, the lists show the header's doctor and clinic again.
    if (m_db1.Active()) {
        m_ds1.SetEnabled(false);
        m_ds1.SetEnabled(true);
    }
}

// Open reads these names once; Activate fills the drop lists again but does not come here. The
// services' groups are gathered in the same pass as their names.
void TEditNormalInvoiceForm::openLookups()
{
    m_procNames =
        readNames(m_frame.providerPrefix + QStringLiteral("Procs"), InvoiceServicesSql(), QStringLiteral("Proc_id"),
                  QStringLiteral("name_a"), QStringLiteral("Name_e"), &m_procGroups);
    m_dutyNames = readNames(m_frame.providerPrefix + QStringLiteral("xDutyQuery"), InvoiceDutyTypesSql(),
                            QStringLiteral("Item_id"), QStringLiteral("Name_a"), QStringLiteral("Name_e"));
}

void TEditNormalInvoiceForm::openTechnicians(int clinicId)
{
    // The technicians are read again only when the clinic differs from the last one read.
    // m_techClinic starts at -1, so the first call reads even for clinic 0.
    if (clinicId == m_techClinic)
        return;
    m_techClinic = clinicId;
    m_techNames = readNames(m_frame.providerPrefix + QStringLiteral("Tech"), ClinicTechniciansSql(clinicId),
                            QStringLiteral("Tech_id"), QStringLiteral("TechName_a"), QStringLiteral("TechName_e"));
}

// Loads the header and takes from it everything the state holds about the stored invoice. Open,
// Refresh and Activate all come through here, so a new fact about the stored invoice belongs here
// too.
void TEditNormalInvoiceForm::openInvoice(int billId)
{
    // While the header loads, updateControls, doctorChanged and clinicChanged return at once.
    // Without this, loading a stored doctor could be taken for a change by the user and put the
    // header in edit.
    m_reopening = true;
    ClientDataSet *header = &m_db1;
    OpenRemoteDataSet(header, m_frame.providerPrefix + QStringLiteral("db1"),
                      InvoiceHeaderSql(m_frame.billType, billId));
    // The controls read the fields again with the formats set once they opened.
    m_ds1.SetEnabled(false);
    m_ds1.SetEnabled(true);
    m_reopening = false;
    m_state.headerStored = m_db1.Active() && !m_db1.IsEmpty();
    // storedHeader is the invoice as last read, while m_state.header follows the user's edits; the
    // commands take the invoice number from the stored one.
    m_state.storedHeader = m_state.headerStored ? readHeader() : NormalInvoiceHeader();
    m_state.discountTyped = false;
    // An invoice that is not stored can have no vouchers, so the server is not asked.
    m_state.voucherCount = m_state.headerStored
                               ? RemoteDCount(QStringLiteral("Vouchers"),
                                              InvoiceVouchersCriteria(m_frame.billType, m_state.storedHeader.billId))
                               : 0;
    // With no row the number asked for is kept, so Refresh can ask for it again.
    if (m_state.headerStored)
        m_billId = m_state.storedHeader.billId;
    afterScroll();
}

// The lines are opened before syncState so that the state is taken from this invoice's lines.
// Without a header row the technicians are asked for clinic 0.
void TEditNormalInvoiceForm::afterScroll()
{
    openTechnicians(m_db1.Active() && !m_db1.IsEmpty() ? m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger()
                                                       : 0);
    openLines();
    syncState();
    showHeaderTexts();
    updateControls();
    linesScrolled();
}

void TEditNormalInvoiceForm::showPatient()
{
    // The English name is used only in an English interface and only when the patient has one.
    xCustName->setText(Vel::AppRightToLeft() || m_cust.Cust_name_e.isEmpty() ? m_cust.Cust_name : m_cust.Cust_name_e);
    // A type named "VIP" with File_id 12 shows as "VIP (12)".
    xFileType->setText(m_cust.FileTypeName + QStringLiteral(" (") + QString::number(m_cust.File_id) + QLatin1Char(')'));
    xClass->setText(m_cust.ClassName);
    xCardId->setText(m_cust.Card_id);
    xBalance->setText(m_cust.BalanceText);
}

void TEditNormalInvoiceForm::showHeaderTexts()
{
    const bool row = m_db1.Active() && !m_db1.IsEmpty();
    // Without a header row the texts of the previous invoice must not stay on the screen.
    if (!row) {
        xBillDateTime->clear();
        xDuty->clear();
        xFollowup->clear();
        xDeletedStatus->hide();
        return;
    }
    const int date = m_db1.FieldByName(QStringLiteral("Bill_date")).AsInteger();
    const int time = m_db1.FieldByName(QStringLiteral("Bill_time")).AsInteger();
    const int adjust = m_db1.FieldByName(QStringLiteral("iAdjust")).AsInteger();
    xBillDateTime->setText(LongDateText(date, adjust, false, SettingsCalendar(), Vel::AppRightToLeft())
                           + QStringLiteral("  ") + IntTimeToText(time, SettingsCalendar()));
    xDuty->setText(nameOf(m_dutyNames, m_db1.FieldByName(QStringLiteral("Duty_type")).AsInteger()));
    const int followup = m_db1.FieldByName(QStringLiteral("Followup_date")).AsInteger();
    // A follow-up date of 0 means none and shows as an empty box.
    xFollowup->setText(followup > 0 ? IntDateToSlashText(followup) : QString());
    const QString status = m_db1.FieldByName(QStringLiteral("DeletedStatus")).AsString();
    xDeletedStatus->setText(status);
    xDeletedStatus->setVisible(!status.isEmpty());
    // While the header is being edited, a percentage the user typed stays as typed: working it out
    // again from the discount could show a slightly different figure. Back in Browse the box
    // follows the discount again. The box may be null, since a derived editor can build its own
    // footer.
    if (xDiscPercent && (!m_state.discountTyped || m_db1.State() == DataSetState::Browse))
        xDiscPercent->setText(MoneyDisplay::percentText(m_state.PercentOfDiscount()));
}

NormalInvoiceHeader TEditNormalInvoiceForm::readHeader() const
{
    NormalInvoiceHeader h;
    // Without a row the caller gets a default header, so it need not check the dataset first.
    if (!m_db1.Active() || m_db1.IsEmpty())
        return h;
    const auto i = [this](const char *f) { return m_db1.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    const auto c = [this](const char *f) { return m_db1.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
    h.billId = i("Bill_id");
    h.billDate = i("Bill_date");
    h.billTime = i("Bill_time");
    h.dutyType = i("Duty_type");
    h.doctorId = i("Doctor_id");
    h.clinicId = i("Clinic_id");
    // Cust_id is held as a scaled currency; dividing the raw value by the scale gives the whole
    // number. A raw value of 125 times the scale gives 125, and any fraction is dropped.
    h.custId = c("Cust_id").raw() / Currency::Scale;
    h.followupDate = i("Followup_date");
    h.iAdjust = i("iAdjust");
    h.userId = i("User_id");
    h.totalCost = c("Total_Cost");
    h.coDisc = c("Co_disc");
    h.contractId = i("Contract_id");
    h.contractClassId = i("Contract_class_id");
    h.patDisc = c("Pat_disc");
    h.amount = c("Amount");
    h.vat = c("VAT_B");
    h.receiptId = i("Receipt_id");
    h.deleted = m_db1.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    return h;
}

// Copies the datasets into the state, which does not follow them by itself. Call it before asking
// the state anything, and again after a Post, Cancel or confirmation, or the answer rests on old
// figures.
void TEditNormalInvoiceForm::syncState()
{
    m_state.header = readHeader();
    const auto stateOf = [](const ClientDataSet &set) {
        switch (set.State()) {
        case DataSetState::Edit:
            return EditState::Edit;
        case DataSetState::Insert:
            return EditState::Insert;
        // Any other state, a closed dataset's included, counts as Browse.
        default:
            return EditState::Browse;
        }
    };
    m_state.headerState = stateOf(m_db1);
    m_state.lineState = stateOf(m_db2);
    m_state.line = readLine();
    // currentLine is an index into m_state.lines, or -1 for none. RecNo counts from 1, so record 3
    // is index 2 and needs at least three lines in the list. A line still being inserted is not in
    // the list yet and has no index.
    m_state.currentLine = -1;
    if (m_db2.Active() && !m_db2.IsEmpty() && m_db2.State() != DataSetState::Insert) {
        const int row = m_db2.RecNo() - 1;
        if (row >= 0 && row < m_state.lines.size())
            m_state.currentLine = row;
    }
}

// A new line with nothing typed in it counts as editing too, so Refresh does nothing while one is
// open.
bool TEditNormalInvoiceForm::editing() const
{
    const auto pending = [](const ClientDataSet &set) {
        return set.State() == DataSetState::Edit || set.State() == DataSetState::Insert;
    };
    return pending(m_db1) || pending(m_db2);
}

void TEditNormalInvoiceForm::updateControls()
{
    // G is null until the grid is built, and during a reopening the datasets are half loaded;
    // openInvoice clears the flag and then reaches this method through afterScroll.
    if (m_reopening || !G)
        return;
    syncState();
    QSet<QString> registered;
    // These names must match those passed to runCommand: the state learns from this set which
    // procedures exist, and a name left out looks unregistered to it.
    for (const char *name : {"ShowVoucherCollect", "ShowVoucherOutlay", "PrintRep418b", "PrintRep503Normal",
                             "PrintRep503Company", "PrintRep503Voucher"}) {
        const QString n = QString::fromLatin1(name);
        if (CommandRegistered(n))
            registered.insert(n);
    }
    const NormalInvoiceButtons b = m_state.Buttons(registered);
    btnSave->setEnabled(b.save);
    btnCancel->setEnabled(b.cancel);
    btnCollect->setEnabled(b.collect);
    btnOutlay->setEnabled(b.outlay);
    btnVisitCard->setEnabled(b.visitCard);
    btnCollectAll->setEnabled(b.collectAll);
    btnPrint->setEnabled(b.print);
    btnDelete->setEnabled(b.deleteLine);

    const NormalInvoicePayment p = m_state.Payment();
    SetControlsEditable({xAmount}, p.amount);
    SetControlsEditable({xBill_id}, p.number);
    // Both boxes are tested because a derived editor's footer may not have them.
    if (xPat_disc && xDiscPercent)
        SetControlsEditable({xPat_disc, xDiscPercent}, p.headerDiscount);
    xDoctor->setEnabled(p.headerPanel);
    xClinic->setEnabled(p.headerPanel);
    FooterPanel->setEnabled(p.footerPanel);
    G->setEnabled(m_state.GridEnabled());
    updateLineColumns();
}

// Works out the duty type, clinic and follow-up date that go with the new doctor. The lookups are
// made here and the decision is left to WithDoctor, which takes their results as plain values.
void TEditNormalInvoiceForm::doctorChanged()
{
    if (m_inFieldChange || m_reopening || !m_db1.Active() || m_db1.IsEmpty())
        return;
    // Setting Clinic_id below counts as a field change in its own right; this flag makes
    // clinicChanged ignore it, so it cannot undo what is being set here.
    m_inFieldChange = true;
    try {
        NormalInvoiceHeader h = readHeader();
        const int doctor = h.doctorId;
        // A duty of -1 tells WithDoctor that no duty was looked up, as when the doctor was
        // cleared; 0 is a real duty type.
        int duty = -1, clinic = 0;
        std::optional<int> returnDays;
        if (doctor > 0) {
            duty = GetDutyType(doctor, h.billDate, h.iAdjust, h.billTime);
            // Only duty type 0 has a clinic to look up; for any other the clinic passed on stays
            // 0.
            if (duty == 0)
                clinic = GetDutyClinic(doctor, h.billDate, h.iAdjust, h.billTime);
            // The return days only serve the follow-up date. If the call fails or the value is not
            // a number, returnDays stays unset and the change of doctor still goes through.
            try {
                const QVariant days = RemoteDLookup(QStringLiteral("Doctors"), QStringLiteral("Return_days"),
                                                    InvoiceDoctorCriteria(doctor));
                bool ok = false;
                const int n = days.toInt(&ok);
                if (ok)
                    returnDays = n;
            } catch (const RemoteCallError &) {
            }
        }
        h = m_state.WithDoctor(h, doctor, duty, clinic, returnDays);
        // Fields can be set only in Edit or Insert, so a header at rest is put in edit first.
        if (m_db1.State() == DataSetState::Browse)
            m_db1.Edit();
        m_db1.FieldByName(QStringLiteral("Duty_type")).SetAsInteger(h.dutyType);
        m_db1.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(h.clinicId);
        m_db1.FieldByName(QStringLiteral("Followup_date")).SetAsInteger(h.followupDate);
    } catch (...) {
        m_inFieldChange = false;
        throw;
    }
    m_inFieldChange = false;
    // Done after the flag is cleared, from the field itself, so the technicians match the clinic
    // finally chosen.
    openTechnicians(m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger());
    showHeaderTexts();
}

void TEditNormalInvoiceForm::clinicChanged()
{
    if (m_inFieldChange || m_reopening || !m_db1.Active() || m_db1.IsEmpty())
        return;
    m_inFieldChange = true;
    try {
        NormalInvoiceHeader h = readHeader();
        int dutyClinic = 0;
        // The duty clinic matters only for a chosen doctor on duty type 0; otherwise WithClinic is
        // given 0.
        if (h.doctorId > 0 && h.dutyType == 0)
            dutyClinic = GetDutyClinic(h.doctorId, h.billDate, h.iAdjust, h.billTime);
        const NormalInvoiceHeader after = TNormalInvoiceState::WithClinic(h, h.clinicId, dutyClinic);
        // The field is written only when WithClinic answers another clinic than the one chosen.
        if (after.clinicId != h.clinicId)
            m_db1.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(after.clinicId);
    } catch (...) {
        m_inFieldChange = false;
        throw;
    }
    m_inFieldChange = false;
    openTechnicians(m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger());
}

QString TEditNormalInvoiceForm::ServiceNameOf(int procId) const
{
    return procId > 0 ? nameOf(m_procNames, procId) : QString();
}

void TEditNormalInvoiceForm::readPatient()
{
    readPatientInfo(true);
    showPatient();
}

bool TEditNormalInvoiceForm::readPatientInfo(bool again)
{
    // Clearing the number in the record makes GetCustomerInfo read the patient afresh, so a
    // changed balance or class shows.
    if (again)
        m_cust.Cust_id = Currency();
    if (!GetCustomerInfo(m_cust, 0, m_custId))
        return false;
    // The state keeps its own copy of these two facts, so they are set again at each successful
    // read; a Class_id of 0 means no class.
    m_state.patientHasClass = m_cust.Class_id != 0;
    m_state.patientCitizen = m_cust.IsNational;
    return true;
}

void TEditNormalInvoiceForm::CollectAll()
{
    syncState();
    // Works only while nothing has been paid: an amount already entered is never replaced. The set
    // of commands is empty because this action runs none.
    if (!m_state.Buttons({}).collectAll || !m_state.header.amount.isZero())
        return;
    // A new line with nothing typed is dropped, because posting it would try to save a line
    // without a service.
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    if (m_db2.State() != DataSetState::Browse)
        m_db2.Post();
    // Posting the line can change what is due, so the state is read again before Due.
    syncState();
    const Currency due = m_state.Due();
    if (due <= Currency())
        return;
    if (m_db1.State() == DataSetState::Browse)
        m_db1.Edit();
    m_db1.FieldByName(QStringLiteral("Amount")).SetAsCurrency(due);
    // The amount is saved at once by this Post; the user does not have to press Save.
    m_db1.Post();
}

void TEditNormalInvoiceForm::runCommand(const QString &name, const QString &argument)
{
    // A procedure that is not registered is passed over in silence; the buttons are what tell the
    // user it is not available.
    if (CommandRegistered(name))
        RunCommand(name, argument);
}

void TEditNormalInvoiceForm::Collect()
{
    syncState();
    if (m_state.header.deleted || !ConfirmPendingChanges(false))
        return;
    // The confirmation may have saved the changes, which can alter the totals and give a new
    // invoice its number.
    syncState();
    // Opens only when less than the net cost is paid: 100 paid of 150 opens the voucher, 150 of
    // 150 does not. For bill type 1 and invoice 57 the argument is "1|57|0|", with a closing bar
    // that Outlay's argument does not have.
    if (m_state.header.amount < m_state.NetCost())
        runCommand(QStringLiteral("ShowVoucherCollect"),
                   QStringLiteral("%1|%2|0|").arg(billTypeText()).arg(m_state.storedHeader.billId));
}

void TEditNormalInvoiceForm::Outlay()
{
    syncState();
    if (m_state.header.deleted || !ConfirmPendingChanges(false))
        return;
    syncState();
    // The reverse of Collect: more was paid than the invoice now costs, for example 150 paid
    // against a net of 120.
    if (m_state.header.amount > m_state.NetCost())
        runCommand(QStringLiteral("ShowVoucherOutlay"),
                   QStringLiteral("%1|%2|0").arg(billTypeText()).arg(m_state.storedHeader.billId));
}

void TEditNormalInvoiceForm::VisitCard()
{
    if (!ConfirmPendingChanges(false))
        return;
    syncState();
    // The doctor and clinic come from the header as shown, and are read after the confirmation so
    // that saved changes are in them.
    runCommand(QStringLiteral("PrintRep418b"), QStringLiteral("%1|%2|%3")
                                                   .arg(m_state.header.doctorId)
                                                   .arg(m_state.header.clinicId)
                                                   .arg(m_state.header.custId));
}

void TEditNormalInvoiceForm::Print()
{
    // Unlike Collect and Outlay, printing saves pending changes without asking, the header first
    // and then the line.
    if (m_db1.State() != DataSetState::Browse)
        m_db1.Post();
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    if (m_db2.State() != DataSetState::Browse)
        m_db2.Post();
    syncState();
    // There is nothing to print for an invoice that is still not stored after the posts.
    if (!m_state.headerStored)
        return;
    // Counted again at each print, because vouchers are made on other screens while this window
    // stays open.
    const int count = RemoteDCount(QStringLiteral("Vouchers"),
                                   InvoiceVouchersCriteria(m_frame.billType, m_state.storedHeader.billId));
    m_state.voucherCount = count;
    m_printedVoucherCount = count;
    // An invoice with a receipt prints that receipt, otherwise the invoice itself. With 2
    // vouchers, receipt 31 and no contract the argument is "2|31|0|0".
    if (m_state.storedHeader.receiptId >= 1)
        runCommand(QStringLiteral("PrintRep503Voucher"),
                   QStringLiteral("%1|%2|%3|0").arg(count).arg(m_state.storedHeader.receiptId).arg(printContract()));
    else
        printInvoice(count);
}

void TEditNormalInvoiceForm::printInvoice(int voucherCount)
{
    runCommand(QStringLiteral("PrintRep503Normal"),
               QStringLiteral("%1|%2|0").arg(voucherCount).arg(m_state.storedHeader.billId));
}

void TEditNormalInvoiceForm::Refresh()
{
    if (editing())
        return;
    // The stored number comes first because a new invoice gets its number only when saved;
    // m_billId serves when no row was found.
    openInvoice(m_state.headerStored ? m_state.storedHeader.billId : m_billId);
    readPatient();
}

void TEditNormalInvoiceForm::Activate()
{
    if (m_opening || m_closing || !m_db1.Active())
        return;
    fillLists();
    readPatient();
    // The invoice is read again only when neither dataset is being edited, since reopening would
    // lose what the user has typed.
    if (m_db1.State() == DataSetState::Browse && m_db2.State() == DataSetState::Browse && m_state.headerStored)
        openInvoice(m_state.storedHeader.billId);
    updateControls();
}

void TEditNormalInvoiceForm::DiscountPercentLeft()
{
    syncState();
    // Only a percentage the user typed changes the discount.
    if (!m_state.Payment().headerDiscount || !xDiscPercent->isModified())
        return;
    // Cleared before the text is parsed, so leaving the box again without typing does not apply
    // the same text twice.
    xDiscPercent->setModified(false);
    const std::optional<Currency> percent = Currency::parse(xDiscPercent->text().trimmed());
    if (!percent)
        return;
    const Currency discount = m_state.DiscountOfPercent(*percent);
    // A percentage that comes to the discount already there leaves the header out of edit, so no
    // needless save follows.
    if (discount == m_state.header.patDisc)
        return;
    if (m_db1.State() == DataSetState::Browse)
        m_db1.Edit();
    m_db1.FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(discount);
    // Keeps the typed percentage on the screen until the header is saved; see showHeaderTexts.
    m_state.discountTyped = true;
}

// The counterpart of DiscountPercentLeft: here the amount leads and the percentage is worked out
// from it, replacing one typed earlier.
void TEditNormalInvoiceForm::DiscountAmountLeft()
{
    syncState();
    xDiscPercent->setText(MoneyDisplay::percentText(m_state.PercentOfDiscount()));
}

bool TEditNormalInvoiceForm::EnterKey(QKeyEvent *event)
{
    // Enter in the amount paid or the discount saves the header.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || (event->modifiers() & Qt::ShiftModifier))
        return false;
    QWidget *focus = focusWidget();
    if (focus != xAmount && focus != xPat_disc && focus != xDiscPercent)
        return false;
    RunGuarded([this, focus] {
        // Enter does not move the focus, so the text is still only in the box. The percentage has
        // no field of its own and goes through Pat_disc; the other two boxes are bound and write
        // their own field.
        if (focus == xDiscPercent)
            DiscountPercentLeft();
        else
            static_cast<TveldbEdit *>(focus)->dataLink().UpdateRecord();
        if (m_db1.State() != DataSetState::Browse)
            m_db1.Post();
    });
    // The key counts as handled even when the save was refused.
    return true;
}

void ShowNormalInvoiceEditor(const QString &screenKey, int BillId, Currency CustId,
                             const std::function<TEditNormalInvoiceForm *(Currency custId)> &make,
                             const std::function<Currency()> &pick)
{
    RunGuarded([&] {
        // The right is checked before the picker opens, so a user without it is not asked for a
        // patient first.
        if (!HasPermission(screenKey, u"open"))
            ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
        if (CustId.isZero()) {
            // An empty `pick` means the cash patients' picker; a patient number of 0 from either
            // means none was chosen.
            CustId = pick ? pick() : SelectPatient();
            if (CustId.isZero())
                return;
        }
        ShowLastPatientInfo(PatientSearch::LastVisitOfPatientWhere(CustId.units()), PatientSearch::LastVisitOrder(),
                            CustId);
        // A negative number stops here: the last visit is shown and no editor opens.
        if (BillId < 0)
            return;
        TEditNormalInvoiceForm *form = make(CustId);
        // A form that did not open never reaches the main window, so it has to be deleted here.
        if (!form->Open()) {
            delete form;
            return;
        }
        ShowInMainWindow(form);
    });
}

void ShowEditNormalInvoice(int BillId, int DoctorId, Currency CustId)
{
    // The lambda may hold the arguments by reference because `make` is called before this function
    // returns.
    ShowNormalInvoiceEditor(CashInvoiceFrame().screenKey, BillId, CustId,
                            [&](Currency custId) { return new TEditNormalInvoiceForm(BillId, DoctorId, custId); });
}

void ShowEditNormalInvoiceForBooking(int DoctorId, Currency CustId, const billing::InvoiceBooking &booking)
{
    ShowNormalInvoiceEditor(CashInvoiceFrame().screenKey, 0, CustId, [&](Currency custId) {
        auto *form = new TEditNormalInvoiceForm(0, DoctorId, custId);
        // The reservation is set between construction and Open, so the state already has it when
        // the new header is appended.
        form->SetBooking(booking);
        return form;
    });
}
