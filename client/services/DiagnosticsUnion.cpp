// The diagnostics union, labels and openers.
#include "client/services/DiagnosticsUnion.h"

#include "client/core/CommandRegistry.h"
#include "common/CurrentAccount.h"
#include "domain/dates/DaySql.h"

#include <QStringList>

namespace {

// Builds one SQL text that reads the diagnostic records of several tables as rows of one shape,
// and maps a record's kind number to its label and to the command that opens its form. Each entry
// of `sources` describes one kind by its table and column names; selectOf turns an entry into a
// select, and DiagnosticsUnionSql joins the selects and orders the whole. The kind number selected
// as the first column is the one the label and open functions switch on, so the numbers in
// `sources` and in the switches must agree.
struct KindSource
{
    // Written into the select as a constant, so a row still tells its kind after the union.
    int tType;
    // Names put into the SQL as they stand; kindFilter is a whole condition, or null where the
    // table's rows are taken unfiltered.
    const char *table, *refDoctor, *doctor, *date, *time, *user, *kindFilter;
};

// Kinds 1 and 2 share Analysis_a and differ only in kindFilter; without it an analysis would be
// listed twice, once under each kind.
const KindSource sources[] = {
    {1, "Analysis_a", "Ref_Doctor_ID", "Pathologist_ID", "Analysis_Date", "Analysis_time", "User_Id",
     "(Analysis_a.AnalysisType = 0)"},
    {2, "Analysis_a", "Ref_Doctor_ID", "Pathologist_ID", "Analysis_Date", "Analysis_time", "User_Id",
     "(Analysis_a.AnalysisType = 1)"},
    {3, "XRays", "Ref_doctor_ID", "Rad_Doctor_Id", "Trans_date", "Trans_Time", "User_ID", nullptr},
    {4, "UltraSoundTrans", "Ref_Doctor_Id", "Rad_Doctor_Id", "Trans_date", "Trans_time", "User_ID", nullptr},
};

// A record's date and the adjustment it is read with.
days::DateColumn dateOf(const KindSource &s)
{
    const QString t = QString::fromLatin1(s.table);
    return {t + u'.' + QLatin1String(s.date), t + QStringLiteral(".iAdjust")};
}

// The columns must keep the same number and order for every kind: a union matches them by
// position, and the final ordering names columns 1, 2 and 7 by number.
QString selectOf(const KindSource &s, std::optional<int> day, int adjust, std::optional<qint64> patient, bool forPrint)
{
    const QString t = QString::fromLatin1(s.table);
    // Joined by "and" at the end; kind 1 with patient 57 and no day gives
    // "(Analysis_a.AnalysisType = 0) and (Customers.Cust_ID= 57)". When the list stays empty no
    // Where is written.
    QStringList conditions;
    if (s.kindFilter)
        conditions << QString::fromLatin1(s.kindFilter);
    if (day)
        conditions << days::DateSql(dateOf(s), *day, adjust);
    // The test is on the joined Customers row, so with a patient given a record without a customer
    // row drops out, though the left join alone would keep it.
    if (patient)
        conditions << QStringLiteral("(Customers.Cust_ID= %1)").arg(*patient);
    // The first arg call uses up %1, so the six texts of the second fill %2 to %7; for kind 3
    // "%2.%5" becomes "XRays.Trans_date".
    return QStringLiteral("Select %1 AS T_type, %2.Trans_ID, %2.Cust_ID, %2.%3 AS Ref_Doctor_ID, %2.%4 AS pathRadDoct, "
                          "%2.%5 AS T_Date, %2.%6 AS T_Time, %2.%7 AS User_Id, %2.Deleted, "
                          "Doctors.Name_a AS RefDoctorNameA, Doctors.Name_e AS RefDoctorNameE, Customers.Cust_name, ")
               .arg(s.tType)
               .arg(t, QLatin1String(s.refDoctor), QLatin1String(s.doctor), QLatin1String(s.date),
                    QLatin1String(s.time), QLatin1String(s.user))
           + (forPrint ? QString() : QStringLiteral("Customers.Cust_name_e, "))
           + QStringLiteral("Customers.File_id, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, ")
           + days::RealDaySql(dateOf(s))
           + QStringLiteral(" AS T_Day\r\n"
                            "From %1 Left Join Doctors On %1.%2 = Doctors.Doctor_id "
                            "Left Join Customers On %1.Cust_ID = Customers.Cust_id "
                            "Left Join FileTypes On Customers.File_type = FileTypes.Item_id")
                 .arg(t, QLatin1String(s.refDoctor))
           + (conditions.isEmpty() ? QString()
                                   : QStringLiteral("\r\nWhere ") + conditions.join(QStringLiteral(" and ")));
}

} // namespace

