// Who may write each row of table Settings through the generic paths (a
// provider's save, Exec, DeleteRecord): the settings map. The table map
// (TableWriters) sends every write of Settings here, and each row written is
// judged by its setting: the screen keys whose right writes it (nearly all
// are the general settings screen's, the administrator's: paths, backup,
// security and connection settings among them), or only the server's own
// methods. Besides, a user writes his own row of a per-user setting (its
// scope in SetupData: printers, date format, backgrounds ...) and no one
// else's (the row of user 0 follows the map), and anyone
// may store a missing shared row with the value every reader assumes for it
// (the settings loader stores the rows it misses with their defaults). The
// rows themselves are in SettingWriters.cpp, so that a newcomer finds in one
// place which right lets a client write which setting.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace SettingWriters {

enum class Writer {
    Screens, // a user with the action's right on one of the keys
    ServerMethods, // only the server's own methods
};

struct Row
{
    int first = 0, last = 0; // the settings first to last
    Writer writer = Writer::ServerMethods;
    QStringList keys; // Writer::Screens: the screen keys, in no order
    QString what; // what the settings hold
};

// The row of a setting; nullptr for an id no row lists (only the server's
// methods write it).
const Row *Find(int setting);
// Every row, in the order of the settings.
const QList<Row> &All();

// One row of Settings as a write leaves or finds it.
struct RowWrite
{
    QString action; // the right it takes: "Add", "Edit" or "Delete"
    int setting = 0; // Setting_id
    qint64 rowUser = 0; // User_ID
    QVariant value; // "Add": the value stored
    bool rowExists = true; // "Add": whether the row is there already (a replace, judged as an edit too)
};

// Whether the user holds `action` on a screen key.
using RightCheck = std::function<bool(const QString &key, const QString &action)>;

// "" when the user `user` may make the write; otherwise the refusal.
QString Refusal(const RowWrite &write, qint64 user, const RightCheck &allows);

} // namespace SettingWriters
