// One remote call in progress, as a server method sees it: its arguments (in
// and var parameters hold what the client sent, out parameters start null),
// the session it runs in, and the answer it builds: a result, the values of
// its out and var parameters, or an error text.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace remote {

class Session;

class Call
{
public:
    Call(Session &session, QVariantList args) : m_session(session), m_args(std::move(args)) {}

    Session &session() const { return m_session; }

    int argCount() const { return int(m_args.size()); }
    QVariant arg(int i) const { return m_args.value(i); }
    qint64 argInt(int i) const { return m_args.value(i).toLongLong(); }
    QString argText(int i) const { return m_args.value(i).toString(); }
    bool argBool(int i) const { return m_args.value(i).toBool(); }

    // Sets the value an out or var parameter answers.
    void setArg(int i, const QVariant &value)
    {
        if (i >= 0 && i < m_args.size())
            m_args[i] = value;
    }
    void setResult(const QVariant &value) { m_result = value; }
    // The call answers this error instead of a result.
    void fail(const QString &error) { m_error = error; }

    const QVariantList &args() const { return m_args; }
    const QVariant &result() const { return m_result; }
    const QString &error() const { return m_error; }
    bool failed() const { return !m_error.isNull(); }

private:
    Session &m_session;
    QVariantList m_args;
    QVariant m_result;
    QString m_error;
};

} // namespace remote
