/*
 * Turns opening a named provider and sending back its changes into JSON requests over the remote
 * connection. An open repeats its request until an answer no longer says that more rows follow,
 * and one sink kept across the rounds joins the parts into a single run of rows. The packet form
 * of open is built on the sink form.
 */
#include "ProviderClient.h"

#include "PacketReader.h"
#include "RemoteConnection.h"

namespace remote {

namespace {

// Hands the rows of every part to one sink, which sees the columns once: a
// later part must bring the same columns.
class PartsSink : public PacketSink
{
public:
    explicit PartsSink(PacketSink &sink) : m_sink(sink) {}

    bool start(const QVector<PacketColumn> &columns, QString *error) override
    {
        if (!m_started) {
            m_started = true;
            m_columns = columns;
            return m_sink.start(columns, error);
        }
        // Size, names and kinds are compared in order; the caller's sink is not started again, and
        // its rows simply continue.
        bool same = columns.size() == m_columns.size();
        for (qsizetype i = 0; same && i < columns.size(); ++i)
            same = columns[i].name == m_columns[i].name && columns[i].kind == m_columns[i].kind;
        if (!same)
            *error = QStringLiteral("The server sent a part of the rows with other columns than the first");
        return same;
    }
    bool row(std::vector<PacketCell> &cells, QString *error) override { return m_sink.row(cells, error); }
    void expectRows(qsizetype rows) override { m_sink.expectRows(rows); }

private:
    PacketSink &m_sink;
    QVector<PacketColumn> m_columns;
    bool m_started = false;
};

} // namespace

bool ProviderClient::open(const QString &provider, DataPacket *packet, QString *error)
{
    PacketBuilder builder(packet);
    if (open(provider, builder, error))
        return true;
    *packet = DataPacket();
    // Parts read before the failure may already be in the packet, so it is emptied rather than
    // left half filled.
    return false;
}

bool ProviderClient::open(const QString &provider, PacketSink &sink, QString *error)
{
    // A long answer comes in parts: each marked "more" until the last, the
    // next asked for with "fetch".
    PartsSink parts(sink);
    QLatin1String op("open");
    // With three parts the operations sent are open, fetch, fetch, and "more" reads true, true,
    // false. The request is built anew each round, while `parts` lives outside the loop to
    // remember the columns.
    for (;;) {
        QJsonObject req;
        req.insert(QLatin1String("provider"), provider);
        req.insert(QLatin1String("op"), op);
        QJsonObject answer;
        bool found = false;
        const bool answered =
            m_connection.request(req, &answer, error, [&](QByteArrayView text, QJsonObject *members, QString *why) {
                return readPacketAnswer(text, members, parts, &found, why);
            });
        if (!answered)
            return false;
        if (!found) {
            if (error)
                *error = QStringLiteral("The server answered without a data packet");
            return false;
        }
        // A missing or non-boolean "more" reads as false, so such an answer counts as the last
        // part.
        if (!answer.value(QLatin1String("more")).toBool())
            return true;
        op = QLatin1String("fetch");
    }
}

bool ProviderClient::applyUpdates(const QString &provider, const ChangeLog &log, int maxErrors, ApplyResult *result,
                                  QString *error)
{
    QJsonObject req;
    req.insert(QLatin1String("provider"), provider);
    req.insert(QLatin1String("op"), QLatin1String("applyUpdates"));
    req.insert(QLatin1String("maxErrors"), maxErrors);
    req.insert(QLatin1String("changes"), changeLogToJson(log));
    QJsonObject answer;
    // The result is parsed only after the request succeeded; an answer without "apply" hands the
    // parser an empty object.
    return m_connection.request(req, &answer, error)
           && applyResultFromJson(answer.value(QLatin1String("apply")).toObject(), result, error);
}

} // namespace remote
