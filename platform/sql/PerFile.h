// One shared object per database file, for every connection of the process
// to that file: the first caller makes it, later callers get the same one
// while any of them keeps it.
#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

namespace sql {

template <typename T>
class PerFile
{
public:
    std::shared_ptr<T> get(const QString &file)
    {
        const QString path = QFileInfo(file).absoluteFilePath();
        std::lock_guard lock(m_mutex);
        if (std::shared_ptr<T> live = m_items.value(path).lock())
            return live;
        auto item = std::make_shared<T>();
        m_items.insert(path, item);
        return item;
    }

    // The live object of `file`, nullptr when there is none.
    std::shared_ptr<T> find(const QString &file)
    {
        std::lock_guard lock(m_mutex);
        if (m_items.isEmpty())
            return nullptr;
        return m_items.value(QFileInfo(file).absoluteFilePath()).lock();
    }

private:
    std::mutex m_mutex;
    QHash<QString, std::weak_ptr<T>> m_items;
};

} // namespace sql
