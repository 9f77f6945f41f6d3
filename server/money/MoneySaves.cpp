// The money saves' frame: each save is one WriteTransaction that answers a
// repeated request id from its record, turns a refusal into its answer and
// rolls everything back; the settings every save reads; the rights check.
// The saves themselves: MoneySavesInvoices.cpp, MoneySavesVouchers.cpp,
// MoneySavesSessions.cpp (with MoneySavesVisit.cpp for a company visit).
#include "server/money/MoneySaves.h"

#include "common/ClientDates.h"
#include "common/InvoiceSettings.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/MoneySavesSteps.h"
#include "server/money/SaveBatches.h"
#include "server/core/ServerCalendar.h"
#include "server/core/SettingsRowsReader.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"

using billing::InvoiceCloseAnswer;
using billing::InvoiceCloseRequest;
using billing::InvoiceSaveAnswer;
using billing::InvoiceSaveRequest;
using finance::MoneyRefusal;
using finance::VoucherSaveAnswer;
using finance::VoucherSaveRequest;
using moneysaves::refuse;
using moneysaves::Refused;

// Values come from the settings rows seen by this transaction. The setup record is cached on it,
// while the clock is read again on each call.
MoneySaves::Settings MoneySaves::readSettings(WriteTransaction &tx)
{
    // No save writes the settings: saves sharing a transaction read them once.
    std::any &kept = tx.kept("settings");
    // The slot is empty until the first call in this transaction. Later calls skip the load and go
    // straight to the cast below.
    if (!kept.has_value()) {
        SettingsRowsReader store([&tx](const QString &sql) { return tx.exec(sql); },
                                 QStringLiteral("144, 146, 147, 156, 159, 215, 269, 270, 271, 272, 273, 274, 275, "
                                                "276, 277"));
        TAppSetupDataRec read;
        TCurrNames names;
        LoadSettingsOptions options;
        options.allKeys = true;
        LoadSettings(store, 0, read, names, options);
        kept = read;
    }
    // The cast must name exactly the type stored above; any other type kept under "settings" would
    // make it throw.
    const TAppSetupDataRec &data = std::any_cast<const TAppSetupDataRec &>(kept);
    Settings s;
    s.pricing = PricingSettingsOf(data);
    s.roundingNormal = s.pricing.roundingNormal;
    s.roundingInsurance = s.pricing.roundingInsurance;
    s.vatBase = s.pricing.vatBase;
    WorkingCalendar calendar;
    calendar.UseHijri = data.UseHijri;
    calendar.iHijriAdjust = data.iHijriAdjust;
    // One clock reading feeds both today and todayDay, so the two can't name different days when a
    // save runs across midnight.
    const QDate now = servercalendar::Now().date();
    s.today = TodayIntDate(calendar, now);
    s.adjust = data.iHijriAdjust;
    s.dateTimeAllowed = data.DateTime_allowed;
    // The day without its calendar, so it can be compared with a stored date read through RealDay.
    // Deleting a company visit's line relies on this.
    s.todayDay = days::RealDay(now);
    return s;
}

// Refuses by throwing, so a caller needs no result check: the Refused reaches runOn, and the
// save's writes don't survive it.
void MoneySaves::requireRight(const QString &screenKey, const QString &action) const
{
    if (!UserRights::Allows(m_user, screenKey, action))
        refuse(MoneyRefusal::NoPermission);
}

namespace {

// The answer stored for a request id sent again; *reused when the id was
// used for another request.
template <typename Answer>
bool replay(WriteTransaction &tx, const SaveRequestKey &key, Answer *answer, bool *reused)
{
    const std::optional<QJsonObject> stored = SaveRequests::Stored(tx, key, reused);
    if (!stored)
        return false;
    QString error;
    // A stored answer that can't be read ends the save as a failure. Returning false here would
    // run the body again and could post the same money twice.
    if (!fromJson(*stored, answer, &error))
        WriteTransaction::fail(error);
    return true;
}

template <typename Answer>
Answer failed(const QString &message)
{
    Answer answer;
    answer.refusal = MoneyRefusal::Failure;
    answer.message = message;
    return answer;
}

} // namespace

