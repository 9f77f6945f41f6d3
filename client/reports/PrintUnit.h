// What every single-document print unit has: the report, its client
// datasets bound under their report names, the calculated fields it adds to
// them, and the steps of a print: open a dataset under the unit's provider,
// load the template, prepare, and send the pages to the preview, the printer
// or the designer. A unit is made for one print and freed after it.
//
// Where the pages go is CurrentPrintOutput(): the preview window, the
// report's printer and the template designer unless a test puts its own.
#pragma once

#include "client/reports/PrintRules.h"
#include "common/ClientDates.h"
#include "platform/report/ClientDataSetSource.h"
#include "platform/report/Report.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClientDataSet;
class Field;

struct PrintOutput
{
    std::function<void(Report &)> preview;
    // False when the printer refused the pages (the report's errorText says why).
    std::function<bool(Report &)> print;
    std::function<void(Report &)> design;

    static PrintOutput defaults();
};
PrintOutput &CurrentPrintOutput();

class TPrintUnit
{
public:
    TPrintUnit();
    virtual ~TPrintUnit();
    TPrintUnit(const TPrintUnit &) = delete;
    TPrintUnit &operator=(const TPrintUnit &) = delete;

    Report &report() { return m_report; }

protected:
    // Registers `sql` under `provider` and opens `dataSet` on it; false (the
    // reason was shown) when it did not open.
    static bool open(ClientDataSet &dataSet, const QString &provider, const QString &sql);
    // Binds the dataset to the report under `reportName`.
    void bind(const QString &reportName, ClientDataSet &dataSet);
    // The names of a code table read through `sql` (code, Arabic name,
    // English name in that order) under `provider`; empty when it fails.
    static PrintRules::NameTable loadNames(const QString &provider, const QString &sql);
    // Adds a calculated text or money field to a closed dataset.
    static Field &addCalcText(ClientDataSet &dataSet, const QString &name, int size = 100);
    static Field &addCalcMoney(ClientDataSet &dataSet, const QString &name);
    // Loads the template for the interface language and the printer of the
    // settings' index (Printer[n]); false when it did not load (shown).
    bool load(const QString &templateName, int printerIndex);
    // Prepares the pages; shows "Error: " and the reason when it fails.
    bool prepare();
    void preview();
    void design();
    // Prints at once; shows "Error: " and the reason when the printer refuses.
    void print();

    // An integer field's value, none when it is Null.
    static std::optional<int> intOrNull(const Field &field);
    // `TransTimeStr` of a voucher row: its Trans_time as the settings write times.
    static QString voucherTimeText(const ClientDataSet &dataSet);

    static bool arabic();
    static WorkingCalendar calendar();
    // The printer index of setting Printer[n].
    static int printerOf(int n);

    Report m_report;

private:
    std::vector<std::unique_ptr<ClientDataSetSource>> m_sources;
};
