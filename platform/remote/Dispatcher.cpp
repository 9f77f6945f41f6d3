#include "Dispatcher.h"

#include "CallAdmission.h"

#include "FrameReader.h"
#include "Outbox.h"

#include "PacketTextWriter.h"
#include "ProviderRegistry.h"
#include "ServerClass.h"
#include "Session.h"
#include "platform/base/CallMemory.h"
#include "platform/base/JsonWriter.h"
#include "platform/base/LogUser.h"
#include "platform/sql/SqlConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace remote {

namespace {

QJsonObject failure(const QJsonValue &id, const QString &error)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("ok"), false);
    o.insert(QLatin1String("error"), error);
    return o;
}

QJsonObject success(const QJsonValue &id)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("ok"), true);
    return o;
}

// An answer as it is made: a call's success written as text at once, every
// other answer an object written when it is sent.
struct Reply
{
    Reply(QJsonObject answer) : object(std::move(answer)), ok(object.value(QLatin1String("ok")).toBool()) {}
    Reply() = default;

    QJsonObject object; // unless written
    QByteArray text; // when written: the headroom asked for, then the answer
    bool written = false;
    bool ok = false;
};

CallAdmission::Caller callerOf(const Session &session)
{
    const SessionUser user = session.user();
    return {user.id, user.administrator};
}

// A call that runs a client's SQL holds its place among the running ones
// (CallAdmission) from its first instant: the one its transport waited for
// (runWhenAdmitted), else one taken now or refused at once; none when the
// session's server keeps no caps.
class ClientCallPlace
{
public:
    explicit ClientCallPlace(const Session &session)
    {
        m_ticket = session.callTicket();
        if (!m_ticket && session.admission()) {
            m_own = session.admission()->admit(callerOf(session));
            m_ticket = &m_own;
        }
    }
    // Empty when the call may run, else why not.
    QString refusal() const { return m_ticket && !m_ticket->admitted() ? m_ticket->refusal() : QString(); }

private:
    const CallAdmission::Ticket *m_ticket = nullptr;
    CallAdmission::Ticket m_own;
};

// What a client's text argument takes per character while the method
// decodes it (its letters, then its URL form): counted before it runs; the
// statement made of it counts again when it runs (sql::SqlConnection).
constexpr qint64 DecodeBytesPerChar = 8;
// What an answer's value takes per byte of it while the answer is written
// (the JSON value, its text, the framed message).
constexpr qint64 AnswerCopies = 3;

// What one change of a provider's save takes while it is read and written
// (its values as the change log holds them, its statement, its result).
constexpr qint64 ChangeBytes = 2048;

qint64 textChars(const QVariantList &args)
{
    qint64 chars = 0;
    for (const QVariant &v : args)
        if (v.typeId() == QMetaType::QString)
            chars += v.toString().size();
    return chars;
}

// The bytes a result's value holds, about (a text's or bytes' length).
qint64 valueBytes(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return 2 * qint64(v.toString().size());
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    default:
        return 0;
    }
}

int lastInParam(const MethodInfo &m)
{
    int last = -1;
    for (int i = 0; i < m.params.size(); ++i) {
        if (m.params[i].mode != ParamMode::Out && !m.params[i].optional)
            last = i;
    }
    return last;
}

// Decodes and checks the arguments against the method's parameters; trailing
// out and optional parameters may be left out.
bool readArgs(const MethodInfo &m, const QString &fullName, const QJsonArray &params, QVariantList *args,
              QString *error)
{
    const int minCount = lastInParam(m) + 1;
    const int maxCount = int(m.params.size());
    if (params.size() < minCount || params.size() > maxCount) {
        *error =
            minCount == maxCount
                ? QStringLiteral("%1 expects %2 parameters, %3 given").arg(fullName).arg(maxCount).arg(params.size())
                : QStringLiteral("%1 expects %2 to %3 parameters, %4 given")
                      .arg(fullName)
                      .arg(minCount)
                      .arg(maxCount)
                      .arg(params.size());
        return false;
    }
    args->reserve(maxCount);
    for (int i = 0; i < maxCount; ++i) {
        QVariant v;
        if (i < params.size() && m.params[i].mode != ParamMode::Out) {
            QString why;
            if (!decodeValue(params.at(i), &v, &why) || !coerceValue(&v, m.params[i].type, &why)) {
                *error = QStringLiteral("Parameter %1 of %2: %3").arg(i + 1).arg(fullName, why);
                return false;
            }
        }
        args->append(v);
    }
    return true;
}

bool runGuarded(const std::function<void()> &work, QString *error)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("unexpected failure");
    }
    return false;
}

