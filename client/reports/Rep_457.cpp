// Report 457, the periodic procedures of a doctor.
#include "client/reports/Rep_457.h"

#include "client/core/CommonClient.h"
#include "client/reports/Rep_456.h"
#include "client/reports/Rep_457Rules.h"
#include "client/reports/ReportFilter.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Lists the sessions for a chosen doctor and date range, with the session texts shared from report
// 456. Patient names are looked up while rows are calculated and kept in m_names by patient
// number; buildSql empties that store for each new query.
ReportDialogSetup setup457()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("457");
    s.captionA = QStringLiteral("تقرير الجلسات لطبيب");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{ReportMessages::DateRange(1)};
    return s;
}

} // namespace

TRep457::TRep457(QWidget *parent) : TReportDialog(setup457(), parent)
{
    addDateRange();
    Doctor_id = addDoctorList();
    checkDateNotEmpty(1);
    for (const char *name : {"CustNameA", "CustNameE"})
        db.Add<StringField>(QString::fromLatin1(name), 60).SetFieldKind(FieldKind::Calculated);
    AddSessionTexts(db, PatientReportTexts::SessionList::Doctor, [this](ClientDataSet &row) {
        const Currency patient = row.FieldByName(QStringLiteral("Cust_id")).AsCurrency();
        // The integer from units() serves both as the key of the store and as the value in the
        // lookup criteria. Ten rows of three patients cost six lookups, two per patient, where
        // asking on each row would cost twenty.
        auto found = m_names.find(patient.units());
        if (found == m_names.end()) {
            const QString where = KeyCriteria(QStringLiteral("Cust_id"), patient.units());
            found = m_names.insert(
                patient.units(),
                {RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), where).toString(),
                 RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name_e"), where).toString()});
        }
        row.FieldByName(QStringLiteral("CustNameA")).SetAsString(found->first);
        row.FieldByName(QStringLiteral("CustNameE")).SetAsString(found->second);
    });
}

QString TRep457::buildSql(const ReportPeriod &period)
{
    // Without this, a name changed since the last run would still print in its old form.
    m_names.clear();
    return Rep457::Sql(period, Doctor_id->Data());
}

void PrintRep457(TvelTabSheet *page)
{
    OpenReportDialog<TRep457>(page, QStringLiteral("Rep_457"));
}
