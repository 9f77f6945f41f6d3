// The visit sheet of a patient.
#include "client/reports/Rep_418b.h"

#include "client/core/CommonClient.h"
#include "client/core/RightsChecks.h"
#include "client/reports/PatientReportTexts.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/Rep_418Rules.h"
#include "client/reports/ReportFilter.h"
#include "client/services/CustomerLookups.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

// Prints the visit sheet without a dialog. PrintRep418b checks the right and the patient, then a
// local print unit opens its dataset with this query, loads the template, sets the doctor's and
// clinic's names and shows the preview. A column changed in report 418's query changes here too,
// including those the calculated fields read.
QString Rep418b::Sql(Currency patient)
{
    // The visit card's row: report 418 prints from the same template.
    return Rep418::Sql(patient);
}

namespace {

class TRep418b : public TPrintUnit
{
public:
    TRep418b()
    {
        addCalcText(db, QStringLiteral("OnePhone"));
        addCalcText(db, QStringLiteral("AgeName"));
        db.OnCalcFields = [](ClientDataSet &ds) {
            const int birth = ds.FieldByName(QStringLiteral("Birth_date")).AsInteger();
            // A row without a birth date leaves here before either field is set, so its phone
            // stays empty as well as its age. Report 418 sets the phone in both cases.
            if (birth == 0)
                return;
            ds.FieldByName(QStringLiteral("OnePhone"))
                .SetAsString(PatientReportTexts::OnePhone(ds.FieldByName(QStringLiteral("Phone")).AsString()));
            ds.FieldByName(QStringLiteral("AgeName"))
                .SetAsString(PatientReportTexts::AgeName(birth, QDate::currentDate()));
        };
        bind(QStringLiteral("db"), db);
    }

    // Goes on step by step and stops at the first failure: the template is loaded only once the
    // dataset is open, and the preview is shown only if prepare succeeds.
    void run(int doctor, int clinic, Currency patient)
    {
        if (!open(db, QStringLiteral("Rep_418b"), Rep418b::Sql(patient)) || !load(QStringLiteral("418"), printerOf(3)))
            return;
        const QString name = arabic() ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
        m_report.setTextVariable(
            QStringLiteral("_DoctorName"),
            RemoteDLookup(QStringLiteral("Doctors"), name, KeyCriteria(QStringLiteral("Doctor_id"), doctor))
                .toString());
        m_report.setTextVariable(
            QStringLiteral("_ClinicName"),
            RemoteDLookup(QStringLiteral("LClinic"), name, KeyCriteria(QStringLiteral("Item_id"), clinic)).toString());
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep418b(int doctor, int clinic, Currency patient)
{
    // The right is checked first, before any patient data is read.
    CheckOpen(QStringLiteral("Rep_418b"));
    // The record's contents are not used; reading it only shows that the patient exists and can be
    // read.
    CustInfoRec info;
    if (!GetCustomerInfo(info, 0, patient))
        return;
    // The unit and its dataset live only until this function returns.
    TRep418b unit;
    unit.run(doctor, clinic, patient);
}
