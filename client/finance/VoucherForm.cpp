// The voucher window of every kind.
#include "client/finance/VoucherForm.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/DataModule.h"
#include "client/core/DatePickers.h"
#include "client/core/FieldReaders.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/core/SettingsCalendar.h"
#include "client/services/LedgerPosting.h"
#include "client/services/ListFills.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/MoneyStamps.h"
#include "client/services/NameListSql.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/MoneyDisplay.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/NumberFormat.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

namespace {

// The column names that several methods share are spelled once here, so the field hooks, the new
// row and the save cannot drift apart; a few columns are still written out where they are used.
const QString fTransId = QStringLiteral("Trans_id");
const QString fTransDate = QStringLiteral("Trans_date");
const QString fTransTime = QStringLiteral("Trans_time");
const QString fDebits = QStringLiteral("Debits");
const QString fCredits = QStringLiteral("Credits");
const QString fPayMethod = QStringLiteral("Pay_method");
const QString fCheckDate = QStringLiteral("Check_date");
const QString fCustId = QStringLiteral("Cust_id");
const QString fDeleted = QStringLiteral("Deleted");
const QString fBillType = QStringLiteral("Bill_type");
const QString fBillId = QStringLiteral("Bill_id");

// An Integer date shown as the user types it: day, month and year.
void showIntDate(Field &field, QString &text, bool)
{
    // Null and 0 both mean no date and show as an empty box instead of a date made of zeros.
    text = field.IsNull() || field.AsInteger() == 0 ? QString() : IntDateToSlashText(field.AsInteger());
}

} // namespace

// Builds the controls and the dataset handlers for one kind; the rows are read later by Open,
// which must succeed before the window is shown. The screen description comes first because the
// builders below ask it which boxes the kind has.
TVoucherForm::TVoucherForm(int kind, int voucherNumber, int billType, int billId, Currency cap, QWidget *parent)
    : QWidget(parent), m_screen(VoucherScreenOf(kind)), m_voucherNumber(voucherNumber), m_billType(billType),
      m_billId(billId), m_cap(cap), m_source(&m_db)
{
    // The screen key is also the provider name OpenVoucher reads from and the key under which the
    // rights are asked.
    setObjectName(m_screen.screenKey);
    // Closing the window frees it, so whoever shows it must not delete it or keep the pointer past
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    // The message table belongs to the kind, so a number passed to GetBiString must come from the
    // same kind's numbering, as VoucherMessageNumber gives it.
    Fx->setBiStrings(VoucherMessages(m_screen.kind));
    Fx->setCaption_e(m_screen.captionE);
    Fx->setCaption_a(m_screen.captionA);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, m_screen.captionE, m_screen.captionA));
    buildToolbar(layout);
    auto *grid = new QGridLayout;
    // Without a patient the header boxes stay null, so code that fills them has to test the
    // screen's patient flag or the pointer first.
    if (m_screen.patient)
        buildHeader(grid);
    buildVoucher(grid);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Runs after the builders because findChildren sees just the controls that already exist; a
    // box made later would miss this sizing.
    for (TvelEdit *edit : findChildren<TvelEdit *>())
        edit->setFixedSizeIndex(0);
    layout->addLayout(grid);
    layout->addStretch();

    // The calculated fields and handlers are set before Open first opens the dataset, so the first
    // packet already gets its field hooks and status texts.
    addCalculatedFields();
    m_db.OnNewRecord = [this](ClientDataSet &set) { dbNewRecord(set); };
    m_db.OnCalcFields = [this](ClientDataSet &set) { dbCalcFields(set); };
    m_db.BeforeInsert = [this](ClientDataSet &) { dbBeforeInsert(); };
    m_db.BeforeEdit = [this](ClientDataSet &) { dbBeforeEdit(); };
    // The toolbar has no delete button, but db() hands the dataset out, so a delete made through
    // it still has to pass the Delete right.
    m_db.BeforeDelete = [this](ClientDataSet &) { requireDataRight(u"Delete"); };
    m_db.BeforePost = [this](ClientDataSet &set) { dbBeforePost(set); };
    m_db.AfterPost = [this](ClientDataSet &) { dbAfterPost(); };
    m_db.AfterCancel = [this](ClientDataSet &) { dbAfterCancel(); };
    // Hooks set once here would be lost at the next opening, so they are attached again after each
    // one.
    m_db.AfterOpen = [this](ClientDataSet &set) { hookFields(set); };

    Fx->setOnActivate([this](QObject *) { RunGuarded([this] { Activate(); }); });
    Fx->Loaded();
    // The size is fixed last, when all controls are in the layout. A size hint of 580 by 400
    // becomes 620 by 400; the height is left as the layout asks.
    setFixedSize(sizeHint().expandedTo(QSize(620, 0)));
}

// C++ destroys the members, m_source and m_db among them, before the QWidget base deletes the
// child controls. A control still bound at that point would hold a dead pointer. A new type of
// bound control that none of these searches finds needs its own loop here.
TVoucherForm::~TVoucherForm()
{
    // The controls let go of the data source before it goes.
    for (TveldbEdit *edit : findChildren<TveldbEdit *>())
        edit->setDataSource(nullptr);
    for (TveldbFixedDropList *list : findChildren<TveldbFixedDropList *>())
        list->setDataSource(nullptr);
    for (TveldbSpeedButton *button : findChildren<TveldbSpeedButton *>())
        button->setDataSource(nullptr);
}

