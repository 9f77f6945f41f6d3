// TMoneyService: the money saves served to logged-in sessions.
#include "server/money/MoneyService.h"

#include "common/ProgramLog.h"
#include "domain/finance/MoneyRefusal.h"
#include "server/core/ActivityLog.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "server/money/MoneySaves.h"
#include "server/money/SaveBatches.h"
#include "server/security/UserRights.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/MoneyJson.h"
#include "domain/finance/VoucherRules.h"
#include "platform/sql/SqlConnection.h"

#include "platform/base/JsonTree.h"

#include <QJsonObject>

using remote::Call;

namespace {

// What a save made, for its line in the users' activity.
QString savedWhat(const billing::InvoiceSaveAnswer &a)
{
    // The activity line's number comes from the answer, which holds it only after the save has
    // run.
    return QStringLiteral(", invoice %1").arg(a.billId);
}
QString savedWhat(const finance::VoucherSaveAnswer &a)
{
    return QStringLiteral(", voucher %1").arg(a.transId);
}
// Overload resolution prefers the two plain functions above for their exact types, so this
// template catches the remaining answers: closing, voiding and session saves are logged as "saved"
// with no number.
template <typename Answer>
QString savedWhat(const Answer &)
{
    return QString();
}

// "SaveInvoice saved, invoice 12", "SaveVoucher refused: RecordChanged".
void noteActivity(const Call &call, const char *method, const QString &outcome)
{
    const remote::SessionUser user = call.session().user();
    ActivityLog::Note(user.id, user.name, QLatin1String(method) + QLatin1Char(' ') + outcome);
}

} // namespace

// Shared path of the JSON saves. The checks run from cheap to costly: length, JSON form, request
// key, fields, then the database and its writer, so a malformed request never opens a connection.
// There are two ways out: call.fail() fails the call, while a refusal is a normal result whose
// "refusal" and "message" the client reads. Answer is deduced from what `save` returns, so both
// ways of refusing give the same structure.
template <typename Request, typename Save>
void TMoneyService::serve(Call &call, const char *method, Save &&save)
{
    using Answer = decltype(save(std::declval<MoneySaves &>(), std::declval<Request &>()));
    const auto refuse = [&call](const QString &why) {
        Answer refused;
        refused.refusal = finance::MoneyRefusal::BadRequest;
        refused.message = why;
        call.setResult(QString::fromUtf8(toJsonText(refused)));
    };
    const QString text = call.argText(0);
    // Measured in UTF-16 units before the text is converted or parsed, so an oversized request
    // costs neither. A text of exactly MaxRequestChars passes.
    if (text.size() > finance::MaxRequestChars) {
        refuse(QStringLiteral("A save's request carries at most %1 characters; this one has %2")
                   .arg(finance::MaxRequestChars)
                   .arg(text.size()));
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    JsonTree body;
    Request request;
    QString error;
    if (!body.read(utf8, &error) || body.kind(JsonTree::Root) != JsonTree::Kind::Object) {
        // A text such as [1] parses without an error yet is no object; the reason has to be
        // supplied here or the message would end after its colon.
        if (error.isEmpty())
            error = QStringLiteral("the text is no object");
        call.fail(QStringLiteral("%1 expects a JSON object: %2").arg(QLatin1String(method), error));
        return;
    }
    std::optional<SaveRequestKey> key;
    // The key is taken under the class and method name, such as "TMoneyService.SaveInvoice", and
    // the user's id, so an id sent to one method is not mixed up with the same id sent to another
    // or by another user.
    if (!SaveRequests::Take(body, JsonTree::Root, QStringLiteral("TMoneyService.") + QLatin1String(method),
                            call.session().user().id, &key, &error)) {
        call.fail(QLatin1String(method) + QStringLiteral(": ") + error);
        return;
    }
    if (!fromJson(body, JsonTree::Root, &request, &error)) {
        // Field errors part here: a wrong amount form goes on to be answered as BadRequest, any
        // other fails the call.
        if (!finance::json::Reader::IsAmountFormError(error)) {
            call.fail(QLatin1String(method) + QStringLiteral(": ") + error);
            return;
        }
        // Text in the amount's place that is no plain decimal: a value no save
        // takes, refused before anything is read or written.
        refuse(error);
        return;
    }
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        AppendLog(QLatin1String(method) + QLatin1Char(':') + error);
        call.fail(error);
        return;
    }
    // The pointer is borrowed: m_batches keeps the object alive for the length of the save.
    SaveBatches *batches = batchesFor(*db, &error);
    if (!batches) {
        AppendLog(QLatin1String(method) + QLatin1Char(':') + error);
        call.fail(error);
        return;
    }
    // Made anew for each call, so no key or user carries over to the next request. The key is
    // moved in and must not be read here afterwards.
    MoneySaves saves(*db, call.session().user());
    saves.setRequest(std::move(key));
    saves.setBatches(batches);
    const auto answer = save(saves, request);
    // Only a Failure reaches the program log; ordinary refusals are expected and show in the
    // user's activity alone.
    if (answer.refusal == finance::MoneyRefusal::Failure)
        AppendLog(QLatin1String(method) + QLatin1Char(':') + answer.message);
    // Reached only once the save has run: requests turned away above leave no line in the
    // activity.
    noteActivity(call, method,
                 answer.ok() ? QStringLiteral("saved") + savedWhat(answer)
                             : QStringLiteral("refused: ") + finance::MoneyRefusalName(answer.refusal));
    call.setResult(QString::fromUtf8(toJsonText(answer)));
}

