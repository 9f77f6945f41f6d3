// The invoice editors' window as built: the toolbar, the header with the
// patient's labels, the footer, the calculated and shown-only fields.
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
#include "platform/dataset/NumberFormat.h"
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

// An Integer date as text; empty for none.
void showIntDate(Field &field, QString &text, bool)
{
    // Null and 0 both count as no date. A new header starts with Followup_date 0, so its box shows
    // blank, not a false date. The last argument is ignored, so the text is the same whichever
    // value it has.
    text = field.IsNull() || field.AsInteger() == 0 ? QString() : IntDateToSlashText(field.AsInteger());
}

// Makes a box that is not bound to a data source, so code has to set its text. Read-only stops
// typing, and no focus keeps Tab and the mouse from landing in it. The parent passed in owns it.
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
    // A label never grows past its size hint, so the spare width of a row goes to the columns
    // given a stretch, which hold the edits.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return l;
}

// The edits of a panel share its width.
void widen(QWidget *panel)
{
    // The search is recursive and sees just the edits that exist at the call, the data-bound ones
    // among them, since TveldbEdit is a TvelEdit. Call it after the panel is filled.
    for (TvelEdit *edit : panel->findChildren<TvelEdit *>())
        edit->setFixedSizeIndex(0);
}

} // namespace

