// The settings rows on the server, read and written through a client dataset.
#include "ClientSettings.h"

#include "ReportLoader.h"

#include "CommonClient.h"
#include "platform/base/MoneyDisplay.h"
#include "platform/base/ProgramHome.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/Field.h"
#include "platform/report/PrinterList.h"

#include <QDir>
#include <QPrinterInfo>

namespace {

const QString providerName = QStringLiteral("Settingdb");
const QString keyFields = QStringLiteral("Setting_id;User_ID;Dept_ID");

// A DatabaseError carries its reason as a QString, which is taken as it is; other exceptions have
// just the bytes of what(), read as UTF-8.
QString reasonOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DatabaseError *>(&e))
        return db->message();
    return QString::fromStdString(e.what());
}

} // namespace

RemoteSettingsStore::RemoteSettingsStore() : m_dataSet(std::make_unique<ClientDataSet>()) {}

// Defaulted here and not in the header, because the unique_ptr needs the complete ClientDataSet
// type to delete it, and the header only declares its name.
RemoteSettingsStore::~RemoteSettingsStore() = default;

bool RemoteSettingsStore::open(QString *error)
{
    ClientDataSet *dataSet = m_dataSet.get();
    OpenRemoteDataSet(dataSet, providerName, QStringLiteral("Select * from Settings"));
    // An inactive dataset after the call is the sign of failure. The error pointer is written
    // without a null test, so callers must pass one.
    if (dataSet->Active())
        return true;
    *error = QStringLiteral("The settings could not be read from the server");
    return false;
}

bool RemoteSettingsStore::ReadAll(QVector<SettingRow> *rows, QString *error)
{
    if (!open(error))
        return false;
    ClientDataSet &ds = *m_dataSet;
    // The four field references are taken once. They belong to the dataset, not to a row, so in
    // the loop they read whichever row Next has reached.
    const Field &id = ds.FieldByName(QStringLiteral("Setting_id"));
    const Field &user = ds.FieldByName(QStringLiteral("User_ID"));
    const Field &dept = ds.FieldByName(QStringLiteral("Dept_ID"));
    const Field &value = ds.FieldByName(QStringLiteral("Setting_value"));
    rows->clear();
    rows->reserve(ds.RecordCount());
    // A null in the table becomes an invalid QVariant, which keeps it distinct from a stored empty
    // text.
    for (ds.First(); !ds.Eof(); ds.Next())
        rows->push_back({id.AsVariant().toInt(), user.AsVariant().toInt(), dept.AsVariant().toInt(),
                         value.IsNull() ? QVariant() : value.AsVariant()});
    return true;
}

bool RemoteSettingsStore::Insert(int id, int user, const QString &name, const QString &value, QString *error)
{
    // Write looks the key up first and adds a row when there is none, so it covers inserting, and
    // a key that already exists is updated instead of doubled.
    return Write(id, user, name, value, error);
}

// Finds the row by id, user and department 0, or adds it, then posts it and sends it at once.
// Failure is answered with false and a reason, and leaves no half-made change in the dataset for
// the next call.
bool RemoteSettingsStore::Write(int id, int user, const QString &name, const QString &value, QString *error)
{
    ClientDataSet &ds = *m_dataSet;
    try {
        // The dataset stays open between calls, so a run of writes reads the table once and Locate
        // searches the rows already held.
        if (!ds.Active() && !open(error))
            return false;
        // The dataset would cut a longer text to the column's size without a word.
        const int size = ds.FieldByName(QStringLiteral("Setting_value")).Size();
        // A field size of 0 is taken as no limit. With size 50, a text of 50 characters passes and
        // one of 51 is refused.
        if (size > 0 && value.size() > size) {
            *error = QStringLiteral("%1 is longer than the %2 characters a setting holds").arg(name).arg(size);
            return false;
        }
        // The values must stand in the order of keyFields: setting 12 of user 3 is looked up as
        // 12, 3, 0.
        if (ds.Locate(keyFields, QVariantList{id, user, 0})) {
            ds.Edit();
        } else {
            ds.Append();
            ds.FieldByName(QStringLiteral("Setting_id")).SetAsVariant(id);
            ds.FieldByName(QStringLiteral("User_ID")).SetAsVariant(user);
            ds.FieldByName(QStringLiteral("Dept_ID")).SetAsVariant(0);
        }
        Field &nameField = ds.FieldByName(QStringLiteral("Setting_name"));
        // A name already in the row is kept; the caller's name fills just a missing or empty one.
        if (nameField.IsNull() || nameField.AsVariant().toString().isEmpty())
            nameField.SetAsVariant(name);
        ds.FieldByName(QStringLiteral("Setting_value")).SetAsVariant(value);
        ds.Post();
        ds.ApplyUpdates(0);
        return true;
    } catch (const std::exception &e) {
        *error = reasonOf(e);
        // Cancel drops the row still being edited and CancelUpdates the posted change that was not
        // accepted. Left in place, that change would go out again with the next write. The inner
        // try keeps a failure here from replacing the first reason or escaping the method.
        try {
            if (ds.Active()) {
                ds.Cancel();
                ds.CancelUpdates();
            }
        } catch (const std::exception &) {
        }
        return false;
    }
}

int DefaultPrinterIndex()
{
    return int(PrinterList::systemPrinters().indexOf(QPrinterInfo::defaultPrinterName()));
}

// The order matters: the load fills SetupData, and the report firm data and the money rounding are
// then taken from it. Both are set after a failed load too, so reports and screens agree with the
// values SetupData holds at that point.
bool LoadSettings(int userId, int)
{
    RemoteSettingsStore store;
    LoadSettingsOptions options;
    options.appPath = QDir(ProgramHome::path()).absolutePath() + QLatin1Char('/');
    options.defaultPrinter = DefaultPrinterIndex();
    options.allKeys = true;
    const bool loaded = LoadSettings(store, userId, SetupData, CurrNames, options);
    // The reports print the firm data of the settings now in force.
    CurrentReportEnvironment().firm = ReportFirmDataOf(SetupData);
    // Money shows the places the settings give, on screens and in exports.
    MoneyDisplay::setRoundedToTwo(SetupData.RoundToNearestTwoDecimalPoint);
    return loaded;
}

bool SaveSettings(int userId, int)
{
    RemoteSettingsStore store;
    QString error;
    QVector<SettingRow> rows;
    // The read comes first so that an unreadable table stops the save before anything is written.
    // It also leaves the store's dataset open, which Write then reuses.
    if (!store.ReadAll(&rows, &error))
        return false;
    return SaveSettings(store, userId, SetupData, CurrNames);
}
