// The medical history record's print.
#include "client/reports/Rep_507.h"

#include "client/core/CommonClient.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/ReportFilter.h"
#include "domain/patients/MedHistory.h"
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

#include <vector>

namespace {

// Prints one medical history record, turning its check texts and dates into calculated fields a
// template can show. `tickColumns` gives the check columns and their lengths both when the fields
// are created and when they are filled, so the two loops agree. `run` fetches the patient's names,
// opens the record, loads and prepares the template, then previews or designs it.
std::vector<std::pair<QString, int>> tickColumns()
{
    std::vector<std::pair<QString, int>> columns;
    for (int l = 0; l < 4; ++l)
        columns.emplace_back(patients::MedHistoryListColumn(l), patients::MedHistoryListSizes[l]);
    columns.emplace_back(QStringLiteral("Mental_state"), patients::MentalStateBoxes);
    return columns;
}

// Box numbers start at 1: column "Arthritis" and box 1 give "Arthritis_1".
QString tickName(const QString &column, int n)
{
    return column + u'_' + QString::number(n);
}

class TRep507 : public TPrintUnit
{
public:
    TRep507()
    {
        // Constant fields, filled with true and false for each row. They must be added before the
        // dataset opens, as must the other calculated fields below.
        for (const char *name : {"Btrue", "BFalse"})
            db.Add<BooleanField>(QString::fromLatin1(name)).SetFieldKind(FieldKind::Calculated);
        // One tick per character of the check texts ("Arthritis_1" ...
        // "Mental_state_47"), for the template's check boxes.
        for (const auto &[column, count] : tickColumns())
            for (int i = 1; i <= count; ++i)
                db.Add<BooleanField>(tickName(column, i)).SetFieldKind(FieldKind::Calculated);
        for (const char *name : {"CustNameA", "CustNameE", "StrTheDate", "StrLastEyeExamDate", "StrLasTxRayDate",
                                 "StrLastDenistyTestDate"})
            addCalcText(db, QString::fromLatin1(name));
        // Runs for each row and reads the names from this object when called, not when the handler
        // is set. It captures `this`, so the object must stay where it is while `db` is in use.
        db.OnCalcFields = [this](ClientDataSet &ds) {
            ds.FieldByName(QStringLiteral("Btrue")).SetAsBoolean(true);
            ds.FieldByName(QStringLiteral("BFalse")).SetAsBoolean(false);
            ds.FieldByName(QStringLiteral("CustNameA")).SetAsString(m_nameA);
            ds.FieldByName(QStringLiteral("CustNameE")).SetAsString(m_nameE);
            for (const auto &[column, count] : tickColumns()) {
                const QString ticks = ds.FieldByName(column).AsString();
                // Box i reads character i - 1, and the size is tested first so a short or empty
                // text is not read past its end. "101" ticks boxes 1 and 3, and box 4 onwards
                // stays off.
                for (int i = 1; i <= count; ++i)
                    ds.FieldByName(tickName(column, i)).SetAsBoolean(i <= ticks.size() && ticks.at(i - 1) == u'1');
            }
            const std::pair<const char *, const char *> dates[] = {
                {"StrTheDate", "TheDate"},
                {"StrLastEyeExamDate", "LasteyeExam_date"},
                {"StrLasTxRayDate", "LastXray_date"},
                {"StrLastDenistyTestDate", "LastBoneDensityTest_date"},
            };
            for (const auto &[text, column] : dates) {
                // A date of 0 or below counts as none and gives an empty text instead of a
                // formatted zero.
                const int date = ds.FieldByName(QString::fromLatin1(column)).AsInteger();
                ds.FieldByName(QString::fromLatin1(text)).SetAsString(date > 0 ? IntDateToSlashText(date) : QString());
            }
        };
        bind(QStringLiteral("db"), db);
    }

    void run(qint64 custId, int rowId, bool designIt)
    {
        const QString criteria = KeyCriteria(QStringLiteral("Cust_id"), custId);
        // The names are set before `open`, because the calculated fields copy them while rows are
        // read.
        m_nameA = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), criteria).toString();
        m_nameE = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name_e"), criteria).toString();
        // The chain stops at the first step that returns false, so neither the preview nor the
        // designer opens without a prepared report.
        if (!open(db, QStringLiteral("Pat_Historydb"), Rep507::Sql(custId, rowId))
            || !load(QStringLiteral("507"), printerOf(3)) || !prepare())
            return;
        if (designIt)
            design();
        else
            preview();
    }

    ClientDataSet db;

private:
    QString m_nameA, m_nameE;
};

} // namespace

void PrintRep507(qint64 custId, int rowId, bool design)
{
    TRep507 unit;
    unit.run(custId, rowId, design);
}
