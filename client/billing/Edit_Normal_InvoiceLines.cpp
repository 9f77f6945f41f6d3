// The invoice editors' lines grid: its columns, a line's fields, the
// pickers and prompts of its keys, a line's checks, save and delete.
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

// Builds the grid from the frame's column list. The position in that list is the column number
// used by ColumnEditable, GridKey and the Col constants, so its order must match them.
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
    // The names and captions were set straight on the columns, so the grid is told once, after the
    // last one.
    G->ColumnsChanged();
    // Setting key to 0 marks it as used and keeps the grid from acting on it as well. Ctrl+Delete
    // is taken here even where it is ignored, so the grid's own delete never starts.
    G->OnKeyDown = [this](GridEngine &grid, int &key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Delete && (shift & Qt::ControlModifier)) {
            key = 0;
            // The company periodic editor ignores Ctrl+Shift+Delete.
            const bool ignored =
                (shift & Qt::ShiftModifier) && m_frame.periodic && m_frame.billType == billing::CompanyBill;
            if (!ignored)
                DeleteLine();
            return;
        }
        // Other Ctrl and Alt combinations are no typing, so they go on untouched and are not
        // filtered by GridKey.
        if (shift & (Qt::ControlModifier | Qt::AltModifier))
            return;
        GridKey(grid.SelectedIndex(), key);
    };
    // The row is kept in a member so that build can put the sessions panel beside the grid. The
    // grid has the stretch and takes the width left over.
    GridRow = new QHBoxLayout;
    GridRow->addWidget(G, 1);
    layout->addLayout(GridRow, 1);

    btnDelete = Captioned<TvelSpeedButton>(this, QStringLiteral("btnDelete"), QStringLiteral("Delete line"),
                                           QStringLiteral("حذف البند"));
    btnDelete->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnDelete->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    connect(btnDelete, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { DeleteLine(); }); });
    // How a line is added, said where the lines are, the same on every invoice editor.
    lbLineKeys = captionLabel(this, "lbLineKeys",
                              "Space in the service column adds a service; Space in the technician column picks a "
                              "technician; Ctrl+Delete deletes the line.",
                              "مسافة في عمود الخدمة تضيف خدمة، ومسافة في عمود الفني تختار فنياً، و Ctrl+Delete "
                              "تحذف البند.");
    lbLineKeys->setAutoSize(false);
    lbLineKeys->setWordWrap(true);
    // captionLabel gives a label that does not grow. This long hint has to fill the row and wrap,
    // so that policy is replaced.
    lbLineKeys->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnDelete);
    bar->addWidget(lbLineKeys, 1);
    layout->addLayout(bar);
}

void TEditNormalInvoiceForm::hookLineFields(ClientDataSet &set)
{
    for (const char *money : {"Unit_price", "Pat_disc", "VAT_B"})
        set.FieldByName(QString::fromLatin1(money)).SetDisplayFormat(NumberFormat::MoneyPicture());
    // Spaces around the number are dropped and blank text means no service, so " 12 " gives 12 and
    // "" gives 0. A character that the column does not accept aborts without a message and the
    // field is not written. A number too big for an int also reads as 0.
    set.FieldByName(QStringLiteral("Proc_id")).OnSetText = [](Field &f, const QString &text) {
        const QString t = text.trimmed();
        for (QChar c : t)
            if (!TNormalInvoiceState::KeyAccepted(ColProcId, c))
                throw SilentAbort();
        f.SetAsInteger(t.isEmpty() ? 0 : t.toInt());
    };
    // Each hook ends in writeLine, which sets these same fields again. The m_inFieldChange flag it
    // raises is what keeps them from calling each other without end.
    set.FieldByName(QStringLiteral("Proc_id")).OnChange = [this](Field &) { serviceChanged(); };
    set.FieldByName(QStringLiteral("Qty")).OnChange = [this](Field &) { quantityChanged(); };
    set.FieldByName(QStringLiteral("Pat_disc")).OnChange = [this](Field &) { lineMoneyChanged(); };
    set.FieldByName(QStringLiteral("Unit_price")).OnChange = [this](Field &) { priceChanged(); };
}

// Loads the lines of the stored invoice and copies them into m_state in the same order. A header
// not stored yet asks for invoice 0.
void TEditNormalInvoiceForm::openLines()
{
    // While the set is reopened the line handlers see this flag and do nothing, since the records
    // and m_state do not match yet.
    m_reopening = true;
    ClientDataSet *lines = &m_db2;
    OpenRemoteDataSet(lines, m_frame.providerPrefix + QStringLiteral("db2"),
                      InvoiceLinesSql(m_frame.billType, m_state.headerStored ? m_state.storedHeader.billId : 0));
    m_reopening = false;
    m_state.lines.clear();
    // If the set did not open, the list stays empty. Otherwise the loop leaves the cursor behind
    // the last record, and First brings it back.
    if (m_db2.Active()) {
        for (m_db2.First(); !m_db2.Eof(); m_db2.Next())
            m_state.lines.push_back(readLine());
        m_db2.First();
    }
}

