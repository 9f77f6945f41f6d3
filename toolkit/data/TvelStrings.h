// A component that only holds a list of text lines filled at design time
// (the server's database creation form keeps its table script and its
// stored-routine script in two of them). Setting the list copies the lines.
#pragma once

#include <QObject>
#include <QStringList>

class TvelStrings : public QObject
{
    Q_OBJECT

public:
    explicit TvelStrings(QObject *owner = nullptr) : QObject(owner) {}

    const QStringList &Strings() const { return m_strings; }
    void SetStrings(const QStringList &lines) { m_strings = lines; }

private:
    QStringList m_strings;
};