// Puts the window together in a fixed order: messages, widgets from top to bottom, calculated
// fields, data set handlers, window events. The handlers are only attached here and run later,
// when the data sets open or change, so they can count on the widgets being there.
void TEditNormalInvoiceForm::build()
{
    setObjectName(m_frame.objectName);
    // Closing deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    TxBiStrings messages = m_frame.messages();
    // The message table takes the Arabic text first, while CaptionPanel below takes the English
    // first. Swapping them would show the wrong language.
    messages.Add(MsgCaption, m_frame.captionA, m_frame.captionE);
    // The periodic messages join the same table, so one GetBiString call on Fx serves both sets.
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
    // The calls follow the order on screen, each adding to the same vertical layout. buildGrid
    // also makes GridRow, which the sessions panel needs further down.
    buildToolbar(layout);
    buildHeader(layout);
    buildGrid(layout);
    buildFooter(layout);

    // NetCost, Due and the names have to exist as fields before the calculation handlers below
    // look them up by name.
    addCalculatedFields();
    // Fills a header the user has just started. The values that depend on the patient, the doctor,
    // the user and the moment come from NewHeader; the rest are fixed starting values written
    // here.
    m_db1.OnNewRecord = [this](ClientDataSet &set) {
        // The raw value is the number times Scale, so this whole division gives back the patient's
        // number without its decimals.
        const NormalInvoiceHeader h =
            TNormalInvoiceState::NewHeader(m_custId.raw() / Currency::Scale, m_doctorId, TodayIntDate(), NowIntTime(),
                                           CurrentUser.User_id, SetupData.iHijriAdjust);
        // With the flag up, writing 0 into Pat_disc below is not taken for a discount typed by the
        // user. It goes down again before doctorChanged is called by hand.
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
        // The proposed doctor brings his duty, clinic and follow-up date; an
        // invoice made from a reservation is for the reservation's clinic.
        if (h.doctorId > 0)
            doctorChanged();
        // This has to stay after doctorChanged, or the doctor's own clinic could replace the one
        // reserved. Without a booking, or with clinic 0, the doctor's choice stands.
        if (m_state.booking && m_state.booking->clinicId > 0)
            set.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(m_state.booking->clinicId);
    };
    // The right to add is tested before a record exists. Nothing after refuse looks at the check
    // again, so the callers count on it not returning.
    m_db1.BeforeInsert = [this](ClientDataSet &) {
        if (!m_state.rights().add)
            refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    };
    // The deleted state is tested before the right to edit, so a user who lacks the right still
    // learns first that the invoice is deleted.
    m_db1.BeforeEdit = [this](ClientDataSet &set) {
        if (set.FieldByName(QStringLiteral("Deleted")).AsBoolean())
            ShowErrorAbort(Fx->GetBiString(MsgDeletedStatus));
        if (!m_state.rights().edit)
            refuse(NormalInvoiceCheck{MoneyRefusal::NoPermission});
    };
    m_db1.BeforePost = [this](ClientDataSet &) { headerBeforePost(); };
    m_db1.AfterPost = [this](ClientDataSet &) { headerAfterPost(); };
    m_db1.AfterCancel = [this](ClientDataSet &) { headerAfterCancel(); };
    // Net is worked out once and handed on to InvoiceDue, so NetCost and Due on the screen rest on
    // the same figures. DeletedStatus is empty for an invoice that is not deleted.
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
    // The field hooks go on at each opening, because they are looked up by name in the set that
    // was just opened.
    m_db1.AfterOpen = [this](ClientDataSet &set) { hookHeaderFields(set); };
    m_ds1.OnStateChange = [this](DataSource &) { updateControls(); };

    // Only the time is taken from NewLine; the other starting values are written here. Quantity
    // starts at 1 and the money fields at zero, so no field is left null for the pricing to read.
    m_db2.OnNewRecord = [this](ClientDataSet &set) {
        const NormalInvoiceLine l = TNormalInvoiceState::NewLine(NowIntTime());
        set.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(m_frame.billType);
        set.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(m_state.storedHeader.billId);
        // A new line has no row number yet. lineBeforePost keeps the number that the save answers
        // with, and lineAfterPost finds the line again by it.
        set.FieldByName(QStringLiteral("Row_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Proc_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Qty")).SetAsInteger(1);
        for (const char *money : {"Unit_price", "Cur_Proc_Cost", "Co_disc", "Pat_disc", "VAT_B", "VAT_Ratio"})
            set.FieldByName(QString::fromLatin1(money)).SetAsCurrency(Currency());
        set.FieldByName(QStringLiteral("Tech_id")).SetAsInteger(0);
        set.FieldByName(QStringLiteral("Proc_Time")).SetAsInteger(l.procTime);
        set.FieldByName(QStringLiteral("Proc_Type")).SetAsInteger(-1);
    };
    // Insert and edit share one check; the flag tells it whether a new line is being added or an
    // existing one changed.
    m_db2.BeforeInsert = [this](ClientDataSet &) { lineBeforeChange(true); };
    m_db2.BeforeEdit = [this](ClientDataSet &) { lineBeforeChange(false); };
    m_db2.BeforePost = [this](ClientDataSet &) { lineBeforePost(); };
    m_db2.AfterPost = [this](ClientDataSet &) { lineAfterPost(); };
    // Lines go only through the money service.
    m_db2.BeforeDelete = [](ClientDataSet &) { throw SilentAbort(); };
    // Which columns may be typed in depends on the current line, so they are set again at each
    // move. While the lines are being reopened the moves come from loading, not from the user, and
    // the sessions panel is left alone.
    m_db2.AfterScroll = [this](ClientDataSet &) {
        updateLineColumns();
        if (!m_reopening)
            linesScrolled();
    };
    // After a cancel the record holds its old values again, so m_state is brought level first and
    // the buttons are then set from it.
    m_db2.AfterCancel = [this](ClientDataSet &) {
        syncState();
        updateControls();
    };
    m_db2.OnCalcFields = [this](ClientDataSet &set) { calcLine(set); };
    m_db2.AfterOpen = [this](ClientDataSet &set) { hookLineFields(set); };
    m_ds2.OnStateChange = [this](DataSource &) { updateControls(); };

    // Qt does not support exceptions passing through its event handling, so work that may refuse
    // or abort runs inside RunGuarded.
    Fx->setOnActivate([this](QObject *) { RunGuarded([this] { Activate(); }); });
    // Every activation, not only the first: back from its voucher, the
    // invoice shows what was paid.
    WhenReactivated(this, [this] { RunGuarded([this] { Activate(); }); });
    // The answer of closeQuery decides whether the window may go, whichever way the close was
    // asked for.
    Fx->setOnCloseQuery([this](QObject *, bool &canClose) { canClose = closeQuery(); });
    Fx->setOnKeyDown([this](QKeyEvent *event) { return EnterKey(event); });
    // Only the periodic editor has this panel. The shared code tests the pointer before using it,
    // as linesScrolled and DeleteLine do.
    if (m_frame.periodic) {
        // The sessions of the current line beside the lines.
        SessionsPanel = new TPeriodicSessionsPanel(this, *this, Fx);
        GridRow->addWidget(SessionsPanel);
    }
    // Comes last, once the child widgets and the messages are in place.
    Fx->Loaded();
    resize(m_frame.periodic ? 1100 : 900, 620);
}

