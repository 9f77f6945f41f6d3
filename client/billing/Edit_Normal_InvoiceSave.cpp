// The invoice editors' saves: the header's checks and save, a refused
// save's message and focus, the pending changes before an action or the
// close, and the close rule.
#include "client/billing/BookingNotices.h"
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

// Carries the pending edits of the header and line datasets to the money service and turns its
// refusals into a message with the focus on the matching box. headerBeforePost checks and sends
// the header, then leaves the bill and receipt ids in members for headerAfterPost, which reopens
// the invoice and prints. The code after a refusal counts on ShowErrorAbort not returning:
// closeQuery would otherwise go on to allow the close. m_closing tells the cancel handler that the
// window is already going.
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
    // Nothing is shown, but the throw still stops the caller as a message would.
    if (check.silent)
        throw SilentAbort();
    // A focus given by the caller wins. The editor's own messages carry MoneyRefusal::None, for
    // which focusFor gives no widget, so only the caller can place the focus for them.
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
    // Either answer ends the reservation's part in this invoice, so it is dropped here and later
    // saves no longer send it.
    if (answer.bookingMarked || answer.bookingLeft) {
        m_state.booking.reset();
        NotifyBookingChanged();
    }
    // A notice and not an abort: the save itself succeeded and its answer still has to reach the
    // caller.
    if (answer.bookingLeft)
        ShowMsg(Fx->GetBiString(MsgBookingLeft));
    return answer;
}

void TEditNormalInvoiceForm::headerBeforePost()
{
    // CheckHeader and HeaderRequest read m_state, not the datasets, so the copy must come first.
    syncState();
    const NormalInvoiceCheck check = m_state.CheckHeader();
    if (!check.ok())
        refuse(check);
    int typedNumber = 0;
    if (m_state.settings().numberTyping) {
        const int number = m_db1.FieldByName(QStringLiteral("Bill_id")).AsInteger();
        // Only a changed number counts as typed. With 120 stored, 120 in the box sends 0 and 125
        // sends 125; a new invoice is compared with 0, so an untouched 0 sends none.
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
    // The id leaves the member before the print runs, so nothing the print sets off can find it
    // again. The print comes after the reopening because it takes voucherCount from m_state.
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
    // An empty header dataset after a cancel means that a new invoice was given up, so the window
    // has nothing left to show. The close is queued to run after the cancel has finished, and is
    // skipped when a close is already under way.
    if (m_db1.Active() && m_db1.IsEmpty() && !m_closing) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    syncState();
    showHeaderTexts();
    updateControls();
}

void TEditNormalInvoiceForm::postPending()
{
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    // The line goes first, since its request carries the header too and creates a new invoice with
    // it. The header's state is tested only afterwards, so it is posted only if it is still being
    // edited.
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

// True lets the caller go on: nothing was pending, the changes were posted, or the window is
// closing and they were dropped. False means the user declined while the window stays, and the
// edits remain as they are.
bool TEditNormalInvoiceForm::ConfirmPendingChanges(bool closing)
{
    // An untouched new line is no change.
    if (m_db2.State() == DataSetState::Insert && !m_db2.Modified())
        m_db2.Cancel();
    const bool newHeaderUntouched = m_db1.State() == DataSetState::Insert && !m_db1.Modified();
    if (!editing() || (newHeaderUntouched && m_db2.State() == DataSetState::Browse)) {
        if (closing && newHeaderUntouched) {
            // Set before the cancel, because headerAfterCancel would otherwise find the dataset
            // empty and queue a second close.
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

bool TEditNormalInvoiceForm::closeQuery()
{
    bool canClose = false;
    // canClose becomes true only where the block finds no close request needed or gets past the
    // server's answer, so a declined question or an abort keeps the window open.
    RunGuarded([this, &canClose] {
        if (!ConfirmPendingChanges(true))
            return;
        m_closing = true;
        // Copied again after the pending changes were posted or dropped, as CloseNeeded judges the
        // invoice by m_state.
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
            // The refused invoice is read again before the message. m_closing is already false by
            // then, so the handlers treat the window as staying.
            openInvoice(m_state.storedHeader.billId);
            refuseAnswer(answer.refusal, answer.message);
        }
        if (answer.refundId > 0)
            runCommand(QStringLiteral("PrintRep405"), QString::number(answer.refundId));
        canClose = true;
    });
    // Covers the exits that did not reset the flag themselves; left set, it would stop a later
    // cancel of a new invoice from closing the window.
    if (!canClose)
        m_closing = false;
    return canClose;
}
