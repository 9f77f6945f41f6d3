// The client's settings cache over the server: LoadSettings and SaveSettings
// fill and write the program's SetupData and CurrNames through the provider
// "Settingdb" ("Select * from Settings"), every key under its scope (shared,
// the user's, or user -1). The second argument, a department, is not used:
// every row has department 0.
#pragma once

#include "common/SetupData.h"

#include <memory>

class ClientDataSet;

// Table Settings through the client's remote provider. Each change is sent
// by itself, so one refused row keeps none of the others from being saved.
class RemoteSettingsStore : public WritableSettingsStore
{
public:
    RemoteSettingsStore();
    ~RemoteSettingsStore() override;

    // Opens the provider; a failure has shown "Error: " and its reason.
    bool ReadAll(QVector<SettingRow> *rows, QString *error) override;
    bool Insert(int id, int user, const QString &name, const QString &value, QString *error) override;
    bool Write(int id, int user, const QString &name, const QString &value, QString *error) override;

private:
    bool open(QString *error);

    std::unique_ptr<ClientDataSet> m_dataSet;
};

// The position of the workstation's default printer among its printers, -1
// when it has none.
int DefaultPrinterIndex();

// Fills SetupData and CurrNames for the user, and the firm data the reports
// print (CurrentReportEnvironment of ReportLoader). When the table cannot be read
// (the reason was shown) every field holds its default and false is answered.
bool LoadSettings(int userId, int deptId = 0);
// Writes every key from SetupData and CurrNames, the per-user keys under the
// user. False when a key could not be written (each such key is in the log).
bool SaveSettings(int userId, int deptId = 0);
