// Report 426, the doctors-clinics income table.
#include "client/reports/Rep_426.h"

#include "client/core/QuietDataSetOpen.h"
#include "common/ClientDates.h"
#include "platform/dataset/Field.h"
#include "toolkit/VelDialogs.h"

namespace {

// Fills a table of doctors against clinics from three queries. setVariables first reads the
// clinics and turns them into column variables, then reads the income sums into m_cells, keyed by
// doctor and clinic. The main query supplies the doctor rows; on each of them the row callback has
// dbAfterScroll move that doctor's sums from m_cells into m_columns, where RepGetValue finds them.
// The variables must therefore be set before the rows are walked.
ReportDialogSetup setup426()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("426");
    s.captionA = QStringLiteral("جدول إيرادات الأطباء والعيادات");
    s.size = QSize(440, 220);
    s.messages = TxBiStrings{ReportMessages::DateRange(1), {3, QStringLiteral("Name_a"), QStringLiteral("Name_e")}};
    s.sqlTexts = {{1, Rep426::DoctorsSql()}, {2, Rep426::CellsSqlText()}};
    return s;
}

// A date of the pair as the report shows it; empty for none.
QString slashDate(int date)
{
    return date > 0 ? IntDateToSlashText(date) : QString();
}

// Callers go straight on to read the data set after this call, so it must not return; the
// attribute records that.
[[noreturn]] void getDataFailed(const QString &reason)
{
    ShowErrorAbort(QStringLiteral("[GetData]: ") + reason);
}

} // namespace

TRep426::TRep426(QWidget *parent) : TReportDialog(setup426(), parent)
{
    cellsSqlText = sqlText(2);
    addDatePair(1, true);
    report.context().getValue = [this](const QString &name, bool finalPass) { return RepGetValue(name, finalPass); };
    // Rows of other data sets are passed over, as only a move of the main one changes the doctor
    // whose sums are shown.
    report.context().onRow = [this](const QString &dataset, int row, bool finalPass) {
        if (dataset.compare(setup().reportDataset, Qt::CaseInsensitive) == 0)
            dbAfterScroll(row, finalPass);
    };
}

QString TRep426::buildSql(const ReportPeriod &)
{
    // The period is not applied to the doctor rows; it limits only the sums, in readCells.
    return sqlText(1);
}

void TRep426::setVariables(Report &r, const ReportPeriod &period)
{
    r.setTextVariable(QStringLiteral("DateFrom"), slashDate(period.first));
    r.setTextVariable(QStringLiteral("DateTo"), slashDate(period.last));
    BuildClinicColumns(r);
    readCells(period);
}

void TRep426::BuildClinicColumns(Report &r)
{
    ClientDataSet heads;
    QString error;
    if (!OpenRemoteDataSetQuietly(heads, QStringLiteral("Rep_426HeadA"), Rep426::HeadsSql(message(3)), error))
        getDataFailed(error);
    std::vector<Rep426::ClinicColumns::Clinic> clinics;
    // Clinics past ColumnCount get no column. The fields are read by position, so the heads query
    // has to select the clinic's code first and its name second.
    for (heads.First(); !heads.Eof() && int(clinics.size()) < Rep426::ColumnCount; heads.Next())
        clinics.push_back({heads.Fields(0)->AsInteger(), heads.Fields(1)->AsString()});
    for (const auto &[name, expression] : m_columns.build(clinics))
        r.setVariable(name, expression);
}

void TRep426::readCells(const ReportPeriod &period)
{
    // The sums below are added up with +=, so without this clearing a second preview would add its
    // income to that of the first.
    m_cells.clear();
    // A copy is filled in, so that cellsSqlText keeps its "@1" for the next period.
    QString sql = cellsSqlText;
    sql.replace(QStringLiteral("@1"), Rep426::CellsFilter(period));
    ClientDataSet cells;
    QString error;
    if (!OpenRemoteDataSetQuietly(cells, QStringLiteral("Rep_426Q"), sql, error))
        getDataFailed(error);
    for (cells.First(); !cells.Eof(); cells.Next()) {
        const int doctor = cells.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
        const int clinic = cells.FieldByName(QStringLiteral("Clinic_id")).AsInteger();
        // Rows with the same doctor and clinic are added together: 100 and 50 for one pair make
        // 150.
        m_cells[{doctor, clinic}] += cells.FieldByName(QStringLiteral("Income")).AsCurrency();
    }
}

void TRep426::dbAfterScroll(int, bool finalPass)
{
    // Without a current doctor record there is no code to look up, so the columns are left as they
    // were.
    if (!finalPass || !db.Active() || db.Eof())
        return;
    m_columns.fillDoctor(db.FieldByName(QStringLiteral("Doctor_id")).AsInteger(), m_cells);
}

std::optional<ReportValue> TRep426::RepGetValue(const QString &name, bool finalPass) const
{
    return m_columns.value(name, finalPass);
}

void PrintRep426(TvelTabSheet *page)
{
    OpenReportDialog<TRep426>(page, QStringLiteral("Rep_426"));
}
