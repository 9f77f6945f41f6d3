// Registering control properties with the data store.
#include "TqalDataStore.h"

#include "QalBoxes.h"
#include "platform/base/SilentAbort.h"

#include <QMetaProperty>
#include <stdexcept>

TqalDataStore::TqalDataStore(QObject *owner) : QObject(owner)
{
    m_section = owner ? owner->objectName() : QString();
}

void TqalDataStore::setSectionName(const QString &name)
{
    // A blank name without an owner is stored as given, and a name that is not blank keeps its
    // outer spaces.
    m_section = name.trimmed().isEmpty() && parent() ? parent()->objectName() : name;
}

bool TqalDataStore::AcceptedKind(const QMetaProperty &property)
{
    // An enumeration can have a type id of its own that is not in the list below, so it is tested
    // first.
    if (property.isEnumType())
        return true;
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return true;
    default:
        return false;
    }
}

// The control must not be null. Both checks come before the entry is stored, so a refused property
// leaves the store unchanged. Repeated calls are not merged: two properties of one control make
// two entries.
void TqalDataStore::AddControl(QObject *control, const QString &propertyName)
{
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0)
        throw std::invalid_argument("Property " + propertyName.toStdString() + " does not exist");
    const QMetaProperty property = meta->property(index);
    if (!AcceptedKind(property)) {
        QalErrorBox(objectName() + QStringLiteral(".AddControl ()\r\n") + control->objectName() + QLatin1Char('.')
                    + propertyName + QStringLiteral(": not of accepted data type."));
        throw SilentAbort();
    }
    // The name is copied now, and IndexOfControl compares with this copy, so a later change of
    // objectName is not seen.
    m_entries.push_back({control, control->objectName(), propertyName, property.metaType().id()});
    connect(control, &QObject::destroyed, this, [this](QObject *gone) { dropDestroyed(gone); });
}

// Removes one entry per call, the first one stored under the control's current name. Null or an
// unknown name does nothing.
void TqalDataStore::RemoveControl(QObject *control)
{
    const int index = control ? IndexOfControl(control->objectName()) : -1;
    if (index >= 0)
        m_entries.erase(m_entries.begin() + index);
}

int TqalDataStore::IndexOfControl(const QString &name) const
{
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Drops all entries of the control at once. Its QPointer may already read null when the destroyed
// signal arrives, so null entries go as well; the raw pointer is just compared, as the object is
// being torn down.
void TqalDataStore::dropDestroyed(QObject *control)
{
    std::erase_if(m_entries, [control](const Entry &e) { return e.control.isNull() || e.control == control; });
}