void TVoucherForm::buildToolbar(QBoxLayout *layout)
{
    // Takes the member pointer by reference and fills it. The button's enabled state then follows
    // the dataset through m_source, so no other code here switches these buttons on or off.
    const auto button = [this](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabicText,
                               TxEnabledWhenType when) {
        b = Captioned<TveldbSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                         QString::fromUtf8(arabicText));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setDataSource(&m_source);
        b->setEnabledWhen(when);
    };
    // Save and Cancel work while the row is being edited, Print and Refresh while a row is merely
    // browsed, so an unsaved voucher can be neither printed nor reloaded from the toolbar.
    button(btnSave, "btnSave", "Save", "حفظ", TxEnabledWhenType::txEditing);
    btnSave->setHotKey(QKeyCombination(Qt::Key_F12));
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", TxEnabledWhenType::txEditing);
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    button(btnPrint, "btnPrint", "Print", "طباعة", TxEnabledWhenType::txBrowsingNotEmpty);
    btnPrint->setHotKey(QKeyCombination(Qt::Key_F10));
    button(btnRefresh, "btnRefresh", "Refresh", "تحديث", TxEnabledWhenType::txBrowsingNotEmpty);
    btnRefresh->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    // Close is a plain button without a data source, so its state does not depend on the voucher's
    // row.
    btnClose =
        Captioned<TvelSpeedButton>(this, QStringLiteral("btnClose"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    btnClose->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnClose->setHotKey(QKeyCombination(Qt::Key_Escape));
    // The actions run inside RunGuarded because a refusal leaves them as an exception, which must
    // not escape into Qt's signal handling.
    connect(btnSave, &TveldbSpeedButton::Click, this, [this] { RunGuarded([this] { Save(); }); });
    connect(btnCancel, &TveldbSpeedButton::Click, this, [this] { RunGuarded([this] { CancelEdit(); }); });
    connect(btnPrint, &TveldbSpeedButton::Click, this, [this] { RunGuarded([this] { Print(); }); });
    connect(btnRefresh, &TveldbSpeedButton::Click, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnClose, &TvelSpeedButton::Click, this, [this] { close(); });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnSave, btnCancel, btnPrint, btnRefresh, btnClose})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
}

// The box is bound to its column here, before any row is open; its contents follow the dataset
// from then on. The caller places it in the grid.
TveldbEdit *TVoucherForm::dataEdit(const char *name, const char *field)
{
    auto *edit = new TveldbEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(&m_source);
    edit->setDataField(QString::fromLatin1(field));
    return edit;
}

