// The names of the Integer date and time columns of the schema.
#include "common/StoredColumns.h"

#include <QSet>

namespace {

// The one normal form for both the listed names and the name asked about, so " BILL_DATE " finds
// Bill_date. The two sides must go through this same function, or a listed name in mixed case
// would no longer match.
QString key(const QString &column)
{
    return column.trimmed().toLower();
}

// Builds a lookup set from a literal list. The list's spelling is free because each name is
// normalised on the way in, and a name listed twice is kept once.
QSet<QString> keys(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(key(QString::fromLatin1(name)));
    return set;
}

} // namespace

bool IsIntDateColumn(const QString &column)
{
    // The set is built on the first call and reused afterwards; C++ makes that first construction
    // thread-safe. Matching is on the whole name, not on an ending: a column called Other_date, or
    // one with a table prefix such as t.Bill_date, gives false until it is listed.
    static const QSet<QString> names = keys({"Trans_date",
                                             "Bill_date",
                                             "Check_date",
                                             "Followup_date",
                                             "Followup_Actual_date",
                                             "Date_Contract",
                                             "Date_Start",
                                             "Date_End",
                                             "Date_Stop",
                                             "Date_From",
                                             "Date_To",
                                             "Claim_Date",
                                             "Date_Act",
                                             "Reg_date",
                                             "Birth_date",
                                             "Expire_date",
                                             "Analysis_Date",
                                             "File_date",
                                             "Start_date",
                                             "End_date",
                                             "Visit_Date",
                                             "LMPDate",
                                             "Log_date",
                                             "TStartDate",
                                             "TEndDate",
                                             "OriginalClaimDate",
                                             "LasteyeExam_date",
                                             "LastXray_date",
                                             "LastBoneDensityTest_date"});
    return names.contains(key(column));
}

bool IsIntTimeColumn(const QString &column)
{
    // No name here is also in the date list, so a column is never reported as both a date and a
    // time.
    static const QSet<QString> names = keys({"Trans_time", "Bill_time", "Analysis_time", "Time_Act"});
    return names.contains(key(column));
}

bool IsWholeMoneyColumn(const QString &column)
{
    // A false answer says only that the name is not listed, not that the column holds money with
    // decimals.
    static const QSet<QString> names = keys({"Cust_id", "Booking_Id", "WaitingId", "Parent_id"});
    return names.contains(key(column));
}
