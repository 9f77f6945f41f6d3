#include "ServerClass.h"

namespace remote {

ClassSpec::ClassSpec(QString name, Factory factory)
    : m_name(std::move(name)), m_factory(std::move(factory))
{
}

ClassSpec &ClassSpec::add(MethodSpec method)
{
    Q_ASSERT(method.invoke);
    const QString key = method.name.toLower();
    m_methods.insert(key, std::move(method));
    return *this;
}

const MethodSpec *ClassSpec::find(const QString &method) const
{
    const auto it = m_methods.constFind(method.toLower());
    return it == m_methods.constEnd() ? nullptr : &it.value();
}

void ServerClassRegistry::add(ClassSpec spec)
{
    const QString key = spec.name().toLower();
    m_classes.insert(key, std::make_shared<const ClassSpec>(std::move(spec)));
}

const ClassSpec *ServerClassRegistry::find(const QString &name) const
{
    const auto it = m_classes.constFind(name.toLower());
    return it == m_classes.constEnd() ? nullptr : it.value().get();
}

} // namespace remote