// The class and method a call names; nullptr and *error when there is none.
const MethodInfo *findMethod(const ServerClassRegistry &classes, const QString &fullName, const ServerClassInfo **info,
                             QString *error)
{
    const int dot = fullName.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fullName.size() - 1) {
        *error = QStringLiteral("Malformed method name \"%1\": Class.Method expected").arg(fullName);
        return nullptr;
    }
    *info = classes.find(fullName.left(dot));
    if (!*info) {
        *error = QStringLiteral("Unknown server class: %1").arg(fullName.left(dot));
        return nullptr;
    }
    const MethodInfo *method = (*info)->find(fullName.mid(dot + 1));
    if (!method)
        *error = QStringLiteral("Unknown method: %1").arg(fullName);
    return method;
}

// A call's success: {"id": .., "ok": true, "out": [..], "result": ..}, the
// members in the order an object keeps them (an id left out stays out).
Reply writtenSuccess(const QJsonValue &id, const MethodInfo &method, const QVariant &result, const QVariantList &outs,
                     int headroom)
{
    Reply reply;
    reply.ok = reply.written = true;
    reply.text.reserve(headroom + 64);
    reply.text.resize(headroom);
    JsonWriter w(&reply.text);
    w.beginObject();
    if (!id.isUndefined()) {
        w.key(QLatin1StringView("id"));
        w.value(id);
    }
    w.key(QLatin1StringView("ok"));
    w.boolean(true);
    w.key(QLatin1StringView("out"));
    w.beginArray();
    int out = 0;
    for (const ParamInfo &p : method.params)
        if (p.mode != ParamMode::In)
            writeValue(w, outs.at(out++), p.type);
    w.endArray();
    if (method.result != ValueType::None) {
        w.key(QLatin1StringView("result"));
        writeValue(w, result, method.result);
    }
    w.endObject();
    return reply;
}

Reply handleCall(Session &session, const QJsonValue &id, const QString &fullName, const QJsonArray &params,
                 int headroom)
{
    const ServerClassInfo *info = nullptr;
    QString error;
    const MethodInfo *method = findMethod(session.classes(), fullName, &info, &error);
    if (!method)
        return failure(id, error);
    if (method->access == Access::AfterLogin && !session.isLoggedIn())
        return failure(
            id, QStringLiteral("Login required: %1 may not be called before a user has logged in").arg(fullName));

    QVariantList args;
    if (!readArgs(*method, fullName, params, &args, &error))
        return failure(id, error);

    std::optional<ClientCallPlace> place;
    if (method->statements == Statements::Client && method->work != Work::Quick && session.isLoggedIn()) {
        place.emplace(session);
        if (!place->refusal().isEmpty())
            return failure(id, place->refusal());
    }
    if (method->statements == Statements::Client && !CallMemory::take(textChars(args) * DecodeBytesPerChar, &error))
        return failure(id, error);
    Call call(session, std::move(args));
    const Session::StatementsScope statements(session, method->statements == Statements::Own);
    const LogUserScope logUser(session.isLoggedIn() ? session.user().name : QString());
    const bool ran = runGuarded([&] { method->invoke(session.instance(*info), call); }, &error);
    if (!ran)
        return failure(id, QStringLiteral("%1 failed: %2").arg(fullName, error));
    if (call.failed())
        return failure(id, call.error());

    qint64 answerBytes = valueBytes(call.result());
    for (int i = 0; i < method->params.size(); ++i)
        if (method->params[i].mode != ParamMode::In)
            answerBytes += valueBytes(call.args().at(i));
    if (!CallMemory::take(answerBytes * AnswerCopies, &error))
        return failure(id, error);
    QVariant result;
    if (method->result != ValueType::None) {
        result = call.result();
        if (!coerceValue(&result, method->result, &error))
            return failure(id, QStringLiteral("%1 answered a bad result: %2").arg(fullName, error));
    }
    QVariantList outs;
    for (int i = 0; i < method->params.size(); ++i) {
        if (method->params[i].mode == ParamMode::In)
            continue;
        QVariant v = call.args().at(i);
        if (!coerceValue(&v, method->params[i].type, &error))
            return failure(
                id, QStringLiteral("%1 answered a bad out parameter %2: %3").arg(fullName).arg(i + 1).arg(error));
        outs.append(std::move(v));
    }
    return writtenSuccess(id, *method, result, outs, headroom);
}

// An answer sent as text whose packet is written apart from the answer
// object: its rows straight from the query into the text where the engine
// hands them over, else kept in `packet`.
struct PacketAnswer
{
    int headroom = 0;
    QByteArray head; // the answer object's text without the packet
    std::unique_ptr<PacketTextWriter> writer;
    DataPacket packet;
    bool has = false;
    bool more = false; // more parts of the rows wait for fetch

