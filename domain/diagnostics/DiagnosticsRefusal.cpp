// The refusals of the diagnostics saves, their messages and the answer's JSON.
#include "domain/diagnostics/DiagnosticsRefusal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>

namespace diagnostics {

namespace {

// Ties each refusal to its name in the JSON and its English and Arabic messages, and converts the
// server's answer to JSON and back. One table serves every lookup: by code for the name and the
// messages, by name when an answer is read. Writing and reading meet on the names, so a renamed
// entry is understood only where both sides have the same table. Whatever cannot be recognised
// becomes BadRequest, so a garbled answer does not pass for a successful save.
struct Entry
{
    DiagnosticsRefusal code;
    // Goes into the answer's JSON, so it must be unique and plain Latin text; the two messages are
    // only shown to the user.
    const char *name;
    const char *english;
    const char *arabic;
};

using R = DiagnosticsRefusal;

// A new refusal needs an entry here, or it is sent as BadRequest and shows no message. None,
// Failure and BadRequest have empty messages: the first has nothing to report, and the other two
// are shown with the answer's own message. Lookups take the first match from the top, so the order
// does not matter while codes and names stay unique.
const Entry entries[] = {
    {R::None, "None", "", ""},
    {R::Failure, "Failure", "", ""},
    {R::BadRequest, "BadRequest", "", ""},
    {R::NoPermission, "NoPermission", "You do not have permission to do this task",
     "ليس لديك الصلاحية لعمل هذه الوظيفة"},
    {R::RecordDeleted, "RecordDeleted", "This record has been deleted, you can't change record.",
     "هذا السجل محذوف، لا يمكنك تعديله."},
    {R::RecordMissing, "RecordMissing", "Record changed or deleted by another user",
     "تم تغيير السجل أو حذفه من قبل مستخدم آخر"},
    {R::ReferenceDoctor, "ReferenceDoctor", "Reference Doctor name not correct.", "اسم الطبيب المحول غير صحيح."},
    {R::Radiologist, "Radiologist", "Invalid Radiologist name.", "اسم طبيب الأشعة غير صحيح."},
    {R::TextTooLong, "TextTooLong", "A text of this report takes at most 200 characters.",
     "نص التقرير لا يتجاوز 200 حرف."},
    {R::DentalToothMissing, "DentalToothMissing", "Please choose the tooth.", "من فضلك اختر السن."},
    {R::DentalPatientMissing, "DentalPatientMissing", "Please choose the patient.", "من فضلك اختر المريض."},
    {R::DentalLabMissing, "DentalLabMissing", "Please choose the dental laboratory.", "من فضلك اختر معمل الاسنان."},
    {R::DentalDoctorMissing, "DentalDoctorMissing", "Please choose the doctor.", "من فضلك اختر الطبيب."},
    {R::DentalTechnicianMissing, "DentalTechnicianMissing", "Please choose the technician.", "من فضلك اختر الفني."},
    {R::DentalCostInvalid, "DentalCostInvalid", "The cost cannot be below 0.", "لا يمكن أن تكون التكلفة أقل من صفر."},
    {R::LabNameMissing, "LabNameMissing", "Laboratory name must be entered. ", "يجب إدخال اسم المختبر."},
    {R::RecordUsed, "RecordUsed", "This record used in another data.", "هذا السجل مستخدم في بيانات أخرى."},
    {R::LabNumberExists, "LabNumberExists", "Laboratory number already exist.", "رقم المختبر موجود مسبقاً."},
    {R::TestNameMissing, "TestNameMissing", "You should enter test name.", "يجب إدخال اسم التحليل."},
    {R::TestNumberExists, "TestNumberExists", "Test number already exist.", "رقم التحليل موجود مسبقاً."},
    {R::TestPriceInvalid, "TestPriceInvalid", "Test Price Invalid.", "سعر التحليل غير صحيح."},
    {R::TestTypeLocked, "TestTypeLocked", "Can't change the test type after adding items to it.",
     "لا يمكن تغيير نوع التحليل بعد إضافة عناصر إليه."},
    {R::TestHasItems, "TestHasItems", "You can't delete Test has test items.", "لا يمكن حذف تحليل له عناصر."},
    {R::TestIdInvalid, "TestIdInvalid", "Test Id is invalid.", "رقم التحليل غير صحيح."},
    {R::ItemNameMissing, "ItemNameMissing", "You must enter test item name.", "يجب إدخال اسم عنصر التحليل."},
    {R::ItemIdUsed, "ItemIdUsed", "Test ID can't be changed because it is used in another data.",
     "لا يمكن تغيير الرقم لأنه مستخدم في بيانات أخرى."},
    {R::ItemIdExists, "ItemIdExists", "Test item  id already exist.", "رقم عنصر التحليل موجود مسبقاً."},
    {R::ItemNameExists, "ItemNameExists", "This item name already exist in same test.",
     "اسم العنصر موجود مسبقاً في نفس التحليل."},
    {R::RecordUsedByRecords, "RecordUsedByRecords", "This record used by another records.",
     "هذا السجل مستخدم في سجلات أخرى."},
    {R::TypeIdExists, "TypeIdExists", "Type Id exists.", "رقم النوع موجود مسبقاً."},
    {R::TypeNamesMissing, "TypeNamesMissing", "Please enter Arabic and English names.",
     "من فضلك أدخل الاسم العربي والانجليزي"},
    {R::TypeDeployed, "TypeDeployed", "Can't delete or edit this record because it is already deployed.",
     "لا يمكن حذف أو تعديل هذا السجل لأنه مستخدم."},
    {R::AnalysisReferenceDoctor, "AnalysisReferenceDoctor", "reference Doctor name not correct.",
     "اسم الطبيب المحول غير صحيح."},
    {R::Pathologist, "Pathologist", "Invalid pathologist name.", "اسم طبيب المختبر غير صحيح."},
    {R::LaboratoryMissing, "LaboratoryMissing", "You must choose laboratory id.", "يجب اختيار المختبر."},
    {R::LaboratoryLocked, "LaboratoryLocked", "You can't change Laboratory as analysis has data.",
     "لا يمكن تغيير المختبر لأن التحليل يحتوي على بيانات."},
    {R::RowTestMissing, "RowTestMissing", "Invalid test id.", "رقم التحليل غير صحيح."},
    {R::RowItemMissing, "RowItemMissing", "Invalid test item.", "عنصر التحليل غير صحيح."},
    {R::RowTestInvalid, "RowTestInvalid", "Invalid Test ID", "رقم التحليل غير صالح"},
    {R::RowItemInvalid, "RowItemInvalid", "Invalid Item ID", "رقم العنصر غير صالح"},
    {R::RowItemExists, "RowItemExists", "This item alread exist.", "هذا العنصر موجود مسبقاً."},
    {R::AnalysisNotSaved, "AnalysisNotSaved", "Save the analysis before adding its results.",
     "احفظ التحليل قبل إضافة نتائجه."},
};

const Entry *entryOf(DiagnosticsRefusal refusal)
{
    for (const Entry &e : entries)
        if (e.code == refusal)
            return &e;
    // Both callers test for this null before using the entry.
    return nullptr;
}

} // namespace

QString DiagnosticsRefusalText(DiagnosticsRefusal refusal, bool arabic)
{
    const Entry *e = entryOf(refusal);
    if (!e)
        return QString();
    // The Arabic messages need the UTF-8 conversion; a Latin-1 one would garble them.
    return QString::fromUtf8(arabic ? e->arabic : e->english);
}

QString DiagnosticsRefusalName(DiagnosticsRefusal refusal)
{
    const Entry *e = entryOf(refusal);
    // A code outside the table must not go out as an empty name or as None, which would hide the
    // refusal.
    return e ? QString::fromLatin1(e->name) : QStringLiteral("BadRequest");
}

DiagnosticsRefusal DiagnosticsRefusalFromName(const QString &name)
{
    // The comparison is exact and case-sensitive: "none" does not match "None".
    for (const Entry &e : entries)
        if (name == QLatin1String(e.name))
            return e.code;
    // Also reached with the empty name that comes from an answer without a "refusal" value.
    return DiagnosticsRefusal::BadRequest;
}

QString DiagnosticsAnswerToJson(const DiagnosticsAnswer &answer)
{
    QJsonObject o;
    o.insert(QStringLiteral("refusal"), DiagnosticsRefusalName(answer.refusal));
    // Left out when empty; the reader turns a missing message back into an empty text, so nothing
    // is lost.
    if (!answer.message.isEmpty())
        o.insert(QStringLiteral("message"), answer.message);
    o.insert(QStringLiteral("id"), answer.id);
    o.insert(QStringLiteral("order"), answer.order);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

DiagnosticsAnswer DiagnosticsAnswerFromJson(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Broken JSON, an empty text and a JSON array all end here. The first 80 characters are kept
    // in the message so that the user can see what came back without a whole page of it.
    if (!doc.isObject())
        return DiagnosticsAnswer::refused(DiagnosticsRefusal::BadRequest,
                                          QStringLiteral("The server's answer is not a JSON object: ") + json.left(80));
    const QJsonObject o = doc.object();
    DiagnosticsAnswer a;
    a.refusal = DiagnosticsRefusalFromName(o.value(QStringLiteral("refusal")).toString());
    a.message = o.value(QStringLiteral("message")).toString();
    // Lenient, unlike the request reader: a missing or mistyped id or order becomes 0 and is not
    // reported.
    a.id = o.value(QStringLiteral("id")).toInt();
    a.order = o.value(QStringLiteral("order")).toInt();
    return a;
}

// Chooses between the answer's own message and the table's. The message of an answer with any
// other refusal is not shown, even when it is filled.
QString DiagnosticsAnswerText(const DiagnosticsAnswer &answer, bool arabic)
{
    // These two have no text in the table, so the details must come from the answer. A BadRequest
    // with "The test: price is not an amount" shows as "Error: The test: price is not an amount",
    // in English whatever the arabic flag says.
    if (answer.refusal == DiagnosticsRefusal::Failure || answer.refusal == DiagnosticsRefusal::BadRequest)
        return QStringLiteral("Error: ") + answer.message;
    // Gives an empty text for None, so a successful save has nothing to display.
    return DiagnosticsRefusalText(answer.refusal, arabic);
}

} // namespace diagnostics
