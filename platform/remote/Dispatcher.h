// Runs one request of a session and builds its answer. This is the whole of
// what a call means, apart from how it travels: the transports hand every
// decoded request here on the session's thread and send back what it answers.
// Nothing thrown by a server method leaves this function, and no transaction
// outlives the request that began it: one still open when the request ends is
// rolled back and the request fails, saying so (a client could otherwise hold
// the database's write lock between its calls).
#pragma once

#include <QJsonObject>

#include <functional>

class QThreadPool;

namespace remote {

class Session;

// Answers a request object (see docs/protocol.md); the answer carries the
// request's "id" and either the result or an "error" text.
QJsonObject handleRequest(Session &session, const QJsonObject &request);
// The same answer as compact JSON text, ready to send, after `headroom`
// bytes left for the transport (a frame's length); data packets are written
// straight to text, which keeps large provider opens fast.
// *succeeded tells whether the answer is "ok".
// Whether the request calls a method declared quick (Work::Quick): one its
// transport may answer on the networking thread. False for anything else,
// unknown methods and malformed requests included.
bool isQuickCall(const Session &session, const QJsonObject &request);
// Whether the request runs a client's SQL (a provider request, or a call of
// a method of Statements::Client that is not quick) on a session a user is
// logged in to: the calls CallAdmission counts.
bool runsClientStatements(const Session &session, const QJsonObject &request);
QByteArray answerRequest(Session &session, const QJsonObject &request, int headroom = 0, bool *succeeded = nullptr);
// From the session's running task: runs `run` (the request's call) once the
// request has its place among the calls CallAdmission counts, at once when
// it needs none or one is free; else the session's turn waits for one,
// holding no thread, and `run` comes later on `pool` with the place or its
// refusal (answered by the dispatcher), or `dropped` if the session ended.
void runWhenAdmitted(Session &session, QThreadPool &pool, const QJsonObject &request, std::function<void()> run,
                     std::function<void()> dropped);

} // namespace remote