    QByteArray text()
    {
        QByteArray text = writer->started() ? writer->finish() : packetAnswerText(head, packet, headroom);
        if (more) { // the mark goes after the packet, the answer's last member
            text.chop(1);
            text.append(",\"more\":true}");
        }
        return text;
    }
};

// Collects rows into a packet (an answer given as an object, not as text).
class PacketRows : public sql::SqlRowSink
{
public:
    explicit PacketRows(DataPacket *packet) : m_packet(packet) {}
    void start(const QVector<sql::SqlColumn> &columns) override
    {
        m_packet->columns.clear();
        for (const sql::SqlColumn &c : columns)
            m_packet->columns.append(packetColumnOf(c));
    }
    void row(const sql::SqlRow &row) override
    {
        QVector<QVariant> cells(m_packet->columns.size());
        for (int i = 0; i < cells.size(); ++i)
            cells[i] = row.value(i);
        m_packet->rows.append(std::move(cells));
    }

private:
    DataPacket *m_packet;
};

// A packet, when the answer carries one, goes to *big when given rather
// than into the answer object.
QJsonObject handleProvider(Session &session, const QJsonValue &id, const QString &name, const QJsonObject &request,
                           PacketAnswer *big)
{
    if (!session.isLoggedIn())
        return failure(
            id, QStringLiteral("Login required: provider %1 may not be used before a user has logged in").arg(name));
    const ClientCallPlace place(session);
    if (!place.refusal().isEmpty())
        return failure(id, place.refusal());
    const QString op = request.value(QLatin1String("op")).toString();
    const bool fetch = op == QLatin1String("fetch");
    // Anything else asked of the provider gives up the rows an open left waiting.
    if (!fetch)
        session.providers().dropWaiting(name);
    QString error;
    QJsonObject answer = success(id);
    bool ok = false;
    const bool ran = runGuarded(
        [&] {
            ProviderRegistry &providers = session.providers();
            if ((op == QLatin1String("open") || fetch) && big) {
                big->head = QJsonDocument(answer).toJson(QJsonDocument::Compact);
                big->writer = std::make_unique<PacketTextWriter>(big->head, big->headroom, providers.partBytes(),
                                                                 providers.lastTextBytes(name));
                ok = fetch ? providers.fetch(name, *big->writer, &big->packet, &big->more, &error)
                           : providers.open(name, *big->writer, &big->packet, &big->more, &error);
                if (ok && big->writer->started())
                    providers.noteTextBytes(name, big->writer->size());
                if (ok && !big->writer->refusal().isEmpty()) {
                    // Stopped for want of memory: no part, and nothing left for a fetch.
                    providers.dropWaiting(name);
                    error = big->writer->refusal();
                    ok = false;
                }
                big->has = ok;
            } else if (fetch) {
                DataPacket packet;
                PacketRows rows(&packet);
                bool more = false;
                ok = providers.fetch(name, rows, &packet, &more, &error);
                if (ok) {
                    answer.insert(QLatin1String("packet"), packetToJson(packet));
                    if (more)
                        answer.insert(QLatin1String("more"), true);
                }
            } else if (op == QLatin1String("open")) {
                DataPacket packet;
                ok = session.providers().open(name, &packet, &error);
                if (ok)
                    answer.insert(QLatin1String("packet"), packetToJson(packet));
            } else if (op == QLatin1String("applyUpdates")) {
                ChangeLog log;
                ApplyResult result;
                const QJsonArray changes = request.value(QLatin1String("changes")).toArray();
                ok = CallMemory::take(changes.size() * ChangeBytes, &error) && changeLogFromJson(changes, &log, &error)
                     && session.providers().applyUpdates(name, log, request.value(QLatin1String("maxErrors")).toInt(0),
                                                         &result, &error);
                if (ok)
                    answer.insert(QLatin1String("apply"), applyResultToJson(result));
            } else {
                error = QStringLiteral("Unknown provider operation \"%1\"").arg(op);
            }
        },
        &error);
    if (!ran || !ok) {
        if (big)
            big->has = big->more = false;
        return failure(id, error);
    }
    return answer;
}

// Rolls back a transaction the request left open; true when there was one.
bool endOpenTransaction(Session &session)
{
    sql::SqlConnection *db = session.openDatabase();
    if (!db || !db->inTransaction())
        return false;
    db->rollback();
    return true;
}

