// The base of the server's master-data operations: each public operation
// runs as one transaction on the session's connection, so it completes or
// leaves the database as it was. Statements take their values as bound
// parameters. A refusal (a rule the data breaks) and a database failure both
// end the operation with the reason in error().
#pragma once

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
    // Thrown inside an operation's body to end it with the reason.
    struct Failure
    {
        QString message;
    };

    // Runs `body` in a transaction that is committed when it returns and
    // rolled back when it throws Failure; false with error() set then.
    template <typename F>
    bool inTransaction(F &&body)
    {
        m_error.clear();
        sql::SqlTransaction transaction(m_conn);
        if (!transaction.ok()) {
            m_error = m_conn.lastError();
            return false;
        }
        try {
            body();
            QString error;
            if (!transaction.commit(&error)) {
                m_error = error;
                return false;
            }
            return true;
        } catch (const Failure &f) {
            m_error = f.message;
            return false;
        }
    }

    // Runs one statement; a failure throws Failure with the engine's message.
    sql::SqlResult run(const QString &tsql, const QVariantList &params = {});
    // The first column of the first row; an invalid value when there is none.
    QVariant scalar(const QString &tsql, const QVariantList &params = {});
    // Whether the select finds any row.
    bool exists(const QString &tsql, const QVariantList &params = {});
    [[noreturn]] static void refuse(const QString &reason) { throw Failure{reason}; }

    sql::SqlConnection &m_conn;
    QString m_error;
};
