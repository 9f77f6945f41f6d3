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

namespace remote {

class ServerClass
{
public:
    virtual ~ServerClass() = default;
};

enum class ParamMode { In, Out, InOut };

struct ParamSpec {
    ValueType type = ValueType::Variant;
    ParamMode mode = ParamMode::In;
};

inline ParamSpec in(ValueType t) { return {t, ParamMode::In}; }
inline ParamSpec out(ValueType t) { return {t, ParamMode::Out}; }
inline ParamSpec inOut(ValueType t) { return {t, ParamMode::InOut}; }

// Whether a method may run in a session that no user is bound to yet.
enum class Access { AfterLogin, BeforeLogin };

struct MethodSpec {
    QString name;
    QVector<ParamSpec> params;
    ValueType result = ValueType::None;
    Access access = Access::AfterLogin;
    std::function<void(ServerClass &, Call &)> invoke;
};

class ClassSpec
{
public:
    // Makes the instance of a session; called on the session's thread.
    using Factory = std::function<std::unique_ptr<ServerClass>(Session &)>;

    ClassSpec(QString name, Factory factory);

    // A class whose instances are T, made with the session when T takes one.
    template <class T>
    static ClassSpec of(const QString &name)
    {
        return ClassSpec(name, [](Session &session) -> std::unique_ptr<ServerClass> {
            if constexpr (std::is_constructible_v<T, Session &>)
                return std::make_unique<T>(session);
            else
                return std::make_unique<T>();
        });
    }

    // Adds a method implemented by a member function of T (T derives from
    // ServerClass and is what the factory makes).
    template <class T>
    ClassSpec &method(const QString &name, QVector<ParamSpec> params, ValueType result,
                      void (T::*fn)(Call &), Access access = Access::AfterLogin)
    {
        return add({name, std::move(params), result, access,
                    [fn](ServerClass &self, Call &call) { (static_cast<T &>(self).*fn)(call); }});
    }

    ClassSpec &add(MethodSpec method);

    const QString &name() const { return m_name; }
    // Method by name, compared without regard to case; nullptr when none.
    const MethodSpec *find(const QString &method) const;
    std::unique_ptr<ServerClass> create(Session &session) const { return m_factory(session); }

private:
    QString m_name;
    Factory m_factory;
    QHash<QString, MethodSpec> m_methods; // keyed by lower-case name
};

// The classes a server publishes. Filled before the server starts and only
// read afterwards, so sessions on several threads may share it.
class ServerClassRegistry
{
public:
    void add(ClassSpec spec);
    // Class by name, compared without regard to case; nullptr when none.
    const ClassSpec *find(const QString &name) const;

private:
    QHash<QString, std::shared_ptr<const ClassSpec>> m_classes;
};

} // namespace remote