Reply handle(Session &session, const QJsonObject &request, PacketAnswer *big, int headroom)
{
    const QJsonValue id = request.value(QLatin1String("id"));
    const QJsonValue call = request.value(QLatin1String("call"));
    const QJsonValue provider = request.value(QLatin1String("provider"));
    Reply answer;
    QString what;
    if (call.isString()) {
        answer = handleCall(session, id, call.toString(), request.value(QLatin1String("params")).toArray(), headroom);
        what = call.toString();
    } else if (provider.isString()) {
        answer = handleProvider(session, id, provider.toString(), request, big);
        what = QStringLiteral("Provider ") + provider.toString();
    } else {
        return failure(id, QStringLiteral("A request names a \"call\" or a \"provider\""));
    }
    if (endOpenTransaction(session)) {
        if (big)
            big->has = false;
        return failure(id, QStringLiteral("%1 left a transaction open; it was rolled back: a transaction must "
                                          "end in the call that begins it")
                               .arg(what));
    }
    return answer;
}

} // namespace

QJsonObject handleRequest(Session &session, const QJsonObject &request)
{
    const Reply reply = handle(session, request, nullptr, 0);
    return reply.written ? QJsonDocument::fromJson(reply.text).object() : reply.object;
}

namespace {

QByteArray withHeadroom(const QJsonObject &answer, int headroom)
{
    const QByteArray head = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    QByteArray text;
    text.reserve(headroom + head.size());
    text.resize(headroom);
    text.append(head);
    return text;
}

// A client reads no message above the frame limit and would take a longer
// answer for a broken stream; it is told instead what went wrong.
QJsonObject tooLarge(const QJsonObject &request, qint64 bytes)
{
    return failure(
        request.value(QLatin1String("id")),
        QStringLiteral("The answer has %1 bytes, more than a message may hold (%2 bytes): ask for fewer rows")
            .arg(bytes)
            .arg(DefaultMaxMessageBytes));
}

} // namespace

bool isQuickCall(const Session &session, const QJsonObject &request)
{
    const QJsonValue call = request.value(QLatin1String("call"));
    if (!call.isString())
        return false;
    const ServerClassInfo *info = nullptr;
    QString error;
    const MethodInfo *method = findMethod(session.classes(), call.toString(), &info, &error);
    return method && method->work == Work::Quick;
}

bool runsClientStatements(const Session &session, const QJsonObject &request)
{
    if (!session.isLoggedIn())
        return false;
    const QJsonValue call = request.value(QLatin1String("call"));
    if (!call.isString()) // a provider's request, as handle() reads it
        return request.value(QLatin1String("provider")).isString();
    const ServerClassInfo *info = nullptr;
    QString error;
    const MethodInfo *method = findMethod(session.classes(), call.toString(), &info, &error);
    return method && method->statements == Statements::Client && method->work != Work::Quick;
}

void runWhenAdmitted(Session &session, QThreadPool &pool, const QJsonObject &request, std::function<void()> run,
                     std::function<void()> dropped)
{
    const std::shared_ptr<CallAdmission> admission = session.admission();
    if (!admission || !runsClientStatements(session, request)) {
        run();
        return;
    }
    Session::Wake wake = session.pauseTurn(pool);
    Session *s = &session; // the wake keeps it alive
    admission->request(callerOf(session), [wake = std::move(wake), run = std::move(run), dropped = std::move(dropped),
                                           s](CallAdmission::Ticket ticket) {
        auto held = std::make_shared<CallAdmission::Ticket>(std::move(ticket));
        wake(
            [held, run, s] {
                s->setCallTicket(held.get());
                run();
                s->setCallTicket(nullptr);
                *held = CallAdmission::Ticket(); // the place frees as the call ends
            },
            dropped);
    });
}

QByteArray answerRequest(Session &session, const QJsonObject &request, int headroom, bool *succeeded)
{
    // What the call makes counts against the memory of its user's calls;
    // given back once its answer is written.
    CallMemory::Claim claim(session.isLoggedIn() ? session.user().id : 0);
    const CallMemory::Scope memory(&claim);
    PacketAnswer big;
    big.headroom = headroom;
    Reply answer = handle(session, request, &big, headroom);
    bool ok = answer.ok;
    QByteArray text = big.has          ? big.text()
                      : answer.written ? std::move(answer.text)
                                       : withHeadroom(answer.object, headroom);
    if (text.size() - headroom > DefaultMaxMessageBytes) {
        const qint64 bytes = text.size() - headroom;
        text = withHeadroom(tooLarge(request, bytes), headroom);
        ok = false;
        // The client never sees the part, so it cannot ask for the rest.
        const QJsonValue provider = request.value(QLatin1String("provider"));
        if (provider.isString())
            session.providers().dropWaiting(provider.toString());
    }
    if (succeeded)
        *succeeded = ok;
    return text;
}

} // namespace remote
