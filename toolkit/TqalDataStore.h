// A registry of control properties under a section name: each entry is a
// control, a property name and the property's kind. Only plain value kinds
// are accepted (integers, characters, enumerations and Booleans, floats, byte
// strings); any other kind is refused with a Qal error box and a silent abort.
// A control that is destroyed leaves the store.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class TqalDataStore : public QObject
{
    Q_OBJECT
public:
    explicit TqalDataStore(QObject *owner = nullptr);

    QString SectionName() const { return m_section; }
    // A blank name takes the owner's name instead.
    void setSectionName(const QString &name);

    // Raises std::invalid_argument for a property the control does not have.
    void AddControl(QObject *control, const QString &propertyName);
    void RemoveControl(QObject *control);
    // The first entry whose control has this name (any case); -1 when none.
    int IndexOfControl(const QString &name) const;
    int Count() const { return int(m_entries.size()); }

    static bool AcceptedKind(const QMetaProperty &property);

private:
    struct Entry
    {
        QPointer<QObject> control;
        QString name;
        QString propertyName;
        int typeId = 0;
    };
    void dropDestroyed(QObject *control);

    QString m_section;
    std::vector<Entry> m_entries;
};