// Like dataEdit, but with a button in the box; the caller connects the button to the matching date
// picker.
TveldbEditButton *TVoucherForm::dateEdit(const char *name, const char *field)
{
    auto *edit = new TveldbEditButton(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(&m_source);
    edit->setDataField(QString::fromLatin1(field));
    return edit;
}

namespace {

TvelLabel *label(QWidget *parent, const char *name, const char *english, const char *arabicText)
{
    return Captioned<TvelLabel>(parent, QString::fromLatin1(name), QString::fromUtf8(english),
                                QString::fromUtf8(arabicText));
}

// These boxes have no data source, so they change only when code sets their text. That is why the
// header, status and cash have to be refreshed by hand after each reload.
TvelEdit *shownOnly(QWidget *parent, const char *name)
{
    auto *edit = new TvelEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

} // namespace

// Rows start at the grid's present row count and buildVoucher does the same, so the voucher's
// boxes continue below the header. Labels go in columns 0 and 2, boxes in 1 and 3, the two columns
// the constructor stretches.
void TVoucherForm::buildHeader(QGridLayout *grid)
{
    xCustName = shownOnly(this, "xCustName");
    xCompany = shownOnly(this, "xCompany");
    xFileType = shownOnly(this, "xFileType");
    xClass = shownOnly(this, "xClass");
    xBalance = shownOnly(this, "xBalance");
    xBillInfo = shownOnly(this, "xBillInfo");
    int row = grid->rowCount();
    grid->addWidget(label(this, "lbCustName", "Patient name :", "اسم المريض :"), row, 0);
    grid->addWidget(xCustName, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(this, "lbCompany", "Company :", "الشركة :"), row, 0);
    grid->addWidget(xCompany, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(this, "lbFileType", "File type :", "نوع الملف :"), row, 0);
    grid->addWidget(xFileType, row, 1);
    grid->addWidget(label(this, "lbClass", "Class :", "الفئة :"), row, 2);
    grid->addWidget(xClass, row, 3);
    ++row;
    grid->addWidget(label(this, "lbBalance", "Balance :", "الرصيد :"), row, 0);
    grid->addWidget(xBalance, row, 1);
    grid->addWidget(label(this, "lbBillInfo", "Bill :", "الفاتورة :"), row, 2);
    grid->addWidget(xBillInfo, row, 3);
}

void TVoucherForm::buildVoucher(QGridLayout *grid)
{
    int row = grid->rowCount();
    xTrans_id = dataEdit("xTrans_id", "Trans_id");
    xTrans_date = dateEdit("xTrans_date", "Trans_date");
    connect(xTrans_date, &TveldbEditButton::OnButtonClick, this, [this] { RunGuarded([this] { PickTransDate(); }); });
    xTrans_time = dataEdit("xTrans_time", "Trans_time");
    xDeletedStatus = shownOnly(this, "xDeletedStatus");
    xDeletedStatus->setFrame(false);
    xDeletedStatus->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold; background: transparent"));

    grid->addWidget(label(this, "lbTrans_id", "Voucher No. :", "رقم السند :"), row, 0);
    grid->addWidget(xTrans_id, row, 1);
    grid->addWidget(xDeletedStatus, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(this, "lbTrans_date", "Date :", "التاريخ :"), row, 0);
    grid->addWidget(xTrans_date, row, 1);
    grid->addWidget(label(this, "lbTrans_time", "Time :", "الوقت :"), row, 2);
    grid->addWidget(xTrans_time, row, 3);
    ++row;

    // An adjustment may stand on either side and gets both boxes; the other kinds have one amount,
    // whose column is fixed by the kind.
    switch (m_screen.kind) {
    case finance::Adjustment:
        xDebits = dataEdit("xDebits", "Debits");
        xCredits = dataEdit("xCredits", "Credits");
        grid->addWidget(label(this, "lbDebits", "Debits :", "مدين :"), row, 0);
        grid->addWidget(xDebits, row, 1);
        grid->addWidget(label(this, "lbCredits", "Credits :", "دائن :"), row, 2);
        grid->addWidget(xCredits, row, 3);
        ++row;
        break;
    default:
        // The one amount box is also stored as xCredits or xDebits, so the negative amount check
        // and boxOf find it by side. For a collecting voucher xAmount and xCredits are the same
        // control and xDebits stays null. The side chosen here must agree with amountFieldName.
        xAmount = dataEdit("xAmount", amountFieldName().toLatin1().constData());
        (m_screen.kind == finance::Collecting || m_screen.kind == finance::Deposit ? xCredits : xDebits) = xAmount;
        grid->addWidget(label(this, "lbAmount", "Amount :", "المبلغ :"), row, 0);
        grid->addWidget(xAmount, row, 1);
        // The cash box exists for kinds without a patient; readCash tests the pointer before
        // filling it.
        if (!m_screen.patient) {
            xCash = shownOnly(this, "xCash");
            grid->addWidget(label(this, "lbCash", "Cash :", "النقدية :"), row, 2);
            grid->addWidget(xCash, row, 3);
        }
        ++row;
        break;
    }

    // For the remaining kinds these pointers stay null, and showPayMethodBoxes takes a null
    // xPay_method as the sign that there is nothing to switch.
    if (m_screen.kind == finance::Collecting || m_screen.kind == finance::Outlay) {
        // The two lists get no data field yet; Open binds them to their columns after it has
        // filled them.
        xPay_method = new TveldbFixedDropList(this);
        xPay_method->setObjectName(QStringLiteral("xPay_method"));
        xPay_method->setDataSource(&m_source);
        grid->addWidget(label(this, "lbPay_method", "Pay method :", "طريقة الدفع :"), row, 0);
        grid->addWidget(xPay_method, row, 1);
        if (m_screen.kind == finance::Collecting) {
            xCard_type = new TveldbFixedDropList(this);
            xCard_type->setObjectName(QStringLiteral("xCard_type"));
            xCard_type->setDataSource(&m_source);
            grid->addWidget(label(this, "lbCard_type", "Card type :", "نوع البطاقة :"), row, 2);
            grid->addWidget(xCard_type, row, 3);
        }
        ++row;
        xCheck_id = dataEdit("xCheck_id", "Check_id");
        xCheck_date = dateEdit("xCheck_date", "Check_date");
        connect(xCheck_date, &TveldbEditButton::OnButtonClick, this,
                [this] { RunGuarded([this] { PickCheckDate(); }); });
        xCheck_bank = dataEdit("xCheck_bank", "Check_bank");
        grid->addWidget(label(this, "lbCheck_id", "Cheque / card No. :", "رقم الشيك / البطاقة :"), row, 0);
        grid->addWidget(xCheck_id, row, 1);
        grid->addWidget(label(this, "lbCheck_date", "Maturity date :", "تاريخ الاستحقاق :"), row, 2);
        grid->addWidget(xCheck_date, row, 3);
        ++row;
        grid->addWidget(label(this, "lbCheck_bank", "Bank :", "البنك :"), row, 0);
        grid->addWidget(xCheck_bank, row, 1, 1, 3);
        ++row;
    }
    xRemarks = dataEdit("xRemarks", "Remarks");
    grid->addWidget(label(this, "lbRemarks", "Remarks :", "ملاحظات :"), row, 0);
    grid->addWidget(xRemarks, row, 1, 1, 3);
}

// Collecting and deposit vouchers keep their amount in Credits, the others in Debits. An
// adjustment never asks, since it has a box for each.
QString TVoucherForm::amountFieldName() const
{
    return m_screen.kind == finance::Collecting || m_screen.kind == finance::Deposit ? fCredits : fDebits;
}

// The two texts exist just on the client: dbCalcFields computes them and showStatus copies them
// into the unbound boxes.
void TVoucherForm::addCalculatedFields()
{
    const auto text = [this](const char *name, int size) {
        Field &f = m_db.Add<StringField>(QString::fromLatin1(name), size);
        f.SetFieldKind(FieldKind::Calculated);
    };
    text("BillInfo", 50);
    text("DeletedStatus", 50);
}

void TVoucherForm::hookFields(ClientDataSet &set)
{
    // The fields of a packet are made anew at every opening.
    set.FieldByName(fTransDate).OnGetText = showIntDate;
    // A typed date is tested before it is stored, so an impossible one is refused and the field
    // keeps its former value.
    set.FieldByName(fTransDate).OnSetText = [](Field &f, const QString &text) {
        const int date = ParseIntDate(text);
        if (!finance::IsRealIntDate(date))
            ShowErrorAbort(finance::MoneyRefusalText(finance::MoneyRefusal::IncorrectDate, Vel::AppRightToLeft()));
        f.SetAsInteger(date);
    };
    // The cash shown belongs to the voucher's date, so a new date, typed or picked, reads it
    // again.
    set.FieldByName(fTransDate).OnChange = [this](Field &) {
        if (!m_screen.patient)
            readCash();
    };
    // The time is the clock time field's own: "HH:MM", a typed time that is
    // no time of day refused.
    if (Field *check = set.FindField(fCheckDate)) {
        // The cheque date is hooked only if the packet has the column.
        check->OnGetText = showIntDate;
        // An emptied box stores 0, which showIntDate shows as empty again, so a cheque date can be
        // taken back.
        check->OnSetText = [](Field &f, const QString &text) {
            f.SetAsInteger(text.trimmed().isEmpty() ? 0 : ParseIntDate(text));
        };
    }
    // A negative amount is refused as it is typed.
    for (const QString &name : {fDebits, fCredits}) {
        // Both columns are hooked for each kind, although most kinds show one of them. Typing -5
        // is refused and 0 passes; whether 0 may be saved is left to the check before the post.
        Field &amount = set.FieldByName(name);
        amount.SetDisplayFormat(NumberFormat::MoneyPicture());
        // The name is captured by value because the handler outlives the loop. The box of that
        // side goes along with the refusal and may be null.
        amount.OnValidate = [this, name](Field &f) {
            if (f.AsCurrency() < Currency()) {
                const QString text = Fx->GetBiString(NegativeAmountMessage(m_screen.kind));
                ShowErrorAbort(text, name == fDebits ? static_cast<QObject *>(xDebits) : xCredits);
            }
        };
    }
    // Another pay method changes which cheque and card boxes may be filled.
    set.FieldByName(fPayMethod).OnChange = [this](Field &) { showPayMethodBoxes(); };
}

// Does nothing for patient vouchers or without a row. A date of 0 has no cash of its own, so the
// present cash amount is taken instead. The value is kept in m_cash even if there is no box to
// show it.
void TVoucherForm::readCash()
{
    if (m_screen.patient || !m_db.Active() || m_db.IsEmpty())
        return;
    const int date = m_db.FieldByName(fTransDate).AsInteger();
    m_cash = date != 0 ? CashAmountOfDate(date) : DM->MethodAdminClient()->CashAmount();
    if (xCash)
        xCash->setText(MoneyDisplay::text(m_cash));
}

bool TVoucherForm::Open()
{
    // While this is set Activate returns at once, so a window activated in the middle of opening
    // does not reload a half prepared row.
    m_opening = true;
    // A refusal anywhere inside ends the whole opening and makes the result false;
    // ShowVoucherWindow then deletes the form.
    const bool opened = RunGuarded([this] {
        try {
            if (xPay_method) {
                // The list is filled before it is bound to its column, so the names are there when
                // the row's value arrives.
                FillDropListFromProvider(*xPay_method, ItemNamesSql(QStringLiteral("PayMethods")),
                                         QStringLiteral("Item_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
                xPay_method->setDataField(fPayMethod);
            }
            if (xCard_type) {
                FillDropListFromProvider(*xCard_type, ItemNamesSql(QStringLiteral("LCreditCard")),
                                         QStringLiteral("Item_id"), QStringLiteral("NameE"), QStringLiteral("NameA"));
                xCard_type->setDataField(QStringLiteral("Card_type"));
            }
            // Opened for a new voucher too: number 0 goes into the query, and the Append below
            // needs an open dataset with its fields and hooks.
            OpenVoucher(m_voucherNumber);
            // A dataset still closed here means there is nothing to show, so the opening ends
            // without a further message.
            if (!m_db.Active())
                throw SilentAbort();
            if (m_voucherNumber != 0) {
                // A number was asked for but no row came back, so the voucher can no longer be
                // shown and the user is told.
                if (m_db.IsEmpty())
                    ShowErrorAbort(
                        finance::MoneyRefusalText(finance::MoneyRefusal::RecordChanged, Vel::AppRightToLeft()));
                // A saved voucher knows its own invoice, which replaces whatever the caller passed
                // in, so the reads here and after a save go to the right one.
                m_billType = m_db.FieldByName(fBillType).AsInteger();
                m_billId = m_db.FieldByName(fBillId).AsInteger();
            }
            if (m_screen.patient) {
                OpenBill(m_billType, m_billId);
                // Only a new voucher is refused for a missing invoice, since its patient and
                // amount come from there; a saved one still opens.
                if (m_voucherNumber == 0 && m_bill.IsEmpty())
                    ShowErrorAbort(
                        QStringLiteral(": ")
                        + finance::MoneyRefusalText(finance::MoneyRefusal::SourceMissing, Vel::AppRightToLeft()));
            }
            // Must come after OpenBill, because dbNewRecord copies the patient and the dues from
            // m_bill. Append also asks the Add right through dbBeforeInsert, so a user without it
            // ends the opening here.
            if (m_voucherNumber == 0)
                m_db.Append();
            SetControlsEditable({xTrans_date, xTrans_time}, SetupData.DateTime_allowed);
            // A number can be typed for a new voucher if the setup allows it; a saved voucher
            // keeps its number.
            SetControlsEditable({xTrans_id}, SetupData.VoucherID_allowed && m_voucherNumber == 0);
            // OpenVoucher already showed these, but for a new voucher the dataset may have been
            // empty then; the appended row now has a pay method and an invoice to show.
            showPayMethodBoxes();
            showStatus();
            ShowPatientInfo();
            readCash();
        } catch (const RemoteCallError &e) {
            ShowErrorAbort(QString::fromStdString(e.what()));
        }
    });
    m_opening = false;
    return opened;
}

// Replaces the dataset's contents with the stored voucher, which makes the field hooks anew. The
// boxes that are not bound to the dataset are refreshed here as well, so callers need not do it.
void TVoucherForm::OpenVoucher(int transId)
{
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, m_screen.screenKey, VoucherSql(m_screen.kind, transId));
    showPayMethodBoxes();
    showStatus();
}

// Without a row the texts are cleared, so nothing of an earlier voucher stays on screen. xBillInfo
// is null for kinds without a patient.
void TVoucherForm::showStatus()
{
    const bool row = m_db.Active() && !m_db.IsEmpty();
    if (xBillInfo)
        xBillInfo->setText(row ? m_db.FieldByName(QStringLiteral("BillInfo")).AsString() : QString());
    xDeletedStatus->setText(row ? m_db.FieldByName(QStringLiteral("DeletedStatus")).AsString() : QString());
}

// Reads the invoice afresh at each call: on opening, before each save of a patient voucher and
// after it, since its dues can change in between.
void TVoucherForm::OpenBill(int billType, int billId)
{
    ClientDataSet *set = &m_bill;
    OpenRemoteDataSet(set, m_screen.billProvider, VoucherBillSql(m_screen.kind, billType, billId));
}

void TVoucherForm::ShowPatientInfo()
{
    if (!m_screen.patient || !m_db.Active() || m_db.IsEmpty())
        return;
    // A patient number of 0 or below means the row names no patient, and the header is left as it
    // is.
    const Currency custId = m_db.FieldByName(fCustId).AsCurrency();
    if (custId <= Currency())
        return;
    GetCustomerInfo(m_cust, 0, custId);
    // The English name is shown when the program runs left to right and the patient has one;
    // otherwise the main name is used.
    xCustName->setText(Vel::AppRightToLeft() || m_cust.Cust_name_e.isEmpty() ? m_cust.Cust_name : m_cust.Cust_name_e);
    xCompany->clear();
    // A file type named General with file number 12 shows as "General (12)".
    xFileType->setText(m_cust.FileTypeName + QStringLiteral(" (") + QString::number(m_cust.File_id) + QLatin1Char(')'));
    xClass->setText(m_cust.ClassName);
    xBalance->setText(m_cust.BalanceText);
}

// The pay method decides which boxes accept input, through PayMethodBoxesOf. Without a row it
// counts as 0. The boxes are only opened or locked here; their values are not touched.
void TVoucherForm::showPayMethodBoxes()
{
    if (!xPay_method)
        return;
    const int payMethod = m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(fPayMethod).AsInteger() : 0;
    const PayMethodBoxes boxes = PayMethodBoxesOf(m_screen.kind, payMethod);
    SetControlsEditable({xCheck_id}, boxes.number);
    SetControlsEditable({xCheck_date}, boxes.chequeDate);
    SetControlsEditable({xCheck_bank}, boxes.bank);
    if (xCard_type)
        xCard_type->setEnabled(boxes.cardType);
}

// Each bill type is looked up on the server once per window and then kept, because calculated
// fields can be computed many times for one row. The name column is itself one of the form's
// bilingual strings. A lookup that throws stores nothing, so the next calculation tries again.
QString TVoucherForm::billTypeName(int billType)
{
    auto it = m_billTypeNames.find(billType);
    if (it == m_billTypeNames.end()) {
        const QString column = Fx->GetBiString(VoucherMessageNumber(m_screen.kind, MsgNameColumn));
        it = m_billTypeNames.insert(
            billType, RemoteDLookup(QStringLiteral("BillTypes"), column, ItemRowCriteria(billType)).toString());
    }
    return it.value();
}

// Computes the two texts from the row's own columns; it must not change stored columns, since it
// can run whenever the dataset recalculates.
void TVoucherForm::dbCalcFields(ClientDataSet &set)
{
    const bool deleted = set.FieldByName(fDeleted).AsBoolean();
    set.FieldByName(QStringLiteral("DeletedStatus"))
        .SetAsString(deleted ? Fx->GetBiString(VoucherMessageNumber(m_screen.kind, MsgDeleted)) : QString());
    if (m_screen.patient) {
        const int billType = set.FieldByName(fBillType).AsInteger();
        QString info;
        // The lookup can fail on the remote call. The guard keeps that failure inside, so the info
        // stays empty and the row can still be shown.
        RunGuarded([&] {
            info = BillInfoText(billType, billType != 0 ? billTypeName(billType) : QString(),
                                set.FieldByName(fBillId).AsInteger());
        });
        set.FieldByName(QStringLiteral("BillInfo")).SetAsString(info);
    }
}

// Fills the appended row with defaults, then with what the invoice gives. It relies on Open having
// read m_bill first; without an invoice row the amounts stay 0 and no patient is set.
void TVoucherForm::dbNewRecord(ClientDataSet &set)
{
    set.FieldByName(QStringLiteral("Trans_type")).SetAsInteger(m_screen.kind);
    // 0 stands for a voucher without a number yet; the real one is written back after the save.
    set.FieldByName(fTransId).SetAsInteger(0);
    set.FieldByName(fTransDate).SetAsInteger(TodayIntDate());
    set.FieldByName(QStringLiteral("iAdjust")).SetAsInteger(SetupData.iHijriAdjust);
    set.FieldByName(fTransTime).SetAsInteger(Vel::QTimeToIntTime(QTime::currentTime()));
    set.FieldByName(fDebits).SetAsCurrency(Currency());
    set.FieldByName(fCredits).SetAsCurrency(Currency());
    set.FieldByName(fPayMethod).SetAsInteger(finance::Cash);
    set.FieldByName(QStringLiteral("User_id")).SetAsInteger(CurrentUser.User_id);
    set.FieldByName(fDeleted).SetAsBoolean(false);
    if (m_screen.patient && m_bill.Active() && !m_bill.IsEmpty()) {
        // The columns have the same names in both datasets, so they are copied by name and as
        // variants, which also carries a null across.
        for (const char *name : {"Bill_type", "Bill_id", "Cust_id", "Doctor_id", "Clinic_id", "Duty_type"}) {
            const QString field = QString::fromLatin1(name);
            set.FieldByName(field).SetAsVariant(m_bill.FieldByName(field).AsVariant());
        }
        // A collecting voucher starts at the cap if there is one: dues of 150 with a cap of 100
        // propose 100, a cap of 0 proposes 0, and a cap of -1 proposes the full 150. An outlay
        // proposes the dues and ignores the cap, and an adjustment starts with 0 on both sides.
        const Currency dues = m_bill.FieldByName(QStringLiteral("Dues")).AsCurrency();
        if (m_screen.kind == finance::Collecting)
            set.FieldByName(fCredits).SetAsCurrency(m_cap >= Currency() ? m_cap : dues);
        else if (m_screen.kind == finance::Outlay)
            set.FieldByName(fDebits).SetAsCurrency(dues);
    }
}

void TVoucherForm::requireDataRight(QStringView action) const
{
    // These kinds ask for the right directly and refuse with the general text; the others go on to
    // the checks below, where any action besides Add and Edit is treated as Delete.
    if (m_screen.rightsOnDataset) {
        if (!HasPermission(m_screen.screenKey, action))
            ShowErrorAbort(NoPermissionText());
        return;
    }
    // The collecting and outlay forms refuse with the right's own words;
    // the server asks the same rights of every voucher's save.
    if (action == u"Add")
        CheckAdd(m_screen.screenKey);
    else if (action == u"Edit")
        CheckEdit(m_screen.screenKey);
    else
        CheckDelete(m_screen.screenKey);
}

void TVoucherForm::dbBeforeInsert()
{
    requireDataRight(u"Add");
}

void TVoucherForm::dbBeforeEdit()
{
    // Tested before the right, so a deleted voucher gives its own message even to a user who may
    // not edit. The date pickers meet this check too, as they call Edit.
    if (m_db.FieldByName(fDeleted).AsBoolean())
        ShowErrorAbort(Fx->GetBiString(VoucherMessageNumber(m_screen.kind, MsgDeleted)));
    requireDataRight(u"Edit");
}

// Finds the control a refusal should point at. An adjustment has no xAmount, so Amount falls back
// to its debits box. The result may be null when the kind lacks the box.
QWidget *TVoucherForm::boxOf(VoucherBox box) const
{
    switch (box) {
    case VoucherBox::Amount:
        return xAmount ? xAmount : xDebits;
    case VoucherBox::Debits:
        return xDebits;
    case VoucherBox::Credits:
        return xCredits;
    case VoucherBox::ChequeId:
        return xCheck_id;
    case VoucherBox::ChequeDate:
        return xCheck_date;
    case VoucherBox::ChequeBank:
        return xCheck_bank;
    case VoucherBox::Date:
        return xTrans_date;
    case VoucherBox::Number:
        return xTrans_id;
    default:
        return nullptr;
    }
}

void TVoucherForm::refuse(const VoucherCheck &check, const QString &serverText)
{
    // A message number above 0 picks one of the kind's own texts; otherwise the text is made from
    // the refusal code and what the server said.
    const QString text = check.message > 0 ? Fx->GetBiString(check.message)
                                           : MoneyAnswerText(check.refusal, serverText, Vel::AppRightToLeft());
    ShowErrorAbort(text, boxOf(check.box));
}

// The server save happens here, before the dataset accepts the row. Any refusal or failed call
// aborts the post, so the row stays in editing with all that was typed. Only after a good answer
// does the post go on to dbAfterPost.
void TVoucherForm::dbBeforePost(ClientDataSet &set)
{
    // Edit state means the voucher already exists on the server; any other state here is a new
    // row.
    const bool saved = set.State() == DataSetState::Edit;
    finance::VoucherRecord record;
    record.transType = m_screen.kind;
    record.transId = set.FieldByName(fTransId).AsInteger();
    record.transDate = set.FieldByName(fTransDate).AsInteger();
    record.transTime = set.FieldByName(fTransTime).AsInteger();
    record.billType = set.FieldByName(fBillType).AsInteger();
    record.billId = set.FieldByName(fBillId).AsInteger();
    record.debits = set.FieldByName(fDebits).AsCurrency();
    record.credits = set.FieldByName(fCredits).AsCurrency();
    record.payMethod = set.FieldByName(fPayMethod).AsInteger();
    record.checkId = set.FieldByName(QStringLiteral("Check_id")).AsString();
    record.checkDate = set.FieldByName(fCheckDate).AsInteger();
    record.checkBank = set.FieldByName(QStringLiteral("Check_bank")).AsString();
    record.cardType = set.FieldByName(QStringLiteral("Card_type")).AsInteger();
    record.remarks = set.FieldByName(QStringLiteral("Remarks")).AsString();
    record.iAdjust = set.FieldByName(QStringLiteral("iAdjust")).AsInteger();

    // What the server holds of a saved voucher: the stamp of the save.
    const finance::VoucherStamp stamp = VoucherStampOf(set);

    // The checks of the form, on what the invoice and the cash box hold now.
    VoucherFormInput input;
    // The values are given by position, so their order must follow the members of the fields
    // structure.
    input.fields = {m_screen.kind,  record.debits,    record.credits,  record.payMethod,
                    record.checkId, record.checkDate, record.checkBank};
    input.date = record.transDate;
    input.saved = saved;
    // The stored amounts and date exist just for a saved voucher; a new one leaves them at their
    // defaults.
    if (saved) {
        input.storedDebits = stamp.debits;
        input.storedCredits = stamp.credits;
        input.storedDate = stamp.transDate;
    }
    input.cap = m_cap;
    if (m_screen.patient) {
        // The invoice is read again by the row's own bill numbers, because its dues may have
        // changed since the window opened. If it is gone, billDues keeps its default.
        OpenBill(record.billType, record.billId);
        if (m_bill.Active() && !m_bill.IsEmpty())
            input.billDues = m_bill.FieldByName(QStringLiteral("Dues")).AsCurrency();
    }
    // A draw is checked against the cash of its date asked for now, not against m_cash, which may
    // be older.
    if (m_screen.kind == finance::Draw)
        input.cashOfDate = CashAmountOfDate(record.transDate);
    // The form's checks come before the save call, so a plain input error is reported with its box
    // and no save is sent.
    const VoucherCheck check = CheckVoucherForm(input);
    if (!check.ok())
        refuse(check);

    finance::VoucherSaveRequest request;
    request.voucher = record;
    request.cap = m_cap;
    // A change sends the stamp of the voucher as it was read, next to the new values; a new
    // voucher has no original to send.
    if (saved)
        request.original = stamp;
    else if (!SetupData.VoucherID_allowed) {
        // If the setup does not let users number vouchers, the request goes out with 0, whatever
        // the row holds.
        request.voucher.transId = 0;
    }
    finance::VoucherSaveAnswer answer;
    try {
        answer = SaveVoucher(request);
    } catch (const SaveUnanswered &e) {
        // Sent twice without an answer: the input stays, and saving it again
        // goes under the same request id, so it is never made twice.
        ShowErrorAbort(e.message());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + QString::fromStdString(e.what()));
    }
    // A refusal by the server takes the same way as one by the form, so it shows the kind's own
    // text where there is one and points at the box.
    if (!answer.ok())
        refuse(VoucherCheckOf(m_screen.kind, answer.refusal), answer.message);
    // Kept in a member because dbAfterPost must reopen by the number the server answered. A new
    // voucher sent as 0 and answered with 57 gets 57 in its row and is reopened as 57.
    m_savedId = answer.transId;
    set.FieldByName(fTransId).SetAsInteger(answer.transId);
}

void TVoucherForm::dbAfterPost()
{
    // The row is stored; show it as the server keeps it.
    OpenVoucher(m_savedId);
    // The voucher now has its final number, so the box is locked even where new vouchers could be
    // numbered by hand.
    SetControlsEditable({xTrans_id}, false);
    if (m_screen.patient) {
        // The save may have changed the dues and the patient's balance, so the invoice and the
        // header are read again.
        OpenBill(m_billType, m_billId);
        // Clears the patient number in the kept record before it is filled again, so it no longer
        // passes for the patient already read.
        m_cust.Cust_id = Currency();
        ShowPatientInfo();
    }
    readCash();
}

void TVoucherForm::dbAfterCancel()
{
    // Cancelling a new voucher leaves no row, and an empty window has no use, so it closes. The
    // close is queued because this runs inside the dataset's own cancel and closing frees the form
    // and the dataset. Cancelling a change to a saved voucher leaves the row, and the window
    // stays.
    if (m_db.Active() && m_db.IsEmpty())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TVoucherForm::Save()
{
    // Outside editing there is nothing to store, so Save does nothing; otherwise Post starts the
    // checks and the server call in dbBeforePost.
    if (m_db.State() == DataSetState::Edit || m_db.State() == DataSetState::Insert)
        m_db.Post();
}

void TVoucherForm::CancelEdit()
{
    m_db.Cancel();
}

void TVoucherForm::Print()
{
    // Only a stored, unedited voucher is printed, because the report is given just the number and
    // not the values on screen.
    if (!m_db.Active() || m_db.IsEmpty() || m_db.State() != DataSetState::Browse)
        return;
    const int id = m_db.FieldByName(fTransId).AsInteger();
    if (id <= 0)
        return;
    QString command;
    QString argument = QString::number(id);
    switch (m_screen.kind) {
    case finance::Collecting:
        command = QStringLiteral("PrintRep503Voucher");
        // For voucher 57 this gives "1|57|0|0", while the other kinds pass plain "57".
        argument = QStringLiteral("1|%1|0|0").arg(id);
        break;
    case finance::Outlay:
        command = QStringLiteral("PrintRep405");
        break;
    case finance::Adjustment:
        command = QStringLiteral("PrintRep406");
        break;
    case finance::Deposit:
        command = QStringLiteral("PrintRep407");
        break;
    default:
        command = QStringLiteral("PrintRep408");
        break;
    }
    // A command that is not registered is passed over without a message.
    if (CommandRegistered(command))
        RunCommand(command, argument);
}

void TVoucherForm::Refresh()
{
    // Skipped while the row is being edited, since reading it again would throw away the input.
    if (!m_db.Active() || m_db.IsEmpty() || m_db.State() != DataSetState::Browse)
        return;
    OpenVoucher(m_db.FieldByName(fTransId).AsInteger());
    if (m_screen.patient)
        ShowPatientInfo();
    readCash();
}

void TVoucherForm::Activate()
{
    // Activation can come during Open or before a voucher is there; neither may start a reload.
    if (m_opening || !m_db.Active())
        return;
    // The voucher is read again only for kinds that ask for it and only while browsing, so coming
    // back to the window never drops unsaved input.
    if (m_screen.reloadOnActivate && m_db.State() == DataSetState::Browse && !m_db.IsEmpty())
        OpenVoucher(m_db.FieldByName(fTransId).AsInteger());
    // The patient's header is refreshed even during an edit, as it touches just the unbound boxes
    // and not the row.
    if (m_screen.patient && !m_db.IsEmpty() && m_db.FieldByName(fCustId).AsCurrency() > Currency())
        ShowPatientInfo();
}

// The button can be clicked even if the date box is locked, so the setup's permission is asked
// again here.
void TVoucherForm::PickTransDate()
{
    if (!m_db.Active() || m_db.IsEmpty() || !SetupData.DateTime_allowed)
        return;
    const int picked = PickDateToday(SetupData.UseHijri);
    // 0 means no date was chosen, and the voucher stays as it was.
    if (picked == 0)
        return;
    // Editing starts only once a date was picked, so a dismissed calendar leaves the voucher in
    // browsing. Edit may be refused for a deleted voucher or a missing right, and then the date is
    // not set. A new row is already being edited.
    if (m_db.State() == DataSetState::Browse)
        m_db.Edit();
    // Setting the field also fires its change handler, which reads the cash of the new date for
    // kinds without a patient.
    m_db.FieldByName(fTransDate).SetAsInteger(picked);
}

void TVoucherForm::PickCheckDate()
{
    // A maturity date belongs to a cheque, so the picker does nothing for the other pay methods.
    if (!m_db.Active() || m_db.IsEmpty() || m_db.FieldByName(fPayMethod).AsInteger() != finance::Cheque)
        return;
    const int picked = PickDateToday(SetupData.UseHijri);
    if (picked == 0)
        return;
    if (m_db.State() == DataSetState::Browse)
        m_db.Edit();
    m_db.FieldByName(fCheckDate).SetAsInteger(picked);
}

bool VoucherMayOpen(int kind, int billId, int voucherNumber)
{
    const VoucherScreen &screen = VoucherScreenOf(kind);
    // Stays false unless the guarded block reaches its end, so a refusal by any check, silent or
    // shown, gives false.
    bool allowed = false;
    RunGuarded([&] {
        if (screen.silentOpenRefusal) {
            if (!HasPermission(screen.screenKey, u"Open"))
                return;
        } else {
            CheckOpen(screen.screenKey);
        }
        // Tests just that an invoice was named; whether it exists is found out when Open reads it.
        // A saved voucher needs no number here, as its row tells the invoice.
        if (screen.patient && voucherNumber == 0 && billId == 0)
            ShowErrorAbort(QStringLiteral(": ")
                           + finance::MoneyRefusalText(finance::MoneyRefusal::SourceMissing, Vel::AppRightToLeft()));
        allowed = true;
    });
    return allowed;
}

// Takes over the form in both outcomes: after false the pointer is already dead, and after true
// the window frees itself when closed.
bool ShowVoucherWindow(TVoucherForm *form)
{
    if (!form->Open()) {
        // A form that failed to open was never shown, so the delete on close would not free it and
        // it is deleted directly.
        delete form;
        return false;
    }
    ShowInMainWindow(form);
    return true;
}
