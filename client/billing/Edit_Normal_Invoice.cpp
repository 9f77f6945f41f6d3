// The cash invoice editor.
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
#include "client/services/DoctorDuty.h"
#include "client/services/ListFills.h"
#include "client/services/MoneyServiceClient.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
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


NormalInvoiceRights rightsOfUser(const QString &screenKey)
{
    NormalInvoiceRights r;
    r.open = HasPermission(screenKey, u"open");
    r.add = HasPermission(screenKey, u"Add");
    r.edit = HasPermission(screenKey, u"Edit");
    r.del = HasPermission(screenKey, u"Delete");
    return r;
}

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
    if (!ds.Active())
        return names;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int id = ds.FieldByName(key).AsInteger();
        names.insert(id, {ds.FieldByName(nameA).AsString(), ds.FieldByName(nameE).AsString()});
        if (groups)
            groups->insert(id, ds.FieldByName(QStringLiteral("Group_id")).AsInteger());
    }
    return names;
}

// An Integer date as text; empty for none.
void showIntDate(Field &field, QString &text, bool)
{
    text = field.IsNull() || field.AsInteger() == 0 ? QString() : IntDateToSlashText(field.AsInteger());
}

TvelEdit *shownOnly(QWidget *parent, const char *name)
{
    auto *edit = new TvelEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

TvelLabel *label(QWidget *parent, const char *name, const char *english, const char *arabicText)
{
    auto *l = Captioned<TvelLabel>(parent, QString::fromLatin1(name), QString::fromUtf8(english),
                                   QString::fromUtf8(arabicText));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return l;
}

// The edits of a panel share its width.
void widen(QWidget *panel)
{
    for (TvelEdit *edit : panel->findChildren<TvelEdit *>())
        edit->setFixedSizeIndex(0);
}

} // namespace

