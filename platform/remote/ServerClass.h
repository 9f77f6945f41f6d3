// Server classes: what the remote-method server publishes. A class is
// registered once with its name, a factory and its methods; every session gets
// its own instance of a class the first time it calls one of its methods, and
// the instance is freed with the session. A method is reached on the wire as
// "Class.Method" with positional, typed parameters.
#pragma once

#include "Call.h"
#include "WireValue.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace sql {
class SqlConnection;
}

namespace remote {

class ServerClass
{
public:
    virtual ~ServerClass() = default;
};

enum class ParamMode { In, Out, InOut };

struct ParamInfo
{
    ValueType type = ValueType::Variant;
    ParamMode mode = ParamMode::In;
    // An in parameter a caller may leave out, with every one after it; the
    // method then reads a null value.
    bool optional = false;
};

inline ParamInfo in(ValueType t)
{
    return {t, ParamMode::In};
}
inline ParamInfo optionalIn(ValueType t)
{
    return {t, ParamMode::In, true};
}
inline ParamInfo out(ValueType t)
{
    return {t, ParamMode::Out};
}
inline ParamInfo inOut(ValueType t)
{
    return {t, ParamMode::InOut};
}

// Whether a method may run in a session that no user is bound to yet.
enum class Access { AfterLogin, BeforeLogin };

// Where a method may run. Quick: it touches no database and never blocks (no
// file, no network, no lock held for long, no wait), so a call of it may be
// answered on the connection's networking thread when its session has nothing
// queued or running, with no hand-off to the pool; every other call runs on
// the pool. The checks are the same either way. The class's constructor may
// then run there too, so it must be as quick.
enum class Work { Any, Quick };

// Whose statements a method runs: the server's own, or SQL text a client
// sent (a statement, a criteria, a provider's text), which meets the rules a
// server puts on a client's SQL (Session::runsOwnStatements is false).
enum class Statements { Own, Client };

struct MethodInfo
{
    QString name;
    QVector<ParamInfo> params;
    ValueType result = ValueType::None;
    Access access = Access::AfterLogin;
    std::function<void(ServerClass &, Call &)> invoke;
    Statements statements = Statements::Own;
    Work work = Work::Any;
};

class ServerClassInfo
{
public:
    // Makes the instance of a session; called on the session's thread.
    using Factory = std::function<std::unique_ptr<ServerClass>(Session &)>;

    ServerClassInfo(QString name, Factory factory);

    // A class whose instances are T, made with the session when T takes one.
    template <class T>
    static ServerClassInfo of(const QString &name)
    {
        return ServerClassInfo(name, [](Session &session) -> std::unique_ptr<ServerClass> {
            if constexpr (std::is_constructible_v<T, Session &>)
                return std::make_unique<T>(session);
            else
                return std::make_unique<T>();
        });
    }

    // Adds a method implemented by a member function of T (T derives from
    // ServerClass and is what the factory makes).
    template <class T>
    ServerClassInfo &method(const QString &name, QVector<ParamInfo> params, ValueType result, void (T::*fn)(Call &),
                            Access access = Access::AfterLogin, Work work = Work::Any)
    {
        return add({name, std::move(params), result, access,
                    [fn](ServerClass &self, Call &call) { (static_cast<T &>(self).*fn)(call); }, m_statements, work});
    }

    ServerClassInfo &add(MethodInfo method);
    // The statements of the methods added from now on (Own until set).
    ServerClassInfo &statementsOfNextMethods(Statements statements)
    {
        m_statements = statements;
        return *this;
    }

    const QString &name() const { return m_name; }
    // Method by name, compared without regard to case; nullptr when none.
    const MethodInfo *find(const QString &method) const;
    std::unique_ptr<ServerClass> create(Session &session) const { return m_factory(session); }

private:
    QString m_name;
    Factory m_factory;
    QHash<QString, MethodInfo> m_methods; // keyed by lower-case name
    Statements m_statements = Statements::Own;
};

// The classes a server publishes. Filled before the server starts and only
// read afterwards, so sessions on several threads may share it.
class ServerClassRegistry
{
public:
    // Prepares a session's database connection right after it is opened
    // (a class puts its rules on what the session's SQL may touch).
    using DatabaseSetup = std::function<void(Session &, sql::SqlConnection &)>;

    void add(ServerClassInfo info);
    // Class by name, compared without regard to case; nullptr when none.
    const ServerClassInfo *find(const QString &name) const;
    // Adds a step run on every session's connection when it opens.
    void addDatabaseSetup(DatabaseSetup setup) { m_databaseSetups.push_back(std::move(setup)); }
    void setUpDatabase(Session &session, sql::SqlConnection &connection) const
    {
        for (const DatabaseSetup &setup : m_databaseSetups)
            setup(session, connection);
    }

private:
    QHash<QString, std::shared_ptr<const ServerClassInfo>> m_classes;
    std::vector<DatabaseSetup> m_databaseSetups;
};

} // namespace remote
