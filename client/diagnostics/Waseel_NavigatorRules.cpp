// The e-claims navigator's rules.
#include "client/diagnostics/Waseel_NavigatorRules.h"

#include "client/core/CommonClient.h"
#include "common/SqlText.h"
#include "domain/dates/DaySql.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

using namespace billing;

namespace WaseelNavigatorRules {

namespace {

// A typed date: 0 for an empty box, -1 for one that holds no day.
int typedDate(const QString &text)
{
    // Blanks alone count as an empty box, which leaves that side of the period open and is no bad
    // date.
    if (text.trimmed().isEmpty())
        return 0;
    const int date = ParseIntDate(text);
    return AnyIntDateToDate(date) > 0 ? date : -1;
}

} // namespace

// The checks run in the order company, file number, dates, and the first one that fails ends the
// work with its fault alone. The text grows in a local string and reaches out.where only at the
// end, so a fault leaves out.where empty. Callers must look at the fault before they use the
// conditions.
SearchConditions SearchWhere(const Search &search, bool rightToLeft)
{
    SearchConditions out;
    if (search.insuranceCompany <= 0) {
        out.fault = SearchFault::NoInsuranceCompany;
        return out;
    }
    QString where;
    AppendCondition(QStringLiteral("Bills_a.Bill_type = 2 And Bills_a.Deleted = 0 And Bills_a.Co_disc > 0"), where,
                    true);
    AppendCondition(QStringLiteral("company_Contracts.IC_id = %1").arg(search.insuranceCompany), where, true);
    if (!search.fileNumber.trimmed().isEmpty()) {
        // The condition is written from the parsed number, not from the typed text. The test asks
        // whether a number was read, so a typed 0 still searches for File_id = 0.
        const std::optional<int32_t> file = SqlText::parseInt32(search.fileNumber);
        if (!file) {
            out.fault = SearchFault::BadFileNumber;
            return out;
        }
        AppendCondition(QStringLiteral("Customers.File_id = %1").arg(*file), where, true);
    }
    if (!search.name.trimmed().isEmpty()) {
        const QString column =
            rightToLeft ? QStringLiteral("Customers.Cust_name") : QStringLiteral("Customers.Cust_name_e");
        // The name is free text, so it goes through likeLiteral: a quote typed in it would
        // otherwise end the SQL literal.
        AppendCondition(column + QStringLiteral(" Like ")
                            + SqlText::likeLiteral(search.name.trimmed(), u"", u"%", SqlText::Star::AnyText),
                        where, true);
    }
    // Both boxes are read before either is judged; one bad date refuses the search even when the
    // other is good or empty.
    const int from = typedDate(search.dateFrom), to = typedDate(search.dateTo);
    if (from < 0 || to < 0) {
        out.fault = SearchFault::BadDate;
        return out;
    }
    // With both boxes empty no date condition is added and invoices of every day match. With one
    // filled, the other goes in as 0.
    if (from > 0 || to > 0)
        AppendCondition(days::DatesSql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")}, from,
                                       to, search.adjust),
                        where, true);
    out.where = where;
    return out;
}

QString SearchSql(const QString &where)
{
    return EClaimLinesSql(where, EClaimLinesOrder());
}

QString SearchFaultText(SearchFault fault, bool arabic)
{
    switch (fault) {
    case SearchFault::None:
        return QString();
    case SearchFault::NoInsuranceCompany:
        return arabic ? QStringLiteral("يجب اختيار شركة التأمين.")
                      : QStringLiteral("You must select Insurance Company.");
    case SearchFault::BadFileNumber:
        return arabic ? QStringLiteral("رقم الملف يجب أن يكون رقماً صحيحاً.")
                      : QStringLiteral("The file number must be a whole number.");
    case SearchFault::BadDate:
        return arabic ? QStringLiteral("التاريخ غير صحيح.") : QStringLiteral("Incorrect date.");
    }
    return QString();
}

QString CountText(int rows)
{
    return QStringLiteral("(%1)").arg(rows);
}

QString ReportTitle(int dateFrom, int dateTo, const WorkingCalendar &calendar, bool arabic)
{
    const auto longText = [&](int d) { return LongDateText(d, calendar.iHijriAdjust, false, calendar, arabic); };
    // Two different days give the bracketed pair. A single day comes from either box: from alone,
    // or from equal to to, takes the second test, and to alone falls through to the third.
    if (dateFrom != dateTo && dateFrom > 0 && dateTo > 0)
        return u'(' + longText(dateFrom) + QStringLiteral("  --  ") + longText(dateTo) + u')';
    if (dateFrom > 0 && (dateTo == dateFrom || dateTo == 0))
        return u' ' + longText(dateFrom);
    if (dateTo > 0)
        return u' ' + longText(dateTo);
    return QString();
}

QString RunText(const RunSummary &run, bool arabic)
{
    // A fault decides the text even when earlier claims were staged. One fault "1201: reason" with
    // notSent 3 gives three lines: the failure, "1201: reason" and "3 claim(s) after it not sent."
    if (!run.faults.isEmpty()) {
        QString out = arabic ? QStringLiteral("فشل إرسال السجلات.") : QStringLiteral("Record sent failed.");
        for (const QString &f : run.faults)
            out += u'\n' + f;
        if (run.notSent > 0)
            out += u'\n'
                   + (arabic ? QStringLiteral("لم ترسل %1 مطالبة بعدها.")
                             : QStringLiteral("%1 claim(s) after it not sent."))
                         .arg(run.notSent);
        return out;
    }
    // Completed invoices count as sent: staged 0 with completed 2 reads as success, while staged
    // 0, completed 0 and unchanged 4 reads as nothing new.
    if (run.staged + run.completed == 0)
        return arabic ? QStringLiteral("لا جديد للإرسال: الفواتير المختارة أرسلت من قبل.")
                      : QStringLiteral("Nothing new to send: the checked invoices were sent before.");
    return arabic ? QStringLiteral("تم إرسال السجلات بنجاح") : QStringLiteral("Record sent successfully");
}

QString InsuranceListSql()
{
    return QStringLiteral("Select IC_id, Name_e, Name_a From InsuranceCompany Order By IC_id");
}

} // namespace WaseelNavigatorRules