// The ordering is added once, after the last select, because it applies to the whole union. Its
// numbers are column positions: 1 is the kind, 2 Trans_ID and 7 T_Time, so a column inserted
// before them in selectOf would change the order of the lists.
QString DiagnosticsUnionSql(std::optional<int> day, int adjust, std::optional<qint64> patient, DiagnosticsOrder order,
                            bool forPrint)
{
    QString sql;
    for (const KindSource &s : sources) {
        // The joining word goes before each select but the first. "Union ALL" keeps equal rows,
        // while the print's plain union drops rows that are equal in all columns.
        if (!sql.isEmpty())
            sql += forPrint ? QStringLiteral("\r\nunion\r\n") : QStringLiteral("\r\nUnion  ALL\r\n");
        sql += selectOf(s, day, adjust, patient, forPrint);
    }
    // Newest by the real day each record names (T_Day), then its time.
    return sql
           + (order == DiagnosticsOrder::ByKind ? QStringLiteral("\r\nOrder By 1 DESC, T_Day DESC, 7 DESC, 2 DESC")
                                                : QStringLiteral("\r\nOrder By T_Day DESC, 7 DESC, 1 DESC, 2 DESC"));
}

QString DiagnosticsKindLabel(int tType, bool arabic, bool forPrint)
{
    switch (tType) {
    case 1:
        return arabic ? QStringLiteral("تحليل") : QStringLiteral("Analysis");
    case 2:
        // The print label differs from the screen's in both languages, in Arabic only by the space
        // after the hyphen.
        if (forPrint)
            return arabic ? QStringLiteral("تحليل-حساسية") : QStringLiteral("Analysis-Senstivity");
        return arabic ? QStringLiteral("تحليل- حساسية") : QStringLiteral("Senstivity");
    case 3:
        return arabic ? QStringLiteral("أشعة") : QStringLiteral("X-Ray");
    case 4:
        return arabic ? QStringLiteral("رنين مغناطيسى") : QStringLiteral("Ultrasound");
    default:
        return QString();
    }
}

DiagnosticsOpen DiagnosticsOpenOf(int tType)
{
    switch (tType) {
    case 1:
        return {QStringLiteral("Lab_Analysis"), QStringLiteral("ShowLabAnalysis")};
    case 2:
        return {QStringLiteral("Lab_Analysis_Sen"), QStringLiteral("ShowLabAnalysisSen")};
    case 3:
        return {QStringLiteral("X_Rays"), QStringLiteral("ShowXRays")};
    case 4:
        return {QStringLiteral("UltraSound"), QStringLiteral("ShowUltraSound")};
    // Both texts stay empty, which OpenDiagnosticsRecordOf takes as nothing to open.
    default:
        return {};
    }
}

QString DiagnosticsOpenArgument(int record, qint64 patient)
{
    // Record 15 of patient 203 gives "15|203", a new record for him "0|203".
    return QStringLiteral("%1|%2").arg(record).arg(patient);
}

void OpenDiagnosticsRecordOf(int tType, int transId, qint64 patient)
{
    const DiagnosticsOpen open = DiagnosticsOpenOf(tType);
    // An unknown kind stops at the first test, before its empty command is looked up, and the
    // right is asked for only when the command is registered.
    if (open.command.isEmpty() || !CommandRegistered(open.command) || !HasPermission(open.screenKey, u"Edit"))
        return;
    RunCommand(open.command, DiagnosticsOpenArgument(transId, patient));
}
