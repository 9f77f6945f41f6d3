/*
 * Keeps published classes and their methods in hashes keyed by lower-cased name, so adding
 * "Orders" after "orders" replaces the earlier entry.
 */
#include "ServerClass.h"

namespace remote {

ServerClassInfo::ServerClassInfo(QString name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory))
{}

ServerClassInfo &ServerClassInfo::add(MethodInfo method)
{
    Q_ASSERT(method.invoke);
    const QString key = method.name.toLower();
    m_methods.insert(key, std::move(method));
    return *this;
}

const MethodInfo *ServerClassInfo::find(const QString &method) const
{
    const auto it = m_methods.constFind(method.toLower());
    // Points into the hash itself, so a later add may leave it dangling.
    return it == m_methods.constEnd() ? nullptr : &it.value();
}

void ServerClassRegistry::add(ServerClassInfo info)
{
    const QString key = info.name().toLower();
    // On the heap a class keeps its address when the hash grows, so a pointer from find outlives
    // adding other names.
    m_classes.insert(key, std::make_shared<const ServerClassInfo>(std::move(info)));
}

const ServerClassInfo *ServerClassRegistry::find(const QString &name) const
{
    const auto it = m_classes.constFind(name.toLower());
    return it == m_classes.constEnd() ? nullptr : it.value().get();
}

} // namespace remote
