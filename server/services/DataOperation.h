// The base of the server's master-data operations: each public operation
// runs as one WriteTransaction on the session's connection, so it completes
// or leaves the database as it was. Statements take their values as bound
// parameters. A refusal (a rule the data breaks) and a database failure both
// end the operation with the reason in error().
#pragma once

#include "server/core/SaveRequests.h"
#include "server/core/WriteTransaction.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QVariantList>

class DataOperation
{
public:
    explicit DataOperation(sql::SqlConnection &connection) : m_conn(connection) {}

    // Why the last operation did nothing; empty after one that succeeded.
    QString error() const { return m_error; }

protected:
    // Runs `body` in a write transaction that is committed when it returns
    // and rolled back when a statement fails or it refuses; false with
    // error() set then.
    template <typename F>
    bool inTransaction(F &&body)
    {
        m_error.clear();
        return RunWriteTransaction(
            m_conn,
            [&](WriteTransaction &) {
                body();
                return true;
            },
            &m_error);
    }

    // As inTransaction, under a save's request id when `key` holds one
    // (SaveRequests): an id answered before hands its stored answer to
    // `replay`, sets *replayed and writes nothing; an id used for another
    // request refuses; after `body` the answer `answer()` makes is recorded
    // with the id in the same transaction.
    template <typename F, typename A, typename R>
    bool inTransactionOnce(const std::optional<SaveRequestKey> &key, F &&body, A &&answer, R &&replay, bool *replayed)
    {
        m_error.clear();
        *replayed = false;
        return RunWriteTransaction(
            m_conn,
            [&](WriteTransaction &tx) {
                if (key) {
                    if (const std::optional<QJsonObject> stored = SaveRequests::Answered(tx, *key)) {
                        replay(*stored);
                        *replayed = true;
                        return false; // answered before: write nothing
                    }
                }
                body();
                if (key)
                    SaveRequests::Record(tx, *key, answer());
                return true;
            },
            &m_error);
    }

    // Runs one statement; a failure ends the operation with the engine's message.
    sql::SqlResult run(const QString &tsql, const QVariantList &params = {});
    // The first column of the first row; an invalid value when there is none.
    QVariant scalar(const QString &tsql, const QVariantList &params = {});
    // Whether the select finds any row.
    bool exists(const QString &tsql, const QVariantList &params = {});
    // Ends the operation with the reason.
    [[noreturn]] static void refuse(const QString &reason) { WriteTransaction::fail(reason); }

    sql::SqlConnection &m_conn;
    QString m_error;
};
