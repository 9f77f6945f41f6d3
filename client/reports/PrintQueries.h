// The SQL texts of the single-document prints and of the numbered reports
// printed at once, without a window: each print unit opens its dataset on
// the text its function here returns. Numbers are written as numbers; the
// dues list's order is the caller's list of column names.
#pragma once

#include <QString>

namespace Rep400 {
// Every service with its group's names, by group and service.
QString Sql();
} // namespace Rep400

namespace Rep401 {
// The patients whose debits exceed their credits, ordered by `order`.
QString Sql(const QString &order);
} // namespace Rep401

namespace Rep404 {
// The vouchers dated on the real day `date` names (read with `adjust`), in
// either calendar, each read with its own iAdjust.
QString Sql(int date, int adjust);
} // namespace Rep404

namespace Rep419 {
// The condition both reports 419 and 420 select their bills by.
QString DueBillsWhere();
QString Sql();
} // namespace Rep419

namespace Rep420 {
QString Sql();
} // namespace Rep420

namespace Rep432 {
QString Sql();
} // namespace Rep432

namespace Rep504 {
// The contracts' SQL text for today (a real day, domain/dates/RealDays.h),
// each contract's end read as the day it names in either calendar.
QString Sql(long long today, int warnDays);
// Every company, for the contracts' company names.
QString CompaniesSql();
} // namespace Rep504

namespace Rep507 {
// The medical history record `rowId` of patient `custId`.
QString Sql(qint64 custId, int rowId);
} // namespace Rep507

namespace Rep508 {
QString Sql();
} // namespace Rep508

namespace VoucherPrintQueries {
// Voucher columns with the patient's name, file type and number, the
// user's name and the bill type's names, for voucher `type` number `id`.
QString WithPatientSql(int type, int id);
// Voucher columns with the user's name only.
QString WithUserSql(int type, int id);
// The outlay voucher `id`, for its pay method.
QString OutlayCriteria(int id);

} // namespace VoucherPrintQueries