SaveBatches *TMoneyService::batchesFor(const sql::SqlConnection &db, QString *error)
{
    // Asked again when the session's file has changed, and also after a failure: the file name is
    // stored even then, but m_batches stays null, so the next save tries once more. Replacing
    // m_batches gives up this session's share in the former file's writer.
    if (!m_batches || m_batchesFile != db.fileName()) {
        m_batches = SaveBatches::forConnection(db, error);
        m_batchesFile = db.fileName();
    }
    return m_batches.get();
}

void TMoneyService::SaveInvoice(Call &call)
{
    serve<billing::InvoiceSaveRequest>(
        call, "SaveInvoice", [](MoneySaves &s, const billing::InvoiceSaveRequest &r) { return s.SaveInvoice(r); });
}

void TMoneyService::CloseInvoice(Call &call)
{
    serve<billing::InvoiceCloseRequest>(
        call, "CloseInvoice", [](MoneySaves &s, const billing::InvoiceCloseRequest &r) { return s.CloseInvoice(r); });
}

void TMoneyService::SaveVoucher(Call &call)
{
    serve<finance::VoucherSaveRequest>(
        call, "SaveVoucher", [](MoneySaves &s, const finance::VoucherSaveRequest &r) { return s.SaveVoucher(r); });
}

void TMoneyService::VoidInvoice(Call &call)
{
    serve<billing::InvoiceVoidRequest>(
        call, "VoidInvoice", [](MoneySaves &s, const billing::InvoiceVoidRequest &r) { return s.VoidInvoice(r); });
}

void TMoneyService::CompleteSession(Call &call)
{
    serve<billing::SessionRequest>(
        call, "CompleteSession", [](MoneySaves &s, const billing::SessionRequest &r) { return s.CompleteSession(r); });
}

void TMoneyService::RedateSession(Call &call)
{
    // Takes the same request type as CompleteSession; the method name and the lambda passed to
    // serve() are all that tell the two apart.
    serve<billing::SessionRequest>(call, "RedateSession",
                                   [](MoneySaves &s, const billing::SessionRequest &r) { return s.RedateSession(r); });
}

void TMoneyService::EndCourse(Call &call)
{
    serve<billing::CourseEndRequest>(call, "EndCourse",
                                     [](MoneySaves &s, const billing::CourseEndRequest &r) { return s.EndCourse(r); });
}

void TMoneyService::MarkFollowupDone(Call &call)
{
    // False stands until the update is known to have marked the line.
    call.setResult(false);
    const int billType = int(call.argInt(0)), billId = int(call.argInt(1)), rowId = int(call.argInt(2));
    const int date = int(call.argInt(3));
    QString error;
    sql::SqlConnection *db = nullptr;
    // The first check that fails sets `error` and ends the chain, so the database is asked for
    // only after the right and the date have passed.
    if (!UserRights::Allows(call.session().user(), QStringLiteral("Followup_Today"), QStringLiteral("Edit")))
        error = QStringLiteral("You do not have permission to do this task");
    else if (!finance::IsRealIntDate(date))
        error = QStringLiteral("%1 is not a date").arg(date);
    else if ((db = call.session().database(&error))) {
        // A single statement run directly on the session's own connection, not through MoneySaves
        // or the shared writer.
        const sql::SqlResult r =
            db->execute(QStringLiteral("Update Bills_b Set Followup_done = 1, Followup_Actual_date = ? "
                                       "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
                        {date, billType, billId, rowId});
        // The statement's own error comes first, as the row count means something only when it
        // ran. SQLite counts rows matched, not changed: marking a line already done succeeds and
        // overwrites its date.
        if (!r.ok)
            error = r.error;
        else if (r.rowsAffected != 1)
            error = QStringLiteral("Record changed or deleted by another user");
    }
    if (!error.isEmpty()) {
        AppendLog(QStringLiteral("MarkFollowupDone:") + error);
        return call.fail(error);
    }
    call.setResult(true);
}

void TMoneyService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    const auto T = remote::ValueType::Text;
    const auto I = remote::ValueType::Integer;
    auto spec = remote::ServerClassInfo::of<TMoneyService>(QStringLiteral("TMoneyService"));
    // The types listed here must agree with the argText() and argInt() positions the methods read.
    spec.method(QStringLiteral("SaveInvoice"), {in(T)}, T, &TMoneyService::SaveInvoice)
        .method(QStringLiteral("CloseInvoice"), {in(T)}, T, &TMoneyService::CloseInvoice)
        .method(QStringLiteral("SaveVoucher"), {in(T)}, T, &TMoneyService::SaveVoucher)
        .method(QStringLiteral("VoidInvoice"), {in(T)}, T, &TMoneyService::VoidInvoice)
        .method(QStringLiteral("CompleteSession"), {in(T)}, T, &TMoneyService::CompleteSession)
        .method(QStringLiteral("RedateSession"), {in(T)}, T, &TMoneyService::RedateSession)
        .method(QStringLiteral("EndCourse"), {in(T)}, T, &TMoneyService::EndCourse)
        .method(QStringLiteral("MarkFollowupDone"), {in(I), in(I), in(I), in(I)}, remote::ValueType::Boolean,
                &TMoneyService::MarkFollowupDone);
    registry.add(std::move(spec));
}
