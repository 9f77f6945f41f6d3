// The day journal's query, day steps and texts.
#include "client/finance/Daily_TransRules.h"

#include "common/ClientDates.h"
#include "domain/dates/DaySql.h"
#include "platform/dataset/NumberFormat.h"

#include <QDate>

// Turns plain dates, amounts and names into the day journal's SQL and texts, without opening a
// data set or touching a window. The journal query and the totals criteria both take their day
// condition from VouchersOfDay, so the list and its sums pick the same day and differ only over
// deleted vouchers. Day stepping works apart from the SQL, going from the integer date to a QDate
// and back, with a calendar swap at both ends for a Hijri date.
QString DailyTransSql(int date, int adjust)
{
    return QStringLiteral(
               "Select Vouchers.Trans_type, Vouchers.Trans_id, Vouchers.Trans_date, Vouchers.Trans_time, "
               "Vouchers.Bill_type, Vouchers.Bill_id, Vouchers.Cust_id, Vouchers.Debits, Vouchers.Credits, "
               "Vouchers.Deleted, Vouchers.Pay_method, VoucherTypes.Name_a AS TransTypeA, VoucherTypes.Name_e AS "
               "TransTypeE, Customers.Cust_name, Customers.File_type, Customers.File_id, FileTypes.Name_a AS "
               "FileTypeA, FileTypes.Name_e AS FileTypeE\r\nFrom Vouchers Left Join VoucherTypes On "
               "Vouchers.Trans_type = VoucherTypes.Item_id Left Join Customers On Vouchers.Cust_id = "
               "Customers.Cust_id Left Join FileTypes On Customers.File_type = FileTypes.Item_id\r\nWhere\r\n    ")
           + VouchersOfDay(QStringLiteral("Vouchers."), date, adjust)
           + QStringLiteral("\r\nOrder By Vouchers.Trans_Time DESC");
}

QString VouchersOfDay(const QString &prefix, int date, int adjust)
{
    return days::DateSql({prefix + QStringLiteral("Trans_date"), prefix + QStringLiteral("iAdjust")}, date, adjust);
}

namespace {

// Splits a yyyymmdd integer by division: 20240315 gives 2024, 3 and 15. Parts that form no day, as
// with 0 or a month 13, give an invalid QDate, which StepShownDay tests.
QDate gregorianOf(int date)
{
    const int year = date / 10000;
    return QDate(year, date / 100 % 100, date % 100);
}

int intDateOf(QDate day)
{
    return day.isValid() ? day.year() * 10000 + day.month() * 100 + day.day() : 0;
}

} // namespace

int StepShownDay(int date, int step)
{
    // Only the year decides the calendar: 14450901 has year 1445 and is swapped, 20240311 is used
    // as it is.
    const bool hijri = date / 10000 >= 1300 && date / 10000 < 1500;
    const int gregorian = hijri ? SwapIntDateCalendar(date) : date;
    const QDate day = gregorianOf(gregorian);
    if (!day.isValid())
        return 0;
    // addDays carries over month and year ends, so 20240301 with step -1 gives 20240229.
    const int stepped = intDateOf(day.addDays(step));
    return hijri ? SwapIntDateCalendar(stepped) : stepped;
}

QString DayTotalsCriteria(int date, int adjust)
{
    // The empty prefix leaves the column names bare, while the joined query needs them under
    // "Vouchers.".
    return VouchersOfDay({}, date, adjust) + QStringLiteral("and (Deleted = 0)");
}

QString DayAmountText(Currency amount)
{
    return NumberFormat::formatCurrency(NumberFormat::MoneyPicture(), amount);
}

QString RecordCountText(const QString &recordCount, int count)
{
    return QStringLiteral(" ") + recordCount + QStringLiteral(" ") + QString::number(count);
}

QString DeleteQuestionText(const QString &attempt, const QString &typeName, int transId)
{
    return attempt + QStringLiteral(" ") + typeName + QStringLiteral(" ") + QString::number(transId);
}