// Copies the current record into a plain line that the rules in m_state can work on. Without a
// record it gives a default line, so callers need no test of their own.
NormalInvoiceLine TEditNormalInvoiceForm::readLine() const
{
    NormalInvoiceLine l;
    if (!m_db2.Active() || m_db2.IsEmpty())
        return l;
    const auto i = [this](const char *f) { return m_db2.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    const auto c = [this](const char *f) { return m_db2.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
    l.rowId = i("Row_id");
    l.procId = i("Proc_id");
    // The group is no field of the line; it is looked up by service, and an unknown service gets
    // the default value.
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

// Puts a worked-out line back into the record, which has to be in insert or edit already. Row_id
// and Proc_Time are left out, so a change made in l to either is not stored.
void TEditNormalInvoiceForm::writeLine(const NormalInvoiceLine &l)
{
    // The old value is restored, not simply false, also when a write throws. A call made while the
    // flag was already up therefore does not lower it too early.
    const bool guard = m_inFieldChange;
    m_inFieldChange = true;
    try {
        const auto setI = [this](const char *f, int v) {
            Field &field = m_db2.FieldByName(QString::fromLatin1(f));
            // Only a real difference is written, so an untouched field is not marked as changed.
            // Null is tested apart, because it reads as 0 and would otherwise stay null when 0 is
            // to be stored.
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

void TEditNormalInvoiceForm::updateLineColumns()
{
    // Data set events may come before the grid is built, and during a reopening the current record
    // is only passing by.
    if (!G || m_reopening)
        return;
    const NormalInvoiceLine l = readLine();
    for (int c = 0; c < m_frame.columns.size(); ++c)
        G->Columns(c).ReadOnly = !m_state.ColumnEditable(c, l);
}

// Gives the price terms of a service for this patient. The result refers to the one shared
// m_procInfo, which the next call overwrites, so use it before asking for another service. Service
// 0 or less gets an empty record without a lookup.
const ProcInfoRec &TEditNormalInvoiceForm::termsOf(int procId)
{
    if (procId <= 0) {
        static const ProcInfoRec none;
        return none;
    }
    GetProcInfo(m_cust, procId, m_procInfo, 0, m_state.useOfferCost);
    return m_procInfo;
}

// Runs for a typed number and for one set by PickService alike, and fills price, discounts and VAT
// from the terms of the service.
void TEditNormalInvoiceForm::serviceChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    NormalInvoiceLine l = readLine();
    const int procId = l.procId;
    // An unknown number is wiped before the refusal. If 999 is not in m_procNames, the line goes
    // back to service 0 with empty terms, and the message follows. Number 0 skips this and simply
    // clears the service.
    if (procId > 0 && !m_procNames.contains(procId)) {
        writeLine(m_state.WithService(l, 0, 0, ProcInfoRec()));
        updateLineColumns();
        refuse(NormalInvoiceCheck{MoneyRefusal::InvalidProcId}, G);
    }
    writeLine(m_state.WithService(l, procId, m_procGroups.value(procId), termsOf(procId)));
    updateLineColumns();
}

void TEditNormalInvoiceForm::quantityChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    repriceLine();
}

// Runs when the line's discount is changed by hand. Pricing writes the discount back, and the flag
// test stops that write from starting another round.
void TEditNormalInvoiceForm::lineMoneyChanged()
{
    if (m_inFieldChange || m_reopening)
        return;
    repriceLine();
}

// Reads the whole line, prices it afresh and writes it back, so amounts that depend on each other
// change together.
void TEditNormalInvoiceForm::repriceLine()
{
    const NormalInvoiceLine l = readLine();
    writeLine(m_state.Priced(l, termsOf(l.procId)));
}

void TEditNormalInvoiceForm::linesScrolled()
{
    if (SessionsPanel)
        SessionsPanel->LinesScrolled();
}

// Fills the calculated cells from the line as it stands, so gross, net and VAT follow the typing
// before anything is saved.
void TEditNormalInvoiceForm::calcLine(ClientDataSet &set)
{
    const NormalInvoiceLine l = readLine();
    set.FieldByName(QStringLiteral("Gross")).SetAsCurrency(TNormalInvoiceState::Gross(l));
    set.FieldByName(QStringLiteral("Net")).SetAsCurrency(TNormalInvoiceState::Net(l));
    set.FieldByName(QStringLiteral("LineVAT")).SetAsCurrency(TNormalInvoiceState::LineVatTotal(l));
    set.FieldByName(QStringLiteral("PatDicP")).SetAsCurrency(TNormalInvoiceState::DiscountPercent(l));
    const auto proc = m_procNames.value(l.procId);
    set.FieldByName(QStringLiteral("ProcNamea")).SetAsString(proc.first);
    // The English column falls back to the first name when the second is empty, so the cell is not
    // blank. For a service that is not known both are empty. Technicians work the same way.
    set.FieldByName(QStringLiteral("ProcNameE")).SetAsString(proc.second.isEmpty() ? proc.first : proc.second);
    const auto tech = m_techNames.value(l.techId);
    set.FieldByName(QStringLiteral("TechNameA")).SetAsString(tech.first);
    set.FieldByName(QStringLiteral("techNameE")).SetAsString(tech.second.isEmpty() ? tech.first : tech.second);
}

// Runs before a line is added or edited, by key, picker or code. A refusal here keeps the record
// as it was.
void TEditNormalInvoiceForm::lineBeforeChange(bool inserting)
{
    if (m_reopening)
        return;
    syncState();
    // The check comes before the header is posted, so a line that is refused does not save header
    // changes on its way.
    const NormalInvoiceCheck check = m_state.MayChangeLine(inserting);
    if (!check.ok())
        refuse(check);
    // A saved invoice's header changes go first; a new invoice is made with its first line.
    if (m_db1.State() == DataSetState::Edit)
        m_db1.Post();
}

// The real save happens here, before the data set accepts the line. If a check, the question or
// the service throws, the post does not go through and the input stays in the grid.
void TEditNormalInvoiceForm::lineBeforePost()
{
    syncState();
    NormalInvoiceLine l = readLine();
    const NormalInvoiceCheck check = m_state.CheckLine(l);
    if (!check.ok())
        refuse(check, G);
    // Whatever CheckLine may have changed in l goes into the record, so the grid and the request
    // sent below hold the same line.
    writeLine(l);
    confirmDiscountReplaced(m_state.DiscountReplacedBySaving(l));
    const billing::InvoiceSaveAnswer answer = save(m_state.LineRequest(l));
    m_savedBillId = answer.billId;
    m_savedRowId = answer.newRowIds.isEmpty() ? l.rowId : answer.newRowIds.first();
}

// Asks only when there is a discount to lose. Saving and deleting a line both pass here before
// their request is sent.
void TEditNormalInvoiceForm::confirmDiscountReplaced(
    const std::optional<TNormalInvoiceState::ReplacedDiscount> &replaced)
{
    // Said before the save, so the footer never shows a discount the
    // invoice will not keep; No saves nothing and keeps the input.
    if (replaced && !SelectYes(TNormalInvoiceState::DiscountReplacedText(*replaced, Vel::AppRightToLeft()), true))
        throw SilentAbort();
}

void TEditNormalInvoiceForm::lineAfterPost()
{
    // A new invoice was made with its first line: the header is stored now.
    if (m_db1.State() == DataSetState::Insert) {
        // The header is cancelled, not posted, since the save has stored it already and
        // openInvoice reads it back. The flag keeps the handlers that test it quiet meanwhile.
        m_reopening = true;
        m_db1.Cancel();
        m_reopening = false;
    }
    openInvoice(m_savedBillId);
    // Reopening loses the place in the grid, so the saved line is looked up after it and not
    // before.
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
                // By the time this runs the window may be closing, the set closed or another line
                // begun, and then no new line is forced on the user.
                if (m_closing || !m_db2.Active() || m_db2.State() != DataSetState::Browse)
                    return;
                // An abort here only means that no further line was started; the one just saved
                // stands.
                try {
                    m_db2.Last();
                    AddLine();
                } catch (const SilentAbort &) {
                }
            });
        },
        Qt::QueuedConnection);
}