// Chooses the connection for the save and leaves the transaction itself to runOn. The request key
// isn't cleared afterwards, so setRequest must be called before each further save, with nullopt
// when it has no id.
template <typename Answer, typename Body>
Answer MoneySaves::run(Body &&body)
{
    if (!m_batches)
        return runOn<Answer>(m_db, body);
    // The save would run on the writer, outside the transaction the session holds open here, so it
    // is refused before anything is queued.
    if (m_db.inTransaction())
        return failed<Answer>(QStringLiteral("A transaction is already active on this connection"));
    Answer answer;
    const std::shared_ptr<const sql::StatementSource> caller = m_db.statementSource();
    // The second callback tells the batches whether the caller has ended or abandoned its
    // statement; with no statement source it answers false.
    const QString lost =
        m_batches->run([&](sql::SqlConnection &writer) { answer = runOn<Answer>(writer, body); },
                       [&caller] { return caller && (caller->ended.load() || caller->abandoned.load()); });
    // A non-empty text overrides whatever the body put in answer, so a lost save is never reported
    // with the figures of a finished one.
    return lost.isEmpty() ? answer : failed<Answer>(lost);
}

template <typename Answer, typename Body>
Answer MoneySaves::runOn(sql::SqlConnection &db, Body &&body)
{
    Answer answer;
    QString error;
    bool replayed = false;
    try {
        // A false result has two meanings, told apart by replayed. For a resent id the lambda
        // returns false with replayed set, and the stored answer stands; false without it is a
        // failure.
        const bool done = RunWriteTransaction(
            db,
            [&](WriteTransaction &tx) {
                bool reused = false;
                if (m_request && replay(tx, *m_request, &answer, &reused)) {
                    replayed = true;
                    return false; // answered before: roll back, write nothing
                }
                if (reused) {
                    // An id used for another request: the save is tried,
                    // and rolled back, only so that a user without its
                    // right is told that rather than of the id.
                    try {
                        // The trial has its own answer so that nothing it fills in reaches the
                        // caller. Refusals other than NoPermission are dropped, and the refusal
                        // below then undoes its writes.
                        Answer trial;
                        body(tx, trial);
                    } catch (const Refused &r) {
                        if (r.code == MoneyRefusal::NoPermission)
                            throw;
                    } catch (const WriteTransaction::Failure &) {
                    }
                    refuse(MoneyRefusal::BadRequest, SaveRequests::ReusedText(m_request->requestId));
                }
                body(tx, answer);
                // Recorded after the body, so the finished answer is stored, and in the same
                // transaction, so the record and the money are kept or rolled back together.
                if (m_request)
                    SaveRequests::Record(tx, *m_request, toJsonText(answer));
                return true;
            },
            &error);
        if (!done && !replayed)
            answer = failed<Answer>(error);
    } catch (const Refused &r) {
        // Starts from an empty answer because the body may have filled part of it, such as new row
        // ids, before refusing.
        answer = Answer();
        answer.refusal = r.code;
        answer.message = r.message.isEmpty() ? finance::MoneyRefusalText(r.code, false) : r.message;
    }
    return answer;
}

InvoiceSaveAnswer MoneySaves::SaveInvoice(const InvoiceSaveRequest &request)
{
    return run<InvoiceSaveAnswer>(
        [&](WriteTransaction &tx, InvoiceSaveAnswer &answer) { saveInvoice(tx, request, answer); });
}

InvoiceCloseAnswer MoneySaves::CloseInvoice(const InvoiceCloseRequest &request)
{
    return run<InvoiceCloseAnswer>(
        [&](WriteTransaction &tx, InvoiceCloseAnswer &answer) { closeInvoice(tx, request, answer); });
}

billing::InvoiceVoidAnswer MoneySaves::VoidInvoice(const billing::InvoiceVoidRequest &request)
{
    // The body fills nothing in, so a successful void returns the default answer.
    return run<billing::InvoiceVoidAnswer>(
        [&](WriteTransaction &tx, billing::InvoiceVoidAnswer &) { voidInvoice(tx, request); });
}

VoucherSaveAnswer MoneySaves::SaveVoucher(const VoucherSaveRequest &request)
{
    return run<VoucherSaveAnswer>(
        [&](WriteTransaction &tx, VoucherSaveAnswer &answer) { saveVoucher(tx, request, answer); });
}

billing::SessionAnswer MoneySaves::CompleteSession(const billing::SessionRequest &request)
{
    return run<billing::SessionAnswer>(
        [&](WriteTransaction &tx, billing::SessionAnswer &answer) { completeSession(tx, request, answer); });
}

billing::SessionAnswer MoneySaves::RedateSession(const billing::SessionRequest &request)
{
    return run<billing::SessionAnswer>([&](WriteTransaction &tx, billing::SessionAnswer &answer) {
        redateSession(tx, request);
        // Reached only when redateSession didn't refuse, and set before the answer is recorded, so
        // a resent request also reports the change.
        answer.changed = true;
    });
}

billing::SessionAnswer MoneySaves::EndCourse(const billing::CourseEndRequest &request)
{
    return run<billing::SessionAnswer>(
        [&](WriteTransaction &tx, billing::SessionAnswer &answer) { endCourse(tx, request, answer); });
}