InvoiceEditorFrame CashInvoiceFrame()
{
    InvoiceEditorFrame f;
    f.billType = billing::CashBill;
    f.screenKey = QStringLiteral("Edit_Normal_Invoice");
    f.objectName = QStringLiteral("EditNormalInvoiceForm");
    f.providerPrefix = QStringLiteral("Edit_Normal_Invoice");
    f.captionE = QStringLiteral("Normal Patient Invoice");
    f.captionA = QStringLiteral("فاتورة مريض عادى");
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

std::unique_ptr<TNormalInvoiceState> TEditNormalInvoiceForm::CashState(const InvoiceEditorFrame &frame)
{
    return std::make_unique<TNormalInvoiceState>(NormalInvoiceSettingsOf(SetupData), rightsOfUser(frame.screenKey),
                                                 frame.periodic);
}

TEditNormalInvoiceForm::TEditNormalInvoiceForm(int billId, int doctorId, Currency custId, QWidget *parent)
    : TEditNormalInvoiceForm(CashInvoiceFrame(), CashState(CashInvoiceFrame()), billId, doctorId, custId, parent)
{
    build();
}

TEditNormalInvoiceForm::TEditNormalInvoiceForm(const InvoiceEditorFrame &frame,
                                               std::unique_ptr<TNormalInvoiceState> state, int billId, int doctorId,
                                               Currency custId, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_statePtr(std::move(state)), m_state(*m_statePtr), m_billId(billId),
      m_doctorId(doctorId), m_custId(custId), m_ds1(&m_db1), m_ds2(&m_db2)
{
}

void TEditNormalInvoiceForm::build()
{
    setObjectName(m_frame.objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    TxBiStrings messages = m_frame.messages();
    messages.Add(MsgCaption, m_frame.captionA, m_frame.captionE);
    if (m_frame.periodic) {
        const TxBiStrings own = PeriodicProcsMessages();
        for (int i = 0; i < own.Count(); ++i) {
            const TxBilingualItem item = own.GetBilingualItem(i);
            messages.Add(item.ID, item.StrArabic, item.StrEnglish);
        }
    }
    Fx->setBiStrings(messages);
    Fx->setCaption_e(m_frame.captionE);
    Fx->setCaption_a(m_frame.captionA);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, m_frame.captionE, m_frame.captionA));
    buildToolbar(layout);
    buildHeader(layout);
    buildGrid(layout);
    buildFooter(layout);

    addCalculatedFields();
    m_db1.OnNewRecord = [this](ClientDataSet &set) {
        const NormalInvoiceHeader h =
            TNormalInvoiceState::NewHeader(m_custId.raw() / Currency::Scale, m_doctorId, TodayIntDate(), NowIntTime(),
                                           CurrentUser.User_id, SetupData.iHijriAdjust);
        m_inFieldChange = true;
        set.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(m_frame.billType);
        set.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Bill_date")).SetAsInteger(h.billDate);
        set.FieldByName(QStringLiteral("Bill_time")).SetAsInteger(h.billTime);
        set.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(m_custId);
        set.FieldByName(QStringLiteral("Duty_type")).SetAsInteger(-1);
        set.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(h.doctorId);
        set.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(0);
        for (const char *money : {"Total_Cost", "Amount", "Pat_disc", "Co_disc", "VAT_B"})
            set.FieldByName(QString::fromLatin1(money)).SetAsCurrency(Currency());
        set.FieldByName(QStringLiteral("Receipt_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Followup_date")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("User_id")).SetAsInteger(h.userId);
        set.FieldByName(QStringLiteral("Deleted")).SetAsBoolean(false);
        set.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(h.iAdjust);
        initNewHeader(set);
        m_inFieldChange = false;
        // The proposed doctor brings his duty, clinic and follow-up date.
        if (h.doctorId > 0)
            doctorChanged();
    };
    m_db1.BeforeInsert = [this](ClientDataSet &) {
        if (!m_state.rights().add)
            refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    };
    m_db1.BeforeEdit = [this](ClientDataSet &set) {
        if (set.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            ShowErrorAbort(Fx->GetBiString(MsgDeletedStatus));
        if (!m_state.rights().edit)
            refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    };
    m_db1.BeforePost = [this](ClientDataSet &) { headerBeforePost(); };
    m_db1.AfterPost = [this](ClientDataSet &) { headerAfterPost(); };
    m_db1.AfterCancel = [this](ClientDataSet &) { headerAfterCancel(); };
    m_db1.OnCalcFields = [this](ClientDataSet &set) {
        const Currency net = InvoicePatientDebit(set.FieldByName(QStringLiteral("Total_Cost")).AsCurrency(),
                                                 set.FieldByName(QStringLiteral("Co_disc")).AsCurrency(),
                                                 set.FieldByName(QStringLiteral("Pat_disc")).AsCurrency());
        set.FieldByName(QStringLiteral("NetCost")).SetAsCurrency(net);
        set.FieldByName(QStringLiteral("Due"))
            .SetAsCurrency(billing::InvoiceDue(net, set.FieldByName(QStringLiteral("Amount")).AsCurrency()));
        set.FieldByName(QStringLiteral("DeletedStatus"))
            .SetAsString(set.FieldByName(QStringLiteral("Deleted")).AsBoolean() ? Fx->GetBiString(MsgDeletedStatus)
                                                                                : QString());
    };
    m_db1.AfterOpen = [this](ClientDataSet &set) { hookHeaderFields(set); };
    m_ds1.OnStateChange = [this](DataSource &) { updateControls(); };

    m_db2.OnNewRecord = [this](ClientDataSet &set) {
        const NormalInvoiceLine l = TNormalInvoiceState::NewLine(NowIntTime());
        set.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(m_frame.billType);
        set.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(m_state.storedHeader.billId);
        set.FieldByName(QStringLiteral("Row_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Proc_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Qty")).SetAsInteger(1);
        for (const char *money : {"Unit_price", "Cur_Proc_Cost", "Co_disc", "Pat_disc", "VAT_B", "VAT_Ratio"})
            set.FieldByName(QString::fromLatin1(money)).SetAsCurrency(Currency());
        set.FieldByName(QStringLiteral("Tech_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Proc_Time")).SetAsInteger(l.procTime);
        set.FieldByName(QStringLiteral("Proc_Type")).SetAsInteger(-1);
    };
    m_db2.BeforeInsert = [this](ClientDataSet &) { lineBeforeChange(true); };
    m_db2.BeforeEdit = [this](ClientDataSet &) { lineBeforeChange(false); };
    m_db2.BeforePost = [this](ClientDataSet &) { lineBeforePost(); };
    m_db2.AfterPost = [this](ClientDataSet &) { lineAfterPost(); };
    // Lines go only through the money service.
    m_db2.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };
    m_db2.AfterScroll = [this](ClientDataSet &) {
        updateLineColumns();
        if (!m_reopening)
            linesScrolled();
    };
    m_db2.AfterCancel = [this](ClientDataSet &) {
        syncState();
        updateControls();
    };
    m_db2.OnCalcFields = [this](ClientDataSet &set) { calcLine(set); };
    m_db2.AfterOpen = [this](ClientDataSet &set) { hookLineFields(set); };
    m_ds2.OnStateChange = [this](DataSource &) { updateControls(); };

    Fx->setOnActivate([this](QObject *) { RunGuarded([this] { Activate(); }); });
    // Every activation, not only the first: back from its voucher, the
    // invoice shows what was paid.
    WhenReactivated(this, [this] { RunGuarded([this] { Activate(); }); });
    Fx->setOnCloseQuery([this](QObject *, bool &canClose) { canClose = closeQuery(); });
    Fx->setOnKeyDown([this](QKeyEvent *event) { return EnterKey(event); });
    if (m_frame.periodic) {
        // The sessions of the current line beside the lines.
        SessionsPanel = new TPeriodicSessionsPanel(*this);
        GridRow->addWidget(SessionsPanel);
    }
    Fx->Loaded();
    resize(m_frame.periodic ? 1100 : 900, 620);
}

TEditNormalInvoiceForm::~TEditNormalInvoiceForm()
{
    // The controls let go of the data sources before they go.
    G->SetDataSource(nullptr);
    for (TveldbEdit *edit : findChildren<TveldbEdit *>())
        edit->setDataSource(nullptr);
    for (TveldbFixedDropList *list : findChildren<TveldbFixedDropList *>())
        list->setDataSource(nullptr);
}

// ---------------------------------------------------------------- building

void TEditNormalInvoiceForm::buildToolbar(QBoxLayout *layout)
{
    btnSave = NewBarButton(this, "btnSave", "Save", "حفظ", QKeyCombination(Qt::Key_F12), [this] { Save(); });
    btnCancel = NewBarButton(this, "btnCancel", "Cancel", "إلغاء", QKeyCombination(Qt::ControlModifier, Qt::Key_F12), [this] { CancelEdit(); });
    btnCollect = NewBarButton(this, "btnCollect", "Collect", "تحصيل", QKeyCombination(Qt::Key_F8), [this] { Collect(); });
    btnOutlay = NewBarButton(this, "btnOutlay", "Outlay", "صرف", QKeyCombination(Qt::Key_F11), [this] { Outlay(); });
    btnVisitCard = NewBarButton(this, "btnVisitCard", "Visit card", "بطاقة الزيارة", m_frame.visitCardKey, [this] { VisitCard(); });
    btnCollectAll = NewBarButton(this, "btnCollectAll", "Collect All", "تحصيل الكل", QKeyCombination(Qt::Key_F9), [this] { CollectAll(); });
    btnRefresh = NewBarButton(this, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), [this] { Refresh(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    btnExit = NewBarButton(this, "btnExit", "Exit", "خروج", QKeyCombination(Qt::Key_Escape), [this] { close(); });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnSave, btnCancel, btnCollect, btnOutlay, btnVisitCard,
                                                       btnCollectAll, btnRefresh, btnPrint, btnExit})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
    ToolBar = bar;
}

void TEditNormalInvoiceForm::buildHeader(QBoxLayout *layout)
{
    HeaderPanel = new QWidget(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    auto *grid = new QGridLayout(HeaderPanel);
    grid->setContentsMargins(0, 0, 0, 0);

    xBill_id = new TveldbEdit(HeaderPanel);
    xBill_id->setObjectName(QStringLiteral("xBill_id"));
    xBill_id->setDataSource(&m_ds1);
    xBill_id->setDataField(QStringLiteral("Bill_id"));
    // Digits and the decimal point are typed; the number is read as a whole number.
    xBill_id->setDataEntry(TxDataEntry::DeFloat);
    xDoctor = new TveldbFixedDropList(HeaderPanel);
    xDoctor->setObjectName(QStringLiteral("xDoctor"));
    xDoctor->setDataSource(&m_ds1);
    xClinic = new TveldbFixedDropList(HeaderPanel);
    xClinic->setObjectName(QStringLiteral("xClinic"));
    xClinic->setDataSource(&m_ds1);
    xBillDateTime = shownOnly(HeaderPanel, "xBillDateTime");
    xDuty = shownOnly(HeaderPanel, "xDuty");
    xFollowup = shownOnly(HeaderPanel, "xFollowup");
    xCustName = shownOnly(HeaderPanel, "xCustName");
    xFileType = shownOnly(HeaderPanel, "xFileType");
    xClass = shownOnly(HeaderPanel, "xClass");
    xCardId = shownOnly(HeaderPanel, "xCardId");
    xBalance = shownOnly(HeaderPanel, "xBalance");
    xDeletedStatus = new QLabel(this);
    xDeletedStatus->setObjectName(QStringLiteral("xDeletedStatus"));
    xDeletedStatus->setStyleSheet(
        QStringLiteral("color: #800000; font-weight: bold; border: 2px solid #800000; padding: 2px"));
    xDeletedStatus->hide();

    int row = 0;
    grid->addWidget(label(HeaderPanel, "lbBill_id", "Invoice No. :", "رقم الفاتورة :"), row, 0);
    grid->addWidget(xBill_id, row, 1);
    grid->addWidget(label(HeaderPanel, "lbBillDateTime", "Date :", "التاريخ :"), row, 2);
    grid->addWidget(xBillDateTime, row, 3);
    ++row;
    grid->addWidget(label(HeaderPanel, "lbDoctor", "Doctor :", "الطبيب :"), row, 0);
    grid->addWidget(xDoctor, row, 1);
    grid->addWidget(label(HeaderPanel, "lbClinic", "Clinic :", "العيادة :"), row, 2);
    grid->addWidget(xClinic, row, 3);
    ++row;
    grid->addWidget(label(HeaderPanel, "lbDuty", "Duty type :", "نوع الدوام :"), row, 0);
    grid->addWidget(xDuty, row, 1);
    grid->addWidget(label(HeaderPanel, "lbFollowup", "Follow-up date :", "تاريخ المراجعة :"), row, 2);
    grid->addWidget(xFollowup, row, 3);
    ++row;
    grid->addWidget(label(HeaderPanel, "lbCustName", "Patient name :", "اسم المريض :"), row, 0);
    grid->addWidget(xCustName, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(HeaderPanel, "lbFileType", "File :", "الملف :"), row, 0);
    grid->addWidget(xFileType, row, 1);
    grid->addWidget(label(HeaderPanel, "lbClass", "Class :", "الفئة :"), row, 2);
    grid->addWidget(xClass, row, 3);
    ++row;
    grid->addWidget(label(HeaderPanel, "lbCardId", "Medical card :", "رقم البطاقة :"), row, 0);
    grid->addWidget(xCardId, row, 1);
    grid->addWidget(label(HeaderPanel, "lbBalance", "Balance :", "الرصيد :"), row, 2);
    grid->addWidget(xBalance, row, 3);
    addHeaderRows(grid, row + 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    widen(HeaderPanel);
    xDoctor->setFixedSizeIndex(3);
    xClinic->setFixedSizeIndex(3);
    layout->addWidget(HeaderPanel);
    layout->addWidget(xDeletedStatus, 0, Qt::AlignHCenter);
}

void TEditNormalInvoiceForm::buildGrid(QBoxLayout *layout)
{
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    G->SetOptions(G->Options() | dgEditing | dgAlwaysShowSelection);
    G->SetDataSource(&m_ds2);
    for (const InvoiceEditorFrame::Column &c : m_frame.columns) {
        GridColumn &column = G->AddColumn();
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.SetWidth(c.width);
    }
    G->ColumnsChanged();
    G->OnKeyDown = [this](GridEngine &grid, int &key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Delete && (shift & Qt::ControlModifier)) {
            key = 0;
            // The company periodic editor ignores Ctrl+Shift+Delete.
            const bool ignored = (shift & Qt::ShiftModifier) && m_frame.periodic
                && m_frame.billType == billing::CompanyBill;
            if (!ignored)
                DeleteLine();
            return;
        }
        if (shift & (Qt::ControlModifier | Qt::AltModifier))
            return;
        GridKey(grid.SelectedIndex(), key);
    };
    GridRow = new QHBoxLayout;
    GridRow->addWidget(G, 1);
    layout->addLayout(GridRow, 1);

    btnDelete = Captioned<TvelSpeedButton>(this, QStringLiteral("btnDelete"), QStringLiteral("Delete line"),
                                           QStringLiteral("حذف البند"));
    btnDelete->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnDelete->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    connect(btnDelete, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { DeleteLine(); }); });
    // How a line is added, said where the lines are, the same on every invoice editor.
    lbLineKeys = label(this, "lbLineKeys",
                       "Space in the service column adds a service; Space in the technician column picks a "
                       "technician; Ctrl+Delete deletes the line.",
                       "مسافة في عمود الخدمة تضيف خدمة، ومسافة في عمود الفني تختار فنياً، و Ctrl+Delete "
                       "تحذف البند.");
    lbLineKeys->setAutoSize(false);
    lbLineKeys->setWordWrap(true);
    lbLineKeys->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnDelete);
    bar->addWidget(lbLineKeys, 1);
    layout->addLayout(bar);
}

