// The tables of the numbered reports.
#include "client/reports/ReportCatalogue.h"

#include "common/ScreenRegistry.h"

namespace ReportCatalogue {

// Keeps the fixed facts of the reports in three constant tables and hands them out by reference.
// BrowserGroups fills the browser's tree, Members describes the numbered reports and is searched
// by FindMember, and ScreenKeys names the screens that RegisterScreenKeys passes to the screen
// registry. The tables are tied together by text alone: report 509 is "PrintRep509" in the first,
// "509" in the second and "Rep_509" in the third. Nothing here compares them, so a new or renamed
// report has to be entered in each table that concerns it.
const std::vector<BrowserGroup> &BrowserGroups()
{
    // Each group gives its English caption, its Arabic caption and then its reports; each report
    // gives its key and the same pair of captions. The order written here is the order in the
    // tree, as BuildReportTree walks the list from front to back. The keys are not spelled alike
    // ("PrintRep400", "printRep450", "Printrep451"), so compare them without regard to case, as
    // nodeOf does. A key that has no registered entry procedure may stand here: the tree leaves it
    // out.
    static const std::vector<BrowserGroup> groups{
        {QStringLiteral("General Reports"), QStringLiteral("تقارير عامة "), {
             {QStringLiteral("PrintRep400"), QStringLiteral("Medical services"), QStringLiteral("الإجراءات والخدمات العلاجية")},
             {QStringLiteral("PrintRep432"), QStringLiteral("Analysis"), QStringLiteral("التحاليل")},
             {QStringLiteral("PrintRep425"), QStringLiteral("Analysis Details"), QStringLiteral("بيانات التحاليل")},
             {QStringLiteral("PrintRep423b"), QStringLiteral("Reservations"), QStringLiteral("الحجز اليومي")},
             {QStringLiteral("VAT_Report"), QStringLiteral("VAT Report "), QStringLiteral("تقرير الضريبة")},
         }},
        {QStringLiteral("Patient Reports"), QStringLiteral("تقارير المرضى"), {
             {QStringLiteral("PrintRep429"), QStringLiteral("Bills for contract patients"), QStringLiteral("المعاملات لمرضى الشركات خلال فترة")},
             {QStringLiteral("PrintRep410"), QStringLiteral("Company Contracts Patients"), QStringLiteral("قوائم المرضى التابعين لشركات")},
             {QStringLiteral("PrintRep430"), QStringLiteral("Transaction for contracted patients"), QStringLiteral("الحركات المالية لمرضى الشركات")},
             {QStringLiteral("PrintRep412"), QStringLiteral("Normal Patient Receipts report"), QStringLiteral("الحركات المالية للمرضى العاديين")},
             {QStringLiteral("PrintRep409"), QStringLiteral("Bills for normal patients"), QStringLiteral("المعاملات للمرضى العاديين خلال فترة")},
             {QStringLiteral("PrintRep411"), QStringLiteral("Patient statement"), QStringLiteral("كشف حساب مريض")},
             {QStringLiteral("PrintRep401"), QStringLiteral("The remaining receivables"), QStringLiteral("المستحقات المتبقية على المرضى")},
             {QStringLiteral("PrintRep418"), QStringLiteral("Patient visit card"), QStringLiteral("بطاقة زيارة مريض")},
             {QStringLiteral("PrintRep452"), QStringLiteral("Teeth file"), QStringLiteral("ملف الاسنان")},
             {QStringLiteral("PrintRep456"), QStringLiteral("Patient Periodics"), QStringLiteral("تقرير جلسات مريض")},
         }},
        {QStringLiteral("Clinic Reports"), QStringLiteral("تقارير عياده "), {
             {QStringLiteral("PrintRep436"), QStringLiteral("Clinics Total  income"), QStringLiteral("اجمالى الدخل اليومى للعيادات")},
             {QStringLiteral("PrintRep415"), QStringLiteral("Clinic's daily funds"), QStringLiteral("الإيراد اليومي للعيادة")},
             {QStringLiteral("PrintRep417"), QStringLiteral("Clinics revenu chart"), QStringLiteral("مقارنة إيرادات العيادات")},
             {QStringLiteral("PrintRep437"), QStringLiteral("Statistical Clinic funds"), QStringLiteral("تقرير احصائى ايرادات العيادة")},
             {QStringLiteral("PrintRep435"), QStringLiteral("Number of patient visist in clinics"), QStringLiteral("عدد زيارات المرضى للعيادا ت")},
         }},
        {QStringLiteral("Doctor Reports"), QStringLiteral("تقارير الاطباء"), {
             {QStringLiteral("PrintRep414"), QStringLiteral("Doctor's daily funds"), QStringLiteral("الإيراد اليومي للطبيب")},
             {QStringLiteral("PrintRep416"), QStringLiteral("Doctors revenu chart"), QStringLiteral("مقارنة إيرادات الأطباء")},
             {QStringLiteral("PrintRep426"), QStringLiteral("Doctors-clinics funds"), QStringLiteral("إيرادات الأطباء والعيادات")},
             {QStringLiteral("PrintRep419"), QStringLiteral("Doctors funds in detail"), QStringLiteral("تحليل المبالغ المتبقية تفصيلي")},
             {QStringLiteral("PrintRep448"), QStringLiteral("Statistical Doctor  Income"), QStringLiteral("تقرير احصائى ايرادات طبيب")},
             {QStringLiteral("PrintRep420"), QStringLiteral("Doctors Total funds income"), QStringLiteral("تحليل المبالغ المتبقية إجمالي")},
             {QStringLiteral("PrintRep457"), QStringLiteral("Doctor Periodics"), QStringLiteral("تقرير جلسات طبيب")},
             {QStringLiteral("PrintRep459"), QStringLiteral("Doctors income"), QStringLiteral("تقرير دخل الأطباء")},
         }},
        {QStringLiteral("Company Reports"), QStringLiteral("تقارير الشركات"), {
             {QStringLiteral("printRep450"), QStringLiteral("Company Bills"), QStringLiteral("فواتير الشركة")},
             {QStringLiteral("PrintRep442"), QStringLiteral("Companies Income"), QStringLiteral("ايرادات دخل شركات")},
             {QStringLiteral("PrintRep438"), QStringLiteral("Company Statement"), QStringLiteral("كشف حساب شركة")},
             {QStringLiteral("PrintRep441"), QStringLiteral("Insurance Company Statement"), QStringLiteral("كشف حساب شركة تأمين")},
             {QStringLiteral("PrintRep440"), QStringLiteral("Beneficiary Statement of Insurance Company"), QStringLiteral("كشف حساب مستفيد شركة تأمين")},
             {QStringLiteral("PrintRep458"), QStringLiteral("Company Claims Statement"), QStringLiteral("تقرير كشف حساب مطالبات شركة")},
             {QStringLiteral("PrintRep506"), QStringLiteral("General information about company"), QStringLiteral("معلومات عامة عن شركة")},
         }},
        {QStringLiteral("User Reports"), QStringLiteral("تقارير المستخدم "), {
             {QStringLiteral("Printrep451"), QStringLiteral("Bills Release"), QStringLiteral("اصدار فواتير")},
             {QStringLiteral("PrintRep443"), QStringLiteral("User Income"), QStringLiteral("دخل مستخدم")},
             {QStringLiteral("PrintRep413"), QStringLiteral("User's daily funds"), QStringLiteral("الإيراد اليومي للمستخدم")},
             {QStringLiteral("PrintRep445"), QStringLiteral("User Funds Income"), QStringLiteral("ايراد مستخدم")},
             {QStringLiteral("PrintRep447"), QStringLiteral("Statistical Funds income report"), QStringLiteral("تقرير احصائى ايرادات")},
         }},
        {QStringLiteral("Design Reports"), QStringLiteral("تصميم التقارير"), {
             {QStringLiteral("DesignCompanyRep503"), QStringLiteral("Design Collecting receipt for company invoice"), QStringLiteral("تعديل تصميم سند القبض  لفاتورة الشركة")},
             {QStringLiteral("DesignRep503"), QStringLiteral("Design collecting receipt for normal patient"), QStringLiteral("تعديل تصميم سند القبض  لفاتورة المريض العادى")},
         }},
        {QStringLiteral("Technical Reports"), QStringLiteral("تقارير الفنيين"), {
             {QStringLiteral("PrintRep508"), QStringLiteral("Technicals list"), QStringLiteral("قائمة الفنيين")},
             {QStringLiteral("PrintRep509"), QStringLiteral("Technical's daily Icome"), QStringLiteral("الدخل اليومى للفنى")},
         }},
    };
    // The list is built on the first call and lives until the program ends, so references into its
    // groups and reports stay good between calls. The captions of both languages are always in it;
    // the caller picks one, which is why a change of language needs a new tree but no new list.
    return groups;
}

// One row for each of 39 report numbers, in the order the browser lists them. The browser has 44
// entries: 425, 401, VAT_Report and the two design entries have no row here, so code that goes
// from a browser key to a member must be ready to find none. The VAT report takes its facts from
// vatSetup in its own dialog instead.
const std::vector<Member> &Members()
{
    // Values are matched to fields by position: number, English title, a flag, template numbers,
    // pairs of provider and dataset name, title variable, title form and a second flag. Row 438
    // reads as templates 438 and 438_1, with Rep_438 as "db" and Rep_4382 as "db2", and the title
    // in "_Title" by form T1. Do not derive one field from another: 458 uses template 505, 506 has
    // only 506_1 and 506_2, and 411 reads from Rep_411A and Rep_411b. Swapped flags would still
    // compile.
    static const std::vector<Member> members{
        {QStringLiteral("400"), QStringLiteral("Medical services"), false, {QStringLiteral("400")}, {{QStringLiteral("Rep_400"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("432"), QStringLiteral("Laboratories and its tests "), false, {QStringLiteral("432")}, {{QStringLiteral("Rep_432"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("423b"), QStringLiteral("  Reservations"), true, {QStringLiteral("423b")}, {{QStringLiteral("Rep_423b"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("429"), QStringLiteral("  Bills for compant patients"), true, {QStringLiteral("429")}, {{QStringLiteral("Rep_429"), QStringLiteral("db")}}, QStringLiteral("DateName"), TitleForm::T6, false},
        {QStringLiteral("410"), QStringLiteral("  Company patients"), true, {QStringLiteral("410")}, {{QStringLiteral("Rep_410"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("430"), QStringLiteral("  Receipts contracted patients report"), true, {QStringLiteral("430")}, {{QStringLiteral("Rep_430"), QStringLiteral("db")}}, QStringLiteral("_DateName"), TitleForm::T6, false},
        {QStringLiteral("412"), QStringLiteral("  Receipts normal patients report"), true, {QStringLiteral("412")}, {{QStringLiteral("Rep_412"), QStringLiteral("db")}}, QStringLiteral("_DateName"), TitleForm::T6, false},
        {QStringLiteral("409"), QStringLiteral("  Bills for normal patients"), true, {QStringLiteral("409")}, {{QStringLiteral("Rep_409"), QStringLiteral("db")}}, QStringLiteral("DateName"), TitleForm::T6, false},
        {QStringLiteral("411"), QStringLiteral("Patient statement"), false, {QStringLiteral("411")}, {{QStringLiteral("Rep_411A"), QStringLiteral("db1")}, {QStringLiteral("Rep_411b"), QStringLiteral("db2")}}, QString(), TitleForm::None, false},
        {QStringLiteral("418"), QStringLiteral(" Patient visit"), true, {QStringLiteral("418")}, {{QStringLiteral("Rep_418"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("452"), QStringLiteral("Patient Files"), true, {QStringLiteral("452")}, {{QStringLiteral("Rep_452"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("456"), QStringLiteral("Patient periodic report"), true, {QStringLiteral("456"), QStringLiteral("456_1")}, {{QStringLiteral("Rep_4561"), QStringLiteral("db")}, {QStringLiteral("Rep_4562"), QStringLiteral("db2")}}, QString(), TitleForm::None, false},
        {QStringLiteral("436"), QStringLiteral("Clinics total income"), true, {QStringLiteral("436")}, {{QStringLiteral("Rep_436"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("415"), QStringLiteral(" Clinic's daily income in detail"), true, {QStringLiteral("415")}, {{QStringLiteral("Rep_415"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T4, false},
        {QStringLiteral("417"), QStringLiteral(" Clinics revenu chart"), true, {QStringLiteral("417")}, {{QStringLiteral("Rep_417Doc"), QStringLiteral("")}, {QStringLiteral("Rep_417"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T2, false},
        {QStringLiteral("437"), QStringLiteral("Statistical Clinic income report"), true, {QStringLiteral("437")}, {{QStringLiteral("Rep_437"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("435"), QStringLiteral("Number of patient visist in clinics"), true, {QStringLiteral("435")}, {{QStringLiteral("Rep_435"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T3, false},
        {QStringLiteral("414"), QStringLiteral(" Doctor's daily income"), true, {QStringLiteral("414")}, {{QStringLiteral("Rep_414"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T4, false},
        {QStringLiteral("416"), QStringLiteral(" Doctors revenu chart"), true, {QStringLiteral("416")}, {{QStringLiteral("Rep_416A"), QStringLiteral("")}, {QStringLiteral("Rep_416"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("426"), QStringLiteral("  Doctors-clinics income"), true, {QStringLiteral("426")}, {{QStringLiteral("Rep_426"), QStringLiteral("db")}, {QStringLiteral("Rep_426HeadA"), QStringLiteral("")}, {QStringLiteral("Rep_426Q"), QStringLiteral("")}}, QString(), TitleForm::None, false},
        {QStringLiteral("419"), QStringLiteral("Remaining receivables details"), false, {QStringLiteral("419")}, {{QStringLiteral("Rep_419"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("448"), QStringLiteral("Statistical Doctor income report"), true, {QStringLiteral("448")}, {{QStringLiteral("Rep_448"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("420"), QStringLiteral("Doctors total Funds income"), false, {QStringLiteral("420")}, {{QStringLiteral("Rep_420"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("457"), QStringLiteral("Doctor periodic report"), true, {QStringLiteral("457")}, {{QStringLiteral("Rep_457"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("459"), QStringLiteral(" Doctors income"), true, {QStringLiteral("459")}, {{QStringLiteral("Rep_459"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T4, false},
        {QStringLiteral("450"), QStringLiteral("Company Bills"), true, {QStringLiteral("450")}, {{QStringLiteral("Rep_450"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("442"), QStringLiteral("Companies Income"), true, {QStringLiteral("442")}, {{QStringLiteral("Rep_442"), QStringLiteral("db2")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("438"), QStringLiteral("Company Statement"), true, {QStringLiteral("438"), QStringLiteral("438_1")}, {{QStringLiteral("Rep_438"), QStringLiteral("db")}, {QStringLiteral("Rep_4382"), QStringLiteral("db2")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("441"), QStringLiteral("Insurance Company Statement"), true, {QStringLiteral("441")}, {{QStringLiteral("Rep_441"), QStringLiteral("db2")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("440"), QStringLiteral("Beneficiary Statement of Insurance Company"), true, {QStringLiteral("440")}, {{QStringLiteral("Rep_440"), QStringLiteral("db2")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("458"), QStringLiteral("Company Claims Statement"), true, {QStringLiteral("505")}, {{QStringLiteral("Rep_458"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("506"), QStringLiteral("General information about companies"), true, {QStringLiteral("506_1"), QStringLiteral("506_2")}, {{QStringLiteral("Rep_506"), QStringLiteral("db2")}}, QStringLiteral("_Title"), TitleForm::Empty, false},
        {QStringLiteral("451"), QStringLiteral("Bills Release"), true, {QStringLiteral("451")}, {{QStringLiteral("Rep_451"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("443"), QStringLiteral("User Income"), true, {QStringLiteral("443"), QStringLiteral("443_1")}, {{QStringLiteral("Rep_443"), QStringLiteral("db2")}, {QStringLiteral("Rep_443B"), QStringLiteral("db3")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("413"), QStringLiteral(" User's daily income"), true, {QStringLiteral("413")}, {{QStringLiteral("Rep_413"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T5, false},
        {QStringLiteral("445"), QStringLiteral("User funds Income"), true, {QStringLiteral("445"), QStringLiteral("445_1")}, {{QStringLiteral("Rep_445db2"), QStringLiteral("db2")}, {QStringLiteral("Rep_445db3"), QStringLiteral("db3")}}, QStringLiteral("_Title"), TitleForm::T1, true},
        {QStringLiteral("447"), QStringLiteral("Statistical Funds income report"), true, {QStringLiteral("447")}, {{QStringLiteral("Rep_447"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T1, false},
        {QStringLiteral("508"), QStringLiteral("Technicals list Report "), false, {QStringLiteral("508")}, {{QStringLiteral("Rep_508"), QStringLiteral("db")}}, QString(), TitleForm::None, false},
        {QStringLiteral("509"), QStringLiteral("Technical  income"), true, {QStringLiteral("509")}, {{QStringLiteral("Rep_509"), QStringLiteral("db")}}, QStringLiteral("_Title"), TitleForm::T4, false},
    };
    // The title fields go in pairs. Rows with TitleForm::None give no variable, and the others
    // name one: "DateName" for 409 and 429, "_DateName" for 412 and 430, "_Title" for the rest.
    // The leading underscore is part of the name, so the four date rows cannot be made alike
    // without changing their templates too. The second flag is true for 438, 440, 441, 442, 443
    // and 445 only; it does not follow from the dataset name, as 506 also uses "db2" and has it
    // false.
    return members;
}

// Finds a row by its report number and returns a pointer into the constant table, so the caller
// does not own it, must not delete it and may keep it for as long as the program runs. The number
// is the bare one: "509" is found, while "PrintRep509" and "Rep_509" are not.
const Member *FindMember(const QString &number)
{
    // A plain walk from the front is enough for a table this short. The loop variable has to be a
    // reference: with a copy, the address returned below would point to an object that is gone
    // after the return.
    for (const Member &m : Members()) {
        // The whole number is compared, and only case is ignored: "423B" finds the row "423b", but
        // "423" does not. Template numbers are not searched, so "456_1" finds nothing although row
        // 456 lists it, and "505" does not lead to row 458. No two rows share a number, so the
        // first match is the only one.
        if (m.number.compare(number, Qt::CaseInsensitive) == 0)
            return &m;
    }
    // An unknown number is an ordinary result and not an error: "401", "425" and "VAT_TAX" end
    // here. Test the pointer before using it.
    return nullptr;
}

// The screens of the reports, 45 in all: one for each member, then Rep_VAT_TAX and five numbers
// that appear neither in the browser's list nor in Members, namely 421, 422, 428, 434 and 449. Do
// not take the table for a list of what the browser can open. The other way round, 401 and 425 are
// in the browser's list but have no key here.
const std::vector<ScreenKey> &ScreenKeys()
{
    // Each row is the key, the English title and the Arabic title, sorted by number with the VAT
    // report last. The key must be spelled as the code that checks the right spells it:
    // PrintReportAtOnce puts "Rep_" before the number, so report 508 asks for "Rep_508", and the
    // VAT entry passes "Rep_VAT_TAX". The titles are separate from the browser's captions: 414 is
    // "Doctor's daily income" here and "Doctor's daily funds" in the tree, so changing one leaves
    // the other as it was.
    static const std::vector<ScreenKey> keys{
        {QStringLiteral("Rep_400"), QStringLiteral("Medical services"), QStringLiteral("تقرير الخدمات والإجراءات العلاجية")},
        {QStringLiteral("Rep_409"), QStringLiteral("Bills for normal patients"), QStringLiteral("المعاملات للمرضى العاديين خلال فترة")},
        {QStringLiteral("Rep_410"), QStringLiteral("Company patients"), QStringLiteral("قوائم مرضى الشركات")},
        {QStringLiteral("Rep_411"), QStringLiteral("Patient statement"), QStringLiteral("كشف حساب مريض")},
        {QStringLiteral("Rep_412"), QStringLiteral("Normal patient receipts report"), QStringLiteral("الحركات المالية للمرضى العاديين")},
        {QStringLiteral("Rep_413"), QStringLiteral("User's daily income"), QStringLiteral("الإيراد اليومي للمستخدم")},
        {QStringLiteral("Rep_414"), QStringLiteral("Doctor's daily income"), QStringLiteral("الإيراد اليومي للطبيب")},
        {QStringLiteral("Rep_415"), QStringLiteral("Clinic's daily income in detail"), QStringLiteral("الإيراد اليومي للعيادةتفصيلى ")},
        {QStringLiteral("Rep_416"), QStringLiteral("Doctors revenu chart"), QStringLiteral("مقارنة إيرادات الأطباء")},
        {QStringLiteral("Rep_417"), QStringLiteral("Clinics revenu chart"), QStringLiteral("مقارنة إيرادات العيادات")},
        {QStringLiteral("Rep_418"), QStringLiteral("Patient visit"), QStringLiteral("بطاقة زيارة مريض")},
        {QStringLiteral("Rep_419"), QStringLiteral("Remaining receivables details"), QStringLiteral("تحليل المبالغ المتبقية تفصيلي")},
        {QStringLiteral("Rep_420"), QStringLiteral("Doctors total Funds income"), QStringLiteral("اجمالى ايرادات دخل الاطباء")},
        {QStringLiteral("Rep_421"), QStringLiteral("Company invoices"), QStringLiteral("فواتير شركات التأمين")},
        {QStringLiteral("Rep_422"), QStringLiteral("Company invoices statement"), QStringLiteral("كشف حساب فواتير شركة")},
        {QStringLiteral("Rep_423b"), QStringLiteral("Reservations report"), QStringLiteral("تقرير الحجوزات")},
        {QStringLiteral("Rep_426"), QStringLiteral("Doctors-clinics income table"), QStringLiteral("جدول إيرادات الأطباء والعيادات")},
        {QStringLiteral("Rep_428"), QStringLiteral("Company "), QStringLiteral("الشركات")},
        {QStringLiteral("Rep_429"), QStringLiteral("Bills for contract patients"), QStringLiteral("المعاملات لمرضى الشركات خلال فترة")},
        {QStringLiteral("Rep_430"), QStringLiteral("Contract patient receipts report"), QStringLiteral("الحركات المالية لمرضى الشركات")},
        {QStringLiteral("Rep_432"), QStringLiteral("Laboratories and its tests "), QStringLiteral("المعامل والتحاليل التابعة")},
        {QStringLiteral("Rep_434"), QStringLiteral("Number of patient visits to a doctor"), QStringLiteral("عدد زيارات المرضى لطبيب")},
        {QStringLiteral("Rep_435"), QStringLiteral("Number of patient visist in clinics"), QStringLiteral("عدد زيارات المرضى للعيادات")},
        {QStringLiteral("Rep_436"), QStringLiteral("Clinic totals Income"), QStringLiteral("اجمالى  دخل عيادة")},
        {QStringLiteral("Rep_437"), QStringLiteral("Statistical clinic income report"), QStringLiteral("تقرير احصائى ايرادات العيادة")},
        {QStringLiteral("Rep_438"), QStringLiteral("Company Statement"), QStringLiteral("كشف حساب شركة  ")},
        {QStringLiteral("Rep_440"), QStringLiteral("Beneficiary Statement of Insurance Company"), QStringLiteral("كشف حساب مستفيد شركة تامين")},
        {QStringLiteral("Rep_441"), QStringLiteral("Insurance Company Statement"), QStringLiteral(" كشف حساب شركة تأمين")},
        {QStringLiteral("Rep_442"), QStringLiteral("Companies Income"), QStringLiteral(" ايرادات دخل شركات ")},
        {QStringLiteral("Rep_443"), QStringLiteral("User Income"), QStringLiteral(" دخل مستخدم  ")},
        {QStringLiteral("Rep_445"), QStringLiteral("User Funds Income"), QStringLiteral("ايراد دخل مستخدم ")},
        {QStringLiteral("Rep_447"), QStringLiteral("Statistical Funds income report"), QStringLiteral("تقرير احصائى ايرادات ")},
        {QStringLiteral("Rep_448"), QStringLiteral("Statistical Doctor income report"), QStringLiteral(" تقرير احصائى ايرادات طبيب")},
        {QStringLiteral("Rep_449"), QStringLiteral("Number of patient visist in Doctor"), QStringLiteral(" عدد زيارات المرض لطبيب")},
        {QStringLiteral("Rep_450"), QStringLiteral("Company Bills"), QStringLiteral("فواتير الشركة ")},
        {QStringLiteral("Rep_451"), QStringLiteral("Bills Release"), QStringLiteral("اصدار فواتير")},
        {QStringLiteral("Rep_452"), QStringLiteral("Teeth file"), QStringLiteral("ملف الأسنان")},
        {QStringLiteral("Rep_456"), QStringLiteral("Patient Periodic report"), QStringLiteral("تقرير جلسات مريض")},
        {QStringLiteral("Rep_457"), QStringLiteral("Doctor Periodic report"), QStringLiteral("تقرير الجلسات لطبيب ")},
        {QStringLiteral("Rep_458"), QStringLiteral("Company Claims Statement"), QStringLiteral("كشف حساب مطالبات شركة  ")},
        {QStringLiteral("Rep_459"), QStringLiteral("Doctors  income"), QStringLiteral("دخل الأطباء")},
        {QStringLiteral("Rep_506"), QStringLiteral("General information about companies"), QStringLiteral(" معلومات عامة عن الشركات")},
        {QStringLiteral("Rep_508"), QStringLiteral("Technicals list Report "), QStringLiteral("تقرير قائمة الفنيين")},
        {QStringLiteral("Rep_509"), QStringLiteral("Technical  income"), QStringLiteral("دخل الفنيين")},
        {QStringLiteral("Rep_VAT_TAX"), QStringLiteral("VAT Report"), QStringLiteral("تقرير الضريبة ")},
    };
    // The same list on each call, built once. A caller that wants its own order or choice of
    // screens has to copy it, since the reference is to constant data.
    return keys;
}

// Hands the table to the screen registry, one call for each row. It is the only function here that
// changes anything outside these tables; the others just return data. Nothing here calls it, and
// reading ScreenKeys does not register anything, so the program has to call it itself before it
// relies on the registry knowing the report screens.
void RegisterScreenKeys()
{
    // Rows are added in table order, with the English title before the Arabic one as AddScreen is
    // called here. Both titles are passed whatever the interface language is, so registration does
    // not depend on the language being set first. No result is looked at, and each row is handed
    // over without a test for one already registered.
    for (const ScreenKey &k : ScreenKeys())
        AddScreen(k.key, k.titleE, k.titleA);
}

} // namespace ReportCatalogue