// Starts a new line, or goes on with the one already being inserted, so a second call does not
// make two. A line still in edit is saved first.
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

// Lets the user choose a service and puts it in the current line. Where the line may not be
// changed it returns without a message, before the picker opens.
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
    // This must be set before the service number: writing Proc_id runs serviceChanged, whose price
    // lookup reads this choice.
    m_state.useOfferCost = useOffer;
    editCurrentLine();
    m_db2.FieldByName(QStringLiteral("Proc_id")).SetAsInteger(procId);
}

// Makes the current line ready for writing. An empty grid gets its first line, and a line already
// in insert or edit is left as it is.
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
    // An empty grid counts as inserting, because editCurrentLine would then append a line.
    if (!m_state.MayChangeLine(m_db2.State() == DataSetState::Insert || m_db2.IsEmpty()).ok())
        return;
    const int clinic = m_db1.FieldByName(QStringLiteral("Clinic_id")).AsInteger();
    const int tech = SelectTechnical(clinic, this);
    if (tech == 0)
        return;
    editCurrentLine();
    m_db2.FieldByName(QStringLiteral("Tech_id")).SetAsInteger(tech);
}

// Asks for a whole percentage from 1 to 100, offering the present one, and turns it into the
// line's discount amount.
void TEditNormalInvoiceForm::AskDiscountPercentage()
{
    syncState();
    NormalInvoiceLine l = readLine();
    if (!m_state.ColumnEditable(ColDiscount, l))
        return;
    // With a price of zero there is nothing to take a percentage of.
    if (l.unitPrice.isZero())
        refuse(NormalInvoiceCheck{MoneyRefusal::None, MsgNoCost});
    int percent = TNormalInvoiceState::DiscountPercentageOf(l);
    const QString caption = Fx->GetBiString(MsgDiscountPercentage);
    if (!AskForInteger(caption, caption, percent, 1, 100))
        return;
    if (m_db2.State() == DataSetState::Browse)
        m_db2.Edit();
    // Going into edit runs lineBeforeChange, which can post the header, so the line is read again
    // and not taken from the copy made before.
    const NormalInvoiceLine edited = readLine();
    const std::optional<NormalInvoiceLine> after =
        m_state.WithDiscountPercentage(edited, percent, termsOf(edited.procId));
    // No result means the percentage could not be applied, and the line keeps its discount.
    if (after)
        writeLine(*after);
}