void TEditNormalInvoiceForm::buildFooter(QBoxLayout *layout)
{
    FooterPanel = new QWidget(this);
    FooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    auto *grid = new QGridLayout(FooterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto edit = [this](TveldbEdit *&e, const char *name, const char *field, bool readOnly) {
        e = footerEdit(name, field, readOnly);
    };
    edit(xTotal_Cost, "xTotal_Cost", "Total_Cost", true);
    edit(xNetCost, "xNetCost", "NetCost", true);
    edit(xDue, "xDue", "Due", true);
    edit(xPat_disc, "xPat_disc", "Pat_disc", false);
    edit(xVAT_B, "xVAT_B", "VAT_B", true);
    edit(xAmount, "xAmount", "Amount", false);
    edit(xReceipt_id, "xReceipt_id", "Receipt_id", true);
    xDiscPercent = new TvelEdit(FooterPanel);
    xDiscPercent->setObjectName(QStringLiteral("xDiscPercent"));
    xDiscPercent->setDataEntry(TxDataEntry::DeFloat);
    xDiscPercent->setMaxLength(2);
    connect(xDiscPercent, &TvelEdit::Exit, this, [this] { RunGuarded([this] { DiscountPercentLeft(); }); });
    connect(xPat_disc, &TvelEdit::Exit, this, [this] { RunGuarded([this] { DiscountAmountLeft(); }); });

    grid->addWidget(label(FooterPanel, "lbTotal_Cost", "Total cost :", "إجمالي التكلفة :"), 0, 0);
    grid->addWidget(xTotal_Cost, 0, 1);
    grid->addWidget(label(FooterPanel, "lbPat_disc", "Discount :", "الخصم :"), 0, 2);
    grid->addWidget(xPat_disc, 0, 3);
    lbDiscPercent = label(FooterPanel, "lbDiscPercent", "Discount % :", "نسبة الخصم :");
    grid->addWidget(lbDiscPercent, 0, 4);
    grid->addWidget(xDiscPercent, 0, 5);
    grid->addWidget(label(FooterPanel, "lbVAT_B", "VAT :", "الضريبة :"), 1, 0);
    grid->addWidget(xVAT_B, 1, 1);
    grid->addWidget(label(FooterPanel, "lbNetCost", "Net cost :", "صافي التكلفة :"), 1, 2);
    grid->addWidget(xNetCost, 1, 3);
    grid->addWidget(label(FooterPanel, "lbDue", "Due :", "المستحق :"), 1, 4);
    grid->addWidget(xDue, 1, 5);
    grid->addWidget(label(FooterPanel, "lbAmount", "Amount paid :", "المبلغ المدفوع :"), 2, 0);
    grid->addWidget(xAmount, 2, 1);
    grid->addWidget(label(FooterPanel, "lbReceipt_id", "Receipt No. :", "رقم الإيصال :"), 2, 2);
    grid->addWidget(xReceipt_id, 2, 3);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    widen(FooterPanel);
    layout->addWidget(FooterPanel);
}

TveldbEdit *TEditNormalInvoiceForm::footerEdit(const char *name, const char *field, bool readOnly)
{
    auto *e = new TveldbEdit(FooterPanel);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(&m_ds1);
    e->setDataField(QString::fromLatin1(field));
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    } else {
        e->setDataEntry(TxDataEntry::DeFloat);
    }
    return e;
}

TvelLabel *TEditNormalInvoiceForm::captionLabel(QWidget *parent, const char *name, const char *english,
                                                const char *arabicText) const
{
    return label(parent, name, english, arabicText);
}

void TEditNormalInvoiceForm::widenEdits(QWidget *panel)
{
    widen(panel);
}

