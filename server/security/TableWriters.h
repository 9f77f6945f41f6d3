// Who may write each table of the database through the generic paths (a
// provider's save, Exec, DeleteRecord, DocDelete): the screen keys whose
// dataset or button saves the table, or one of three other answers. The
// rows themselves are in TableWriters.cpp, one per table of the schema, so
// that a newcomer finds in one place which right lets a client write what.
#pragma once

#include <QString>
#include <QStringList>

namespace TableWriters {

enum class Writer {
    Screens, // a user with the action's right on one of the keys
    ServerMethods, // only the server's own methods (money, claims, sessions, staging)
    NoScreen, // a fixed list no screen edits: no generic write
    SecurityRule, // the security tables' own rule (the right to edit users)
    EveryUser, // each user's own rows (grid layouts): any logged-in user, for his own rows (RowWriteGuard)
    SettingsMap, // each row by its setting: the settings map (SettingWriters, judged by RowWriteGuard)
};

struct Row
{
    QString table;
    Writer writer = Writer::NoScreen;
    QStringList keys; // Writer::Screens: the screen keys, in no order
};

// The row of a table, its name compared without regard to case; nullptr for
// a table the schema does not have.
const Row *Find(const QString &table);
// Every row, in the schema's order.
const QList<Row> &All();
// Whether an update of this column is a money column the money methods keep
// (Customers.Debits and Customers.Credits): refused on every generic path.
bool IsMoneyColumn(const QString &table, const QString &column);

// Whether rows of `table` are deleted only by a server method that first
// checks every record naming the row (a patient: DeletePatient; a doctor:
// TMasterData.DeleteDoctor; a service or a service group:
// TMasterData.DeleteService, DeleteServiceGroup and
// DeleteServiceGroupAndServices; a company or a contract:
// TContractData.DeleteCompanyCascade and DeleteContractCascade).
bool IsDeletedByServerOnly(const QString &table);
// Whether an update of this column renumbers a row that only a server method
// renumbers, after checking the records naming it (a doctor's number:
// TMasterData.SaveDoctor keeps a used doctor's number; a patient's number,
// which no screen changes, since his bills, vouchers and visits name it).
bool IsNumberKeptByServer(const QString &table, const QString &column);

} // namespace TableWriters