// Each button carries its caption in both languages, its key and its action. The key of the visit
// card comes from the frame, so it can differ from one editor to another.
void TEditNormalInvoiceForm::buildToolbar(QBoxLayout *layout)
{
    btnSave = NewBarButton(this, "btnSave", "Save", "حفظ", QKeyCombination(Qt::Key_F12), [this] { Save(); });
    btnCancel = NewBarButton(this, "btnCancel", "Cancel", "إلغاء", QKeyCombination(Qt::ControlModifier, Qt::Key_F12),
                             [this] { CancelEdit(); });
    btnCollect =
        NewBarButton(this, "btnCollect", "Collect", "تحصيل", QKeyCombination(Qt::Key_F8), [this] { Collect(); });
    btnOutlay = NewBarButton(this, "btnOutlay", "Outlay", "صرف", QKeyCombination(Qt::Key_F11), [this] { Outlay(); });
    btnVisitCard = NewBarButton(this, "btnVisitCard", "Visit card", "بطاقة الزيارة", m_frame.visitCardKey,
                                [this] { VisitCard(); });
    btnCollectAll = NewBarButton(this, "btnCollectAll", "Collect All", "تحصيل الكل", QKeyCombination(Qt::Key_F9),
                                 [this] { CollectAll(); });
    btnRefresh = NewBarButton(this, "btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5),
                              [this] { Refresh(); });
    btnPrint = NewBarButton(this, "btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { Print(); });
    // Leaving goes through close(), so the window gets its close event and deletion on close
    // applies.
    btnExit = NewBarButton(this, "btnExit", "Exit", "خروج", QKeyCombination(Qt::Key_Escape), [this] { close(); });

    auto *bar = new QHBoxLayout;
    // The order of this list is the order on the bar. The stretch after it keeps the buttons
    // together at the leading edge.
    for (QWidget *w : std::initializer_list<QWidget *>{btnSave, btnCancel, btnCollect, btnOutlay, btnVisitCard,
                                                       btnCollectAll, btnRefresh, btnPrint, btnExit})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
    ToolBar = bar;
}

// The number, doctor and clinic are bound to the header data set through m_ds1. The date, duty,
// follow-up and patient boxes are plain texts, which code must refill when the invoice or the
// patient changes.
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
    // A child of the window, not of the header panel, because it is laid out below that panel. It
    // starts hidden and takes no room until it is shown.
    xDeletedStatus = new QLabel(this);
    xDeletedStatus->setObjectName(QStringLiteral("xDeletedStatus"));
    xDeletedStatus->setStyleSheet(
        QStringLiteral("color: #800000; font-weight: bold; border: 2px solid #800000; padding: 2px"));
    xDeletedStatus->hide();

    // Labels sit in columns 0 and 2, their boxes in 1 and 3. The counter moves on after each pair,
    // so a row can be put in without renumbering the ones below.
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
    // The name takes one row and three columns, 1 to 3, as it is the longest text here.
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
    // The last row used above is 5, so the editor's own rows start at 6. They are added before
    // widen, so that edits placed in this panel get the common width too.
    addHeaderRows(grid, row + 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    widen(HeaderPanel);
    // Set after widen, so that the wider index of these two lists is the one that stays.
    xDoctor->setFixedSizeIndex(3);
    xClinic->setFixedSizeIndex(3);
    layout->addWidget(HeaderPanel);
    layout->addWidget(xDeletedStatus, 0, Qt::AlignHCenter);
}

void TEditNormalInvoiceForm::buildFooter(QBoxLayout *layout)
{
    FooterPanel = new QWidget(this);
    FooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    auto *grid = new QGridLayout(FooterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // The member is passed as a reference to a pointer, so one line both makes the box and stores
    // it.
    const auto edit = [this](TveldbEdit *&e, const char *name, const char *field, bool readOnly) {
        e = footerEdit(name, field, readOnly);
    };
    edit(xTotal_Cost, "xTotal_Cost", "Total_Cost", true);
    edit(xNetCost, "xNetCost", "NetCost", true);
    edit(xDue, "xDue", "Due", true);
    // The discount and the amount paid are the only bound footer boxes open to typing. The rest
    // are calculated or come from the stored invoice.
    edit(xPat_disc, "xPat_disc", "Pat_disc", false);
    edit(xVAT_B, "xVAT_B", "VAT_B", true);
    edit(xAmount, "xAmount", "Amount", false);
    edit(xReceipt_id, "xReceipt_id", "Receipt_id", true);
    // The percentage is no field of the header, so this box has no data source. Its text is acted
    // on when the user leaves it.
    xDiscPercent = new TvelEdit(FooterPanel);
    xDiscPercent->setObjectName(QStringLiteral("xDiscPercent"));
    xDiscPercent->setDataEntry(TxDataEntry::DeFloat);
    // Room for a percentage with its fraction ("12.25").
    xDiscPercent->setMaxLength(5);
    connect(xDiscPercent, &TvelEdit::Exit, this, [this] { RunGuarded([this] { DiscountPercentLeft(); }); });
    // The percentage follows once the box has written the amount typed
    // into the header, which it does after its Exit.
    connect(xPat_disc, &TvelEdit::Exit, this, [this] {
        // Queued, the call waits until the present event is finished, by which time the field
        // holds the new amount. If the window is destroyed before that, Qt drops the call because
        // the window is its context object.
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { DiscountAmountLeft(); }); }, Qt::QueuedConnection);
    });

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
    // Beside the discount, the price the VAT is taken on.
    lbVatNote = new QLabel(FooterPanel);
    lbVatNote->setObjectName(QStringLiteral("lbVatNote"));
    lbVatNote->setWordWrap(true);
    // The note is for cash invoices only. For another type the text is empty, and the next line
    // then hides the label so that no blank space is kept.
    lbVatNote->setText(m_state.billType() == billing::CashBill
                           ? billing::HeaderDiscountVatNote(m_state.settings().pricing, Vel::AppRightToLeft())
                           : QString());
    lbVatNote->setVisible(!lbVatNote->text().isEmpty());
    // Fills the two cells left free in the last row, columns 4 and 5.
    grid->addWidget(lbVatNote, 2, 4, 1, 2);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    widen(FooterPanel);
    layout->addWidget(FooterPanel);
}