TvelEdit *TEditNormalInvoiceForm::shownOnlyEdit(QWidget *parent, const char *name)
{
    return shownOnly(parent, name);
}

NormalInvoiceRights TEditNormalInvoiceForm::RightsOf(const QString &key)
{
    return rightsOfUser(key);
}

void TEditNormalInvoiceForm::addCalculatedFields()
{
    const auto calc = [](ClientDataSet &set, Field &f) {
        f.SetFieldKind(FieldKind::Calculated);
        Q_UNUSED(set);
    };
    for (const char *name : {"NetCost", "Due"}) {
        Field &f = m_db1.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetDisplayFormat(QStringLiteral("#,0.00"));
        calc(m_db1, f);
    }
    calc(m_db1, m_db1.Add<StringField>(QStringLiteral("DeletedStatus"), 60));
    for (const char *name : {"Gross", "Net", "LineVAT"}) {
        Field &f = m_db2.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetDisplayFormat(QStringLiteral("#,0.00"));
        calc(m_db2, f);
    }
    calc(m_db2, m_db2.Add<IntegerField>(QStringLiteral("PatDicP")));
    for (const char *name : {"ProcNamea", "ProcNameE", "TechNameA", "techNameE"})
        calc(m_db2, m_db2.Add<StringField>(QString::fromLatin1(name), 100));
}

void TEditNormalInvoiceForm::hookHeaderFields(ClientDataSet &set)
{
    for (const char *money : {"Total_Cost", "Co_disc", "Pat_disc", "VAT_B", "Amount"})
        set.FieldByName(QString::fromLatin1(money)).SetDisplayFormat(QStringLiteral("#,0.00"));
    set.FieldByName(QStringLiteral("Bill_id")).OnSetText = [this](Field &f, const QString &text) {
        const std::optional<int> number = ParseInvoiceNumber(text);
        if (!number)
            ShowErrorAbort(Fx->GetBiString(MsgWholeNumber), xBill_id);
        f.SetAsInteger(*number);
    };
    set.FieldByName(QStringLiteral("Followup_date")).OnGetText = showIntDate;
    set.FieldByName(QStringLiteral("Doctor_id")).OnChange = [this](Field &) { doctorChanged(); };
    set.FieldByName(QStringLiteral("Clinic_id")).OnChange = [this](Field &) { clinicChanged(); };
    set.FieldByName(QStringLiteral("Pat_disc")).OnChange = [this](Field &) {
        if (m_inFieldChange)
            return;
        m_state.discountTyped = true;
    };
    set.FieldByName(QStringLiteral("Amount")).OnValidate = [this](Field &f) {
        if (f.AsCurrency() < Currency())
            refuse(NormalInvoiceCheck{MoneyRefusal::IncorrectAmount}, xAmount);
    };
}

void TEditNormalInvoiceForm::hookLineFields(ClientDataSet &set)
{
    for (const char *money : {"Unit_price", "Pat_disc", "VAT_B"})
        set.FieldByName(QString::fromLatin1(money)).SetDisplayFormat(QStringLiteral("#,0.00"));
    set.FieldByName(QStringLiteral("Proc_id")).OnSetText = [](Field &f, const QString &text) {
        const QString t = text.trimmed();
        for (QChar c : t)
            if (!TNormalInvoiceState::KeyAccepted(ColProcId, c))
                throw SilentAbort();
        f.SetAsInteger(t.isEmpty() ? 0 : t.toInt());
    };
    set.FieldByName(QStringLiteral("Proc_id")).OnChange = [this](Field &) { serviceChanged(); };
    set.FieldByName(QStringLiteral("Qty")).OnChange = [this](Field &) { quantityChanged(); };
    set.FieldByName(QStringLiteral("Pat_disc")).OnChange = [this](Field &) { lineMoneyChanged(); };
    set.FieldByName(QStringLiteral("Unit_price")).OnChange = [this](Field &) { priceChanged(); };
}

// ---------------------------------------------------------------- opening

bool TEditNormalInvoiceForm::Open()
{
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
            fillLists();
            openLookups();
            openInvoice(m_billId);
            if (!m_db1.Active())
                throw SilentAbort();
            if (m_billId > 0) {
                if (m_db1.IsEmpty())
                    ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::RecordChanged, Vel::AppRightToLeft()));
                m_state.openedSaved = true;
            } else {
                m_db1.Append();
                // A new invoice shows its date and time before its first save.
                showHeaderTexts();
            }
            updateControls();
        } catch (const RemoteCallError &e) {
            ShowErrorAbort(QString::fromStdString(e.what()));
        }
    });
    m_opening = false;
    return opened;
}