void TEditNormalInvoiceForm::AskDiscountPercent(const QString &typed)
{
    syncState();
    const NormalInvoiceLine l = readLine();
    if (!m_state.ColumnEditable(ColDiscount, l))
        return;
    int percent = 0;
    const QString caption = Fx->GetBiString(MsgDiscountPercent);
    // The limits are the whole int range but for its lowest value, so the prompt itself turns down
    // hardly anything and WithDiscountPercent decides what the number leads to.
    if (!AskForInteger(caption, caption, percent, -2147483647, 2147483647, typed))
        return;
    if (m_db2.State() == DataSetState::Browse)
        m_db2.Edit();
    const NormalInvoiceLine edited = readLine();
    writeLine(m_state.WithDiscountPercent(edited, percent, termsOf(edited.procId)));
}

// Decides what a key does in a given column. A key set to 0 is used up; one left alone goes on to
// the grid.
void TEditNormalInvoiceForm::GridKey(int column, int &key)
{
    // A saved periodic line is not changed by typing.
    if (m_state.periodic() && m_db2.State() != DataSetState::Insert && !m_db2.IsEmpty()
        && (key == Qt::Key_Space || QKeySequence(key).toString().size() == 1)) {
        key = 0;
        return;
    }
    if (key == Qt::Key_Space) {
        // The periodic editor has no discount-percentage column.
        if (!TNormalInvoiceState::SpaceOpens(column) || (m_state.periodic() && column == ColDiscountPercent))
            return;
        // Space is used up only where it opens something; in other columns it stays an ordinary
        // key.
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
    // A number typed in the discount percentage (a calculated cell) opens
    // its prompt with the digit typed, so the typing carries on there.
    if (column == ColDiscountPercent && text.at(0).isDigit() && readLine().procId > 0) {
        key = 0;
        // The digit is rebuilt from its value, so an Arabic ٧ and a plain 7 both start the prompt
        // with "7".
        AskDiscountPercent(QString(QChar(char16_t(u'0' + text.at(0).digitValue()))));
        return;
    }
    // Any other column of a line without a service sends the user to its number.
    if (column != ColProcId && readLine().procId <= 0) {
        // The typed character is dropped and not carried over, so the user types the service
        // number from its start.
        key = 0;
        G->SetSelectedIndex(ColProcId);
    }
}

void TEditNormalInvoiceForm::DeleteLine()
{
    // Only a saved line at rest can be deleted here; one still being typed has to be cancelled.
    if (!m_db2.Active() || m_db2.State() != DataSetState::Browse || m_db2.IsEmpty())
        return;
    // The invoice is read again at the end, so header changes still open are saved first or they
    // would be lost.
    if (m_db1.State() == DataSetState::Edit)
        m_db1.Post();
    syncState();
    const NormalInvoiceCheck check = m_state.MayDeleteLine();
    if (!check.ok())
        refuse(check);
    // In the periodic editor the sessions panel has its say as well, and a no leaves the line in
    // place.
    if (SessionsPanel && !SessionsPanel->ConfirmLineDelete())
        return;
    confirmDiscountReplaced(m_state.DiscountReplacedByDeleting(m_state.currentLine));
    // The line goes by a request to the service, since the data set's own delete is blocked.
    // Reopening then shows the invoice as stored, with its new totals.
    const billing::InvoiceSaveAnswer answer = save(m_state.DeleteRequest(m_state.currentLine));
    openInvoice(answer.billId);
    readPatient();
}