// Makes one footer box bound to a header field. FooterPanel must exist already, since it becomes
// the parent. Boxes open to typing take number keys only, while read-only ones are passed over by
// Tab.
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

// This and the next two methods lend the helpers private to this file to code outside it;
// buildGrid, for one, makes its key hint with captionLabel.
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

// Adds the fields that no query delivers. The header's are filled by the OnCalcFields handler of
// m_db1 and the lines' by calcLine, so a field added here needs its value set there as well.
void TEditNormalInvoiceForm::addCalculatedFields()
{
    const auto calc = [](ClientDataSet &set, Field &f) {
        // Marks the field as worked out on the client, not as a column expected from the server.
        f.SetFieldKind(FieldKind::Calculated);
        Q_UNUSED(set);
    };
    for (const char *name : {"NetCost", "Due"}) {
        Field &f = m_db1.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetDisplayFormat(NumberFormat::MoneyPicture());
        calc(m_db1, f);
    }
    calc(m_db1, m_db1.Add<StringField>(QStringLiteral("DeletedStatus"), 60));
    for (const char *name : {"Gross", "Net", "LineVAT"}) {
        Field &f = m_db2.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetDisplayFormat(NumberFormat::MoneyPicture());
        calc(m_db2, f);
    }
    // A percentage shows its fraction: 1.65, not 2.
    Field &percent = m_db2.Add<CurrencyField>(QStringLiteral("PatDicP"));
    // The picture drops zeros that say nothing: 12.5 shows as 12.5 and 10 as 10, with two decimals
    // at most.
    percent.SetDisplayFormat(QStringLiteral("0.##"));
    calc(m_db2, percent);
    // Keep these names, odd capitals included, the same as in calcLine, which looks them up by
    // name.
    for (const char *name : {"ProcNamea", "ProcNameE", "TechNameA", "techNameE"})
        calc(m_db2, m_db2.Add<StringField>(QString::fromLatin1(name), 100));
}

// Gives the opened header its money format and ties its fields to the form's rules. It runs at
// each opening, through AfterOpen.
void TEditNormalInvoiceForm::hookHeaderFields(ClientDataSet &set)
{
    for (const char *money : {"Total_Cost", "Co_disc", "Pat_disc", "VAT_B", "Amount"})
        set.FieldByName(QString::fromLatin1(money)).SetDisplayFormat(NumberFormat::MoneyPicture());
    // Replaces the plain conversion of typed text. Text that is no whole number ends in the error
    // before anything is written, and reading the value below counts on ShowErrorAbort not
    // returning.
    set.FieldByName(QStringLiteral("Bill_id")).OnSetText = [this](Field &f, const QString &text) {
        const std::optional<int> number = ParseInvoiceNumber(text);
        if (!number)
            ShowErrorAbort(Fx->GetBiString(MsgWholeNumber), xBill_id);
        f.SetAsInteger(*number);
    };
    set.FieldByName(QStringLiteral("Followup_date")).OnGetText = showIntDate;
    set.FieldByName(QStringLiteral("Doctor_id")).OnChange = [this](Field &) { doctorChanged(); };
    set.FieldByName(QStringLiteral("Clinic_id")).OnChange = [this](Field &) { clinicChanged(); };
    // The controls are refreshed for every change, also one made by code. Only a change made while
    // m_inFieldChange is down counts as typed, so values written by the form itself never set
    // discountTyped.
    set.FieldByName(QStringLiteral("Pat_disc")).OnChange = [this, &set](Field &) {
        // The net and what is due follow the discount at once, not at the save.
        set.UpdateControls();
        if (m_inFieldChange)
            return;
        m_state.discountTyped = true;
    };
    // A negative amount is refused with the user sent to its box; zero passes, as an invoice may
    // be unpaid.
    set.FieldByName(QStringLiteral("Amount")).OnValidate = [this](Field &f) {
        if (f.AsCurrency() < Currency())
            refuse(NormalInvoiceCheck{MoneyRefusal::IncorrectAmount}, xAmount);
    };
}