void TEditNormalInvoiceForm::fillLists()
{
    FillDropListFromProvider(*xDoctor,
                             QStringLiteral("Select Doctor_id,name_a As NameA,name_e As NameE  From  Doctors"),
                             QStringLiteral("Doctor_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
    xDoctor->setDataField(QStringLiteral("Doctor_id"));
    FillDropListFromProvider(*xClinic, QStringLiteral("Select Item_id,name_a As NameA,name_e As NameE  From  LClinic"),
                             QStringLiteral("Item_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
    xClinic->setDataField(QStringLiteral("Clinic_id"));
    // Filled again, the lists show the header's doctor and clinic again.
    if (m_db1.Active()) {
        m_ds1.SetEnabled(false);
        m_ds1.SetEnabled(true);
    }
}

void TEditNormalInvoiceForm::openLookups()
{
    m_procNames =
        readNames(m_frame.providerPrefix + QStringLiteral("Procs"),
                  QStringLiteral("Select Proc_id, name_a, Name_e, Group_id From Proc_b"), QStringLiteral("Proc_id"),
                  QStringLiteral("name_a"), QStringLiteral("Name_e"), &m_procGroups);
    m_dutyNames = readNames(m_frame.providerPrefix + QStringLiteral("xDutyQuery"),
                            QStringLiteral("Select Item_id, Name_a, Name_e From DutyTypes"), QStringLiteral("Item_id"),
                            QStringLiteral("Name_a"), QStringLiteral("Name_e"));
}

void TEditNormalInvoiceForm::openTechnicians(int clinicId)
{
    if (clinicId == m_techClinic)
        return;
    m_techClinic = clinicId;
    m_techNames = readNames(m_frame.providerPrefix + QStringLiteral("Tech"),
                            QStringLiteral("select * from technical_b  where Clinic_id=") + QString::number(clinicId),
                            QStringLiteral("Tech_id"), QStringLiteral("TechName_a"), QStringLiteral("TechName_e"));
}

void TEditNormalInvoiceForm::openInvoice(int billId)
{
    m_reopening = true;
    ClientDataSet *header = &m_db1;
    OpenRemoteDataSet(header, m_frame.providerPrefix + QStringLiteral("db1"),
                      QStringLiteral("Select * From Bills_a Where (Bill_type=%1) And (Bill_id=%2)")
                          .arg(m_frame.billType)
                          .arg(billId));
    // The controls read the fields again with the formats set once they opened.
    m_ds1.SetEnabled(false);
    m_ds1.SetEnabled(true);
    m_reopening = false;
    m_state.headerStored = m_db1.Active() && !m_db1.IsEmpty();
    m_state.storedHeader = m_state.headerStored ? readHeader() : NormalInvoiceHeader();
    m_state.discountTyped = false;
    m_state.voucherCount = m_state.headerStored
        ? RemoteDCount(QStringLiteral("Vouchers"),
                       QStringLiteral("(Bill_type=%1) And (Bill_id=%2)")
                           .arg(m_frame.billType)
                           .arg(m_state.storedHeader.billId))
        : 0;
    if (m_state.headerStored)
        m_billId = m_state.storedHeader.billId;
    afterScroll();
}

void TEditNormalInvoiceForm::openLines()
{
    m_reopening = true;
    ClientDataSet *lines = &m_db2;
    OpenRemoteDataSet(lines, m_frame.providerPrefix + QStringLiteral("db2"),
                      QStringLiteral("Select * From Bills_b Where (Bill_type=%1) And (Bill_id=%2) Order By Row_id")
                          .arg(m_frame.billType)
                          .arg(m_state.headerStored ? m_state.storedHeader.billId : 0));
    m_reopening = false;
    m_state.lines.clear();
    if (m_db2.Active()) {
        for (m_db2.First(); !m_db2.Eof(); m_db2.Next())
            m_state.lines.push_back(readLine());
        m_db2.First();
    }
}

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
    xCustName->setText(Vel::AppRightToLeft() || m_cust.Cust_name_e.isEmpty() ? m_cust.Cust_name : m_cust.Cust_name_e);
    xFileType->setText(m_cust.FileTypeName + QStringLiteral(" (") + QString::number(m_cust.File_id) + QLatin1Char(')'));
    xClass->setText(m_cust.ClassName);
    xCardId->setText(m_cust.Card_id);
    xBalance->setText(m_cust.BalanceText);
}

void TEditNormalInvoiceForm::showHeaderTexts()
{
    const bool row = m_db1.Active() && !m_db1.IsEmpty();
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
    xBillDateTime->setText(LongDateText(date, adjust, false, SettingsCalendar(), Vel::AppRightToLeft()) + QStringLiteral("  ")
                           + IntTimeToText(time, SettingsCalendar()));
    xDuty->setText(nameOf(m_dutyNames, m_db1.FieldByName(QStringLiteral("Duty_type")).AsInteger()));
    const int followup = m_db1.FieldByName(QStringLiteral("Followup_date")).AsInteger();
    xFollowup->setText(followup > 0 ? IntDateToSlashText(followup) : QString());
    const QString status = m_db1.FieldByName(QStringLiteral("DeletedStatus")).AsString();
    xDeletedStatus->setText(status);
    xDeletedStatus->setVisible(!status.isEmpty());
    if (xDiscPercent && (!m_state.discountTyped || m_db1.State() == DataSetState::Browse))
        xDiscPercent->setText(m_state.PercentOfDiscount().rounded(0).toString(0));
}

// ---------------------------------------------------------------- the state

NormalInvoiceHeader TEditNormalInvoiceForm::readHeader() const
{
    NormalInvoiceHeader h;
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

NormalInvoiceLine TEditNormalInvoiceForm::readLine() const
{
    NormalInvoiceLine l;
    if (!m_db2.Active() || m_db2.IsEmpty())
        return l;
    const auto i = [this](const char *f) { return m_db2.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    const auto c = [this](const char *f) { return m_db2.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
    l.rowId = i("Row_id");
    l.procId = i("Proc_id");
    l.groupId = m_procGroups.value(l.procId);
    l.qty = i("Qty");
    l.unitPrice = c("Unit_price");
    l.coDisc = c("Co_disc");
    l.curProcCost = c("Cur_Proc_Cost");
    l.patDisc = c("Pat_disc");
    l.vatRatio = c("VAT_Ratio");
    l.vatB = c("VAT_B");
    l.techId = i("Tech_id");
    l.procTime = i("Proc_Time");
    l.procType = i("Proc_Type");
    return l;
}

void TEditNormalInvoiceForm::writeLine(const NormalInvoiceLine &l)
{
    const bool guard = m_inFieldChange;
    m_inFieldChange = true;
    try {
        const auto setI = [this](const char *f, int v) {
            Field &field = m_db2.FieldByName(QString::fromLatin1(f));
            if (field.IsNull() || field.AsInteger() != v)
                field.SetAsInteger(v);
        };
        const auto setC = [this](const char *f, Currency v) {
            Field &field = m_db2.FieldByName(QString::fromLatin1(f));
            if (field.IsNull() || field.AsCurrency() != v)
                field.SetAsCurrency(v);
        };
        setI("Proc_id", l.procId);
        setI("Qty", l.qty);
        setC("Unit_price", l.unitPrice);
        setC("Cur_Proc_Cost", l.curProcCost);
        setC("Co_disc", l.coDisc);
        setC("Pat_disc", l.patDisc);
        setC("VAT_Ratio", l.vatRatio);
        setC("VAT_B", l.vatB);
        setI("Tech_id", l.techId);
        setI("Proc_Type", l.procType);
    } catch (...) {
        m_inFieldChange = guard;
        throw;
    }
    m_inFieldChange = guard;
}

void TEditNormalInvoiceForm::syncState()
{
    m_state.header = readHeader();
    const auto stateOf = [](const ClientDataSet &set) {
        switch (set.State()) {
        case DataSetState::Edit:
            return EditState::Edit;
        case DataSetState::Insert:
            return EditState::Insert;
        default:
            return EditState::Browse;
        }
    };
    m_state.headerState = stateOf(m_db1);
    m_state.lineState = stateOf(m_db2);
    m_state.line = readLine();
    m_state.currentLine = -1;
    if (m_db2.Active() && !m_db2.IsEmpty() && m_db2.State() != DataSetState::Insert) {
        const int row = m_db2.RecNo() - 1;
        if (row >= 0 && row < m_state.lines.size())
            m_state.currentLine = row;
    }
}

bool TEditNormalInvoiceForm::editing() const
{
    const auto pending = [](const ClientDataSet &set) {
        return set.State() == DataSetState::Edit || set.State() == DataSetState::Insert;
    };
    return pending(m_db1) || pending(m_db2);
}

void TEditNormalInvoiceForm::updateControls()
{
    if (m_reopening || !G)
        return;
    syncState();
    QSet<QString> registered;
    for (const char *name :
         {"ShowVoucherCollect", "ShowVoucherOutlay", "PrintRep418b", "PrintRep503Normal", "PrintRep503Company",
          "PrintRep503Voucher"}) {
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
    if (xPat_disc && xDiscPercent)
        SetControlsEditable({xPat_disc, xDiscPercent}, p.headerDiscount);
    xDoctor->setEnabled(p.headerPanel);
    xClinic->setEnabled(p.headerPanel);
    FooterPanel->setEnabled(p.footerPanel);
    G->setEnabled(m_state.GridEnabled());
    updateLineColumns();
}

void TEditNormalInvoiceForm::updateLineColumns()
{
    if (!G || m_reopening)
        return;
    const NormalInvoiceLine l = readLine();
    for (int c = 0; c < m_frame.columns.size(); ++c)
        G->Columns(c).ReadOnly = !m_state.ColumnEditable(c, l);
}

// ---------------------------------------------------------------- header fields

void TEditNormalInvoiceForm::doctorChanged()
{
    if (m_inFieldChange || m_reopening || !m_db1.Active() || m_db1.IsEmpty())
        return;
    m_inFieldChange = true;
    try {
        NormalInvoiceHeader h = readHeader();
        const int doctor = h.doctorId;
        int duty = -1, clinic = 0;
        std::optional<int> returnDays;
        if (doctor > 0) {
            duty = GetDutyType(doctor, h.billDate, h.iAdjust, h.billTime);
            if (duty == 0)
                clinic = GetDutyClinic(doctor, h.billDate, h.iAdjust, h.billTime);
            try {
                const QVariant days = RemoteDLookup(QStringLiteral("Doctors"), QStringLiteral("Return_days"),
                                                    QStringLiteral("Doctor_id=%1").arg(doctor));
                bool ok = false;
                const int n = days.toInt(&ok);
                if (ok)
                    returnDays = n;
            } catch (const RemoteCallError &) {
            }
        }
        h = m_state.WithDoctor(h, doctor, duty, clinic, returnDays);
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
        if (h.doctorId > 0 && h.dutyType == 0)
            dutyClinic = GetDutyClinic(h.doctorId, h.billDate, h.iAdjust, h.billTime);
        const NormalInvoiceHeader after = TNormalInvoiceState::WithClinic(h, h.clinicId, dutyClinic);
        if (after.clinicId != h.clinicId)
            m_db1.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(after.clinicId);
    } catch (...) {
        m_inFieldChange = false;
        throw;
    }
    m_inFieldChange = false;
    openTechnicians(m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger());
}

// ---------------------------------------------------------------- line fields

const ProcInfoRec &TEditNormalInvoiceForm::termsOf(int procId)
{
    GetProcInfo(m_cust, procId, m_procInfo, 0, m_state.useOfferCost);
    return m_procInfo;
}

void TEditNormalInvoiceForm::serviceChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    NormalInvoiceLine l = readLine();
    const int procId = l.procId;
    if (procId > 0 && !m_procNames.contains(procId)) {
        writeLine(m_state.WithService(l, 0, 0, ProcInfoRec()));
        updateLineColumns();
        refuse(NormalInvoiceCheck{MoneyRefusal::InvalidProcId}, G);
    }
    const ProcInfoRec terms = procId > 0 ? termsOf(procId) : ProcInfoRec();
    writeLine(m_state.WithService(l, procId, m_procGroups.value(procId), terms));
    updateLineColumns();
}

void TEditNormalInvoiceForm::quantityChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    const NormalInvoiceLine l = readLine();
    const Currency percent = l.procId > 0 ? termsOf(l.procId).Pat_disc : Currency();
    writeLine(m_state.WithQuantity(l, percent));
}

void TEditNormalInvoiceForm::lineMoneyChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    writeLine(m_state.WithVat(readLine()));
}

// ---------------------------------------------------------------- saves

QWidget *TEditNormalInvoiceForm::focusFor(MoneyRefusal refusal) const
{
    switch (refusal) {
    case MoneyRefusal::InvalidDoctorId:
    case MoneyRefusal::InvalidDoctorName:
        return xDoctor;
    case MoneyRefusal::InvalidClinicId:
    case MoneyRefusal::InvalidClinicName:
        return xClinic;
    case MoneyRefusal::AmountTooHigh:
    case MoneyRefusal::IncorrectAmount:
    case MoneyRefusal::PaymentTaken:
        return xAmount;
    case MoneyRefusal::BillIdExists:
    case MoneyRefusal::DuplicatedInvoiceNo:
        return xBill_id;
    default:
        return nullptr;
    }
}

void TEditNormalInvoiceForm::refuse(const NormalInvoiceCheck &check, QWidget *focus)
{
    if (check.silent)
        throw SilentAbort();
    ShowErrorAbort(NormalInvoiceCheckText(check, Vel::AppRightToLeft()), focus ? focus : focusFor(check.refusal));
}

void TEditNormalInvoiceForm::refuseAnswer(MoneyRefusal refusal, const QString &message)
{
    ShowErrorAbort(MoneyAnswerText(refusal, message, Vel::AppRightToLeft()), focusFor(refusal));
}

billing::InvoiceSaveAnswer TEditNormalInvoiceForm::save(const billing::InvoiceSaveRequest &request)
{
    billing::InvoiceSaveAnswer answer;
    try {
        answer = SaveInvoice(request);
    } catch (const SaveUnanswered &e) {
        // Sent twice without an answer: the input stays, and saving it again
        // goes under the same request id, so it is never made twice.
        ShowErrorAbort(e.message());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    if (!answer.ok())
        refuseAnswer(answer.refusal, answer.message);
    return answer;
}

void TEditNormalInvoiceForm::linesScrolled()
{
    if (SessionsPanel)
        SessionsPanel->LinesScrolled();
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
    if (again)
        m_cust.Cust_id = Currency();
    if (!GetCustomerInfo(m_cust, 0, m_custId))
        return false;
    m_state.patientHasClass = m_cust.Class_id != 0;
    return true;
}

void TEditNormalInvoiceForm::calcLine(ClientDataSet &set)
{
    const NormalInvoiceLine l = readLine();
    set.FieldByName(QStringLiteral("Gross")).SetAsCurrency(TNormalInvoiceState::Gross(l));
    set.FieldByName(QStringLiteral("Net")).SetAsCurrency(TNormalInvoiceState::Net(l));
    set.FieldByName(QStringLiteral("LineVAT")).SetAsCurrency(TNormalInvoiceState::LineVatTotal(l));
    set.FieldByName(QStringLiteral("PatDicP")).SetAsInteger(TNormalInvoiceState::DiscountPercent(l));
    const auto proc = m_procNames.value(l.procId);
    set.FieldByName(QStringLiteral("ProcNamea")).SetAsString(proc.first);
    set.FieldByName(QStringLiteral("ProcNameE")).SetAsString(proc.second.isEmpty() ? proc.first : proc.second);
    const auto tech = m_techNames.value(l.techId);
    set.FieldByName(QStringLiteral("TechNameA")).SetAsString(tech.first);
    set.FieldByName(QStringLiteral("techNameE")).SetAsString(tech.second.isEmpty() ? tech.first : tech.second);
}

void TEditNormalInvoiceForm::headerBeforePost()
{
    syncState();
    const NormalInvoiceCheck check = m_state.CheckHeader();
    if (!check.ok())
        refuse(check);
    int typedNumber = 0;
    if (m_state.settings().numberTyping) {
        const int number = m_db1.FieldByName(QStringLiteral("Bill_id")).AsInteger();
        if (number != (m_state.headerStored ? m_state.storedHeader.billId : 0))
            typedNumber = number;
    }
    const billing::InvoiceSaveAnswer answer = save(m_state.HeaderRequest(typedNumber, TodayIntDate(), NowIntTime()));
    m_savedBillId = answer.billId;
    m_receiptToPrint = answer.receiptId;
}

void TEditNormalInvoiceForm::headerAfterPost()
{
    // The row is stored: show it as the server keeps it.
    openInvoice(m_savedBillId);
    readPatient();
    const int receipt = m_receiptToPrint;
    m_receiptToPrint = 0;
    if (receipt > 0)
        printSavedReceipt(receipt);
}

void TEditNormalInvoiceForm::printSavedReceipt(int receipt)
{
    runCommand(QStringLiteral("PrintRep503Voucher"),
               QStringLiteral("%1|%2|%3|0").arg(m_state.voucherCount).arg(receipt).arg(printContract()));
}

void TEditNormalInvoiceForm::headerAfterCancel()
{
    if (m_reopening)
        return;
    if (m_db1.Active() && m_db1.IsEmpty() && !m_closing) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    syncState();
    showHeaderTexts();
    updateControls();
}

void TEditNormalInvoiceForm::lineBeforeChange(bool inserting)
{
    if (m_reopening)
        return;
    syncState();
    const NormalInvoiceCheck check = m_state.MayChangeLine(inserting);
    if (!check.ok())
        refuse(check);
    // A saved invoice's header changes go first; a new invoice is made with its first line.
    if (m_db1.State() == DataSetState::Edit)
        m_db1.Post();
}

void TEditNormalInvoiceForm::lineBeforePost()
{
    syncState();
    NormalInvoiceLine l = readLine();
    const NormalInvoiceCheck check = m_state.CheckLine(l);
    if (!check.ok())
        refuse(check, G);
    writeLine(l);
    const billing::InvoiceSaveAnswer answer = save(m_state.LineRequest(l));
    m_savedBillId = answer.billId;
    m_savedRowId = answer.newRowIds.isEmpty() ? l.rowId : answer.newRowIds.first();
}

void TEditNormalInvoiceForm::lineAfterPost()
{
    // A new invoice was made with its first line: the header is stored now.
    if (m_db1.State() == DataSetState::Insert) {
        m_reopening = true;
        m_db1.Cancel();
        m_reopening = false;
    }
    openInvoice(m_savedBillId);
    m_db2.Locate(QStringLiteral("Row_id"), m_savedRowId);
    readPatient();
    // A line that stays in view shows what the kind adds (a periodic line's
    // new sessions); otherwise the next service: a new line at the end, its
    // picker open.
    if (!m_frame.newLineAfterSave) {
        linesScrolled();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            RunGuarded([this] {
                if (m_closing || !m_db2.Active() || m_db2.State() != DataSetState::Browse)
                    return;
                try {
                    m_db2.Last();
                    AddLine();
                } catch (const SilentAbort &) {
                }
            });
        },
        Qt::QueuedConnection);
}

void TEditNormalInvoiceForm::postPending()
{
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    if (m_db2.State() == DataSetState::Edit || m_db2.State() == DataSetState::Insert)
        m_db2.Post();
    if (m_db1.State() == DataSetState::Edit || m_db1.State() == DataSetState::Insert)
        m_db1.Post();
}

void TEditNormalInvoiceForm::Save()
{
    postPending();
}

void TEditNormalInvoiceForm::CancelEdit()
{
    m_db2.Cancel();
    m_db1.Cancel();
    syncState();
    updateControls();
}

// ---------------------------------------------------------------- lines

void TEditNormalInvoiceForm::AddLine()
{
    if (!m_db2.Active())
        return;
    if (m_db2.State() == DataSetState::Edit)
        m_db2.Post();
    if (m_db2.State() != DataSetState::Insert)
        m_db2.Append();
    G->SetSelectedIndex(ColProcId);
    // A periodic line's service is asked with Space.
    if (!m_state.periodic())
        PickService();
}

void TEditNormalInvoiceForm::PickService()
{
    syncState();
    if (!m_state.MayChangeLine(m_db2.State() == DataSetState::Insert).ok())
        return;
    const int clinic = m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger();
    bool useOffer = false;
    const int procId = SelectServiceItem(clinic, &useOffer, m_frame.offerPrices, this);
    if (procId == 0) {
        // Nothing chosen: an untouched new line goes again.
        if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
            m_db2.Cancel();
        return;
    }
    m_state.useOfferCost = useOffer;
    editCurrentLine();
    m_db2.FieldByName(QStringLiteral("Proc_id")).SetAsInteger(procId);
}

void TEditNormalInvoiceForm::editCurrentLine()
{
    if (m_db2.State() != DataSetState::Browse)
        return;
    if (m_db2.IsEmpty())
        m_db2.Append();
    else
        m_db2.Edit();
}

void TEditNormalInvoiceForm::PickTechnician()
{
    syncState();
    if (!m_state.MayChangeLine(m_db2.State() == DataSetState::Insert || m_db2.IsEmpty()).ok())
        return;
    const int clinic = m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger();
    const int tech = SelectTechnical(clinic, this);
    if (tech == 0)
        return;
    editCurrentLine();
    m_db2.FieldByName(QStringLiteral("Tech_id")).SetAsInteger(tech);
}

void TEditNormalInvoiceForm::AskDiscountPercentage()
{
    syncState();
    NormalInvoiceLine l = readLine();
    if (!m_state.ColumnEditable(ColDiscount, l))
        return;
    if (l.unitPrice.isZero())
        refuse(NormalInvoiceCheck{MoneyRefusal::None, MsgNoCost});
    int percent = TNormalInvoiceState::DiscountPercentageOf(l);
    const QString caption = Fx->GetBiString(MsgDiscountPercentage);
    if (!AskForInteger(caption, caption, percent, 1, 100))
        return;
    if (m_db2.State() == DataSetState::Browse)
        m_db2.Edit();
    const std::optional<NormalInvoiceLine> after = m_state.WithDiscountPercentage(readLine(), percent);
    if (after)
        writeLine(*after);
}

void TEditNormalInvoiceForm::AskDiscountPercent()
{
    syncState();
    const NormalInvoiceLine l = readLine();
    if (!m_state.ColumnEditable(ColDiscount, l))
        return;
    int percent = 0;
    const QString caption = Fx->GetBiString(MsgDiscountPercent);
    if (!AskForInteger(caption, caption, percent, -2147483647, 2147483647))
        return;
    if (m_db2.State() == DataSetState::Browse)
        m_db2.Edit();
    writeLine(m_state.WithDiscountPercent(readLine(), percent));
}

void TEditNormalInvoiceForm::GridKey(int column, int &key)
{
    // A saved periodic line is not changed by typing.
    if (m_state.periodic() && m_db2.State() != DataSetState::Insert && !m_db2.IsEmpty()
        && (key == Qt::Key_Space || QKeySequence(key).toString().size() == 1)) {
        key = 0;
        return;
    }
    if (key == Qt::Key_Space) {
        if (!TNormalInvoiceState::SpaceOpens(column))
            return;
        key = 0;
        switch (column) {
        case ColProcId:
        case ColProcName:
            PickService();
            break;
        case ColDiscount:
            AskDiscountPercentage();
            break;
        case ColDiscountPercent:
            AskDiscountPercent();
            break;
        case ColTech:
            PickTechnician();
            break;
        default:
            break;
        }
        return;
    }
    const QString text = QKeySequence(key).toString();
    if (text.size() != 1)
        return;
    if (!TNormalInvoiceState::KeyAccepted(column, text.at(0))) {
        key = 0;
        return;
    }
    // Any other column of a line without a service sends the user to its number.
    if (column != ColProcId && readLine().procId <= 0) {
        key = 0;
        G->SetSelectedIndex(ColProcId);
    }
}

void TEditNormalInvoiceForm::DeleteLine()
{
    if (!m_db2.Active() || m_db2.State() != DataSetState::Browse || m_db2.IsEmpty())
        return;
    if (m_db1.State() == DataSetState::Edit)
        m_db1.Post();
    syncState();
    const NormalInvoiceCheck check = m_state.MayDeleteLine();
    if (!check.ok())
        refuse(check);
    if (SessionsPanel && !SessionsPanel->ConfirmLineDelete())
        return;
    const billing::InvoiceSaveAnswer answer = save(m_state.DeleteRequest(m_state.currentLine));
    openInvoice(answer.billId);
    readPatient();
}

// ---------------------------------------------------------------- buttons

void TEditNormalInvoiceForm::CollectAll()
{
    syncState();
    if (!m_state.Buttons({}).collectAll || !m_state.header.amount.isZero())
        return;
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    if (m_db2.State() != DataSetState::Browse)
        m_db2.Post();
    syncState();
    const Currency due = m_state.Due();
    if (due <= Currency())
        return;
    if (m_db1.State() == DataSetState::Browse)
        m_db1.Edit();
    m_db1.FieldByName(QStringLiteral("Amount")).SetAsCurrency(due);
    m_db1.Post();
}

bool TEditNormalInvoiceForm::ConfirmPendingChanges(bool closing)
{
    // An untouched new line is no change.
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    const bool newHeaderUntouched = m_db1.State() == DataSetState::Insert && !m_db1.Modified();
    if (!editing() || (newHeaderUntouched && m_db2.State() == DataSetState::Browse)) {
        if (closing && newHeaderUntouched) {
            m_closing = true;
            m_db1.Cancel();
        }
        return true;
    }
    if (Sure(Fx->GetBiString(MsgChangesSaved), true)) {
        if (m_db1.State() != DataSetState::Browse)
            m_db1.Post();
        if (m_db2.State() != DataSetState::Browse)
            m_db2.Post();
        return true;
    }
    if (closing) {
        m_closing = true;
        m_db2.Cancel();
        m_db1.Cancel();
        return true;
    }
    return false;
}

void TEditNormalInvoiceForm::runCommand(const QString &name, const QString &argument)
{
    if (CommandRegistered(name))
        RunCommand(name, argument);
}

void TEditNormalInvoiceForm::Collect()
{
    syncState();
    if (m_state.header.deleted || !ConfirmPendingChanges(false))
        return;
    syncState();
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
    if (m_state.header.amount > m_state.NetCost())
        runCommand(QStringLiteral("ShowVoucherOutlay"),
                   QStringLiteral("%1|%2|0").arg(billTypeText()).arg(m_state.storedHeader.billId));
}

void TEditNormalInvoiceForm::VisitCard()
{
    if (!ConfirmPendingChanges(false))
        return;
    syncState();
    runCommand(QStringLiteral("PrintRep418b"),
               QStringLiteral("%1|%2|%3")
                   .arg(m_state.header.doctorId)
                   .arg(m_state.header.clinicId)
                   .arg(m_state.header.custId));
}

void TEditNormalInvoiceForm::Print()
{
    if (m_db1.State() != DataSetState::Browse)
        m_db1.Post();
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    if (m_db2.State() != DataSetState::Browse)
        m_db2.Post();
    syncState();
    if (!m_state.headerStored)
        return;
    const int count = RemoteDCount(QStringLiteral("Vouchers"), QStringLiteral("(Bill_type=%1) And (Bill_id=%2)")
                                                                   .arg(m_frame.billType)
                                                                   .arg(m_state.storedHeader.billId));
    m_state.voucherCount = count;
    m_printedVoucherCount = count;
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
    openInvoice(m_state.headerStored ? m_state.storedHeader.billId : m_billId);
    readPatient();
}

void TEditNormalInvoiceForm::Activate()
{
    if (m_opening || m_closing || !m_db1.Active())
        return;
    fillLists();
    readPatient();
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
    xDiscPercent->setModified(false);
    const std::optional<Currency> percent = Currency::parse(xDiscPercent->text().trimmed());
    if (!percent)
        return;
    const Currency discount = m_state.DiscountOfPercent(*percent);
    if (discount == m_state.header.patDisc)
        return;
    if (m_db1.State() == DataSetState::Browse)
        m_db1.Edit();
    m_db1.FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(discount);
    m_state.discountTyped = true;
}

void TEditNormalInvoiceForm::DiscountAmountLeft()
{
    syncState();
    xDiscPercent->setText(m_state.PercentOfDiscount().rounded(0).toString(0));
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
        if (focus == xDiscPercent)
            DiscountPercentLeft();
        else
            static_cast<TveldbEdit *>(focus)->dataLink().UpdateRecord();
        if (m_db1.State() != DataSetState::Browse)
            m_db1.Post();
    });
    return true;
}

bool TEditNormalInvoiceForm::closeQuery()
{
    bool canClose = false;
    RunGuarded([this, &canClose] {
        if (!ConfirmPendingChanges(true))
            return;
        m_closing = true;
        syncState();
        if (!m_state.CloseNeeded()) {
            canClose = true;
            return;
        }
        billing::InvoiceCloseAnswer answer;
        try {
            answer = CloseInvoice(m_state.CloseRequest(TodayIntDate(), NowIntTime(), SetupData.iHijriAdjust));
        } catch (const RemoteCallError &e) {
            m_closing = false;
            ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
        }
        if (!answer.ok()) {
            m_closing = false;
            openInvoice(m_state.storedHeader.billId);
            refuseAnswer(answer.refusal, answer.message);
        }
        if (answer.refundId > 0)
            runCommand(QStringLiteral("PrintRep405"), QString::number(answer.refundId));
        canClose = true;
    });
    if (!canClose)
        m_closing = false;
    return canClose;
}

// ---------------------------------------------------------------- opening procedure

void ShowNormalInvoiceEditor(const QString &screenKey, int BillId, Currency CustId,
                             const std::function<TEditNormalInvoiceForm *(Currency custId)> &make,
                             const std::function<Currency()> &pick)
{
    RunGuarded([&] {
        if (!HasPermission(screenKey, u"open"))
            ShowErrorAbort(finance::MoneyRefusalText(MoneyRefusal::NoPermission, Vel::AppRightToLeft()));
        if (CustId.isZero()) {
            CustId = pick ? pick() : SelectPatient();
            if (CustId.isZero())
                return;
        }
        ShowLastPatientInfo(QStringLiteral("Customers.Cust_id = ") + QString::number(CustId.raw() / Currency::Scale)
                                + QLatin1Char(' '),
                            QStringLiteral(" Bill_date  DESC"), CustId);
        if (BillId < 0)
            return;
        TEditNormalInvoiceForm *form = make(CustId);
        if (!form->Open()) {
            delete form;
            return;
        }
        ShowInMainWindow(form);
    });
}

void ShowEditNormalInvoice(int BillId, int DoctorId, Currency CustId)
{
    ShowNormalInvoiceEditor(CashInvoiceFrame().screenKey, BillId, CustId, [&](Currency custId) {
        return new TEditNormalInvoiceForm(BillId, DoctorId, custId);
    });
}
