// The follow-ups list's query and its one update.
#include "client/billing/Followup_TodayRules.h"

#include "domain/dates/DaySql.h"

// Builds the query of the follow-up list: invoice lines joined to their invoice and service,
// limited to follow-ups that are due and not done, then optionally to one doctor, and sorted last.
QString FollowupTodaySql(int today, int adjust, std::optional<int> doctor)
{
    // Missing doctor, patient, file type or bill type records leave empty names but keep the line.
    // A line whose service is missing is dropped, because the Group_id test fails on null.
    QString sql =
        QStringLiteral(
            "SELECT a.Bill_type, a.Bill_id, b.Row_id AS row_id, a.Cust_id AS cust_id, a.Bill_date AS bill_date, "
            "c.Group_id, Doctors.Name_a AS DoctorA, Doctors.Name_e AS DoctorE, Customers.Cust_name AS cust_name, "
            "Customers.Cust_name_e AS cust_name_e, Customers.File_id, FileTypes.Name_a AS FileTypeA, "
            "FileTypes.Name_e AS FileTypeE, BillTypes.Name_a AS BillTypeNamea, BillTypes.Name_e AS BillTypeNamee\r\n"
            "FROM Bills_b b INNER JOIN Bills_a a ON (b.Bill_id = a.Bill_id) AND (b.Bill_type = a.Bill_type) "
            "LEFT JOIN Doctors ON a.Doctor_id = Doctors.Doctor_id "
            "LEFT JOIN Proc_b c ON b.Proc_id = c.Proc_id "
            "LEFT JOIN Customers ON a.Cust_id = Customers.Cust_id "
            "LEFT JOIN FileTypes ON Customers.File_type = FileTypes.Item_id "
            "LEFT JOIN BillTypes ON b.Bill_type = BillTypes.Item_id\r\n"
            "WHERE (b.Bill_type IN (1, 2)) AND ")
        + days::DatesSql({QStringLiteral("b.Followup_date"), QStringLiteral("a.iAdjust")}, today, 0, adjust)
        + QStringLiteral(" AND (b.Followup_done = 0) AND (c.Group_id = 1)");
    // Tests whether a doctor was given, not its value: 0 still adds the condition Doctor_ID=0, and
    // only nullopt lists the lines of all doctors.
    if (doctor)
        sql += QStringLiteral(" and (a.Doctor_ID=%1)").arg(*doctor);
    // Oldest consultation first by the real day each invoice names, so the
    // invoices written in either calendar keep their order across a switch.
    return sql + QStringLiteral("  ORDER BY     ")
           + days::RealDaySql({QStringLiteral("a.Bill_date"), QStringLiteral("a.iAdjust")})
           + QStringLiteral(", a.Bill_time, a.Bill_type, a.Bill_id ");
}
