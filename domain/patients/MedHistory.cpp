// The medical history record, its wire form and its checks.
#include "domain/patients/MedHistory.h"

#include "platform/base/RealDates.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace patients {

namespace {

// The index ties these keys to the entries of lists and of MedHistoryListSizes, so all three must
// keep one order. Swapping two keys here would make already written JSON load one check list into
// another's place.
const char *const listColumns[] = {"Arthritis", "PastMedical_1", "PastMedical_2", "PastMedical_3"};

// The length is checked first, so an empty text passes only where length is 0. A list that was
// never filled in is therefore refused, not taken as all unticked.
bool isTicks(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text)
        if (c != u'0' && c != u'1')
            return false;
    return true;
}

} // namespace

QString MedHistoryListColumn(int list)
{
    // An index outside 0 to 3 gives a null string instead of a read past the array. The 4 must
    // follow the size of listColumns.
    return list >= 0 && list < 4 ? QString::fromLatin1(listColumns[list]) : QString();
}

QString MedHistoryToJson(const MedHistoryRecord &r)
{
    QJsonObject o;
    // A double holds whole numbers exactly only up to 2^53, so a greater id would change on its
    // way through the JSON.
    o.insert(QStringLiteral("Cust_id"), double(r.custId));
    o.insert(QStringLiteral("Row_id"), r.rowId);
    o.insert(QStringLiteral("TheDate"), r.theDate);
    for (int i = 0; i < 4; ++i)
        o.insert(MedHistoryListColumn(i), r.lists[i]);
    o.insert(QStringLiteral("Mental_state"), r.mentalState);
    o.insert(QStringLiteral("LasteyeExam_date"), r.lastEyeExamDate);
    o.insert(QStringLiteral("LastXray_date"), r.lastXrayDate);
    o.insert(QStringLiteral("LastBoneDensityTest_date"), r.lastBoneDensityTestDate);
    o.insert(QStringLiteral("Diagnose"), r.diagnose);
    o.insert(QStringLiteral("CT"), r.ct);
    o.insert(QStringLiteral("CDT"), r.cdt);
    o.insert(QStringLiteral("MDT"), r.mdt);
    o.insert(QStringLiteral("Remarks"), r.remarks);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Checks only the form: a JSON object whose six numbers are whole. A missing key leaves 0 or an
// empty text and an unknown key is ignored. Whether the record may be stored is for
// MedHistoryRefusal to say, so a record read here still has to go through it.
std::optional<MedHistoryRecord> MedHistoryFromJson(const QString &json, QString *why)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject()) {
        if (why)
            *why = QStringLiteral("The history record is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    MedHistoryRecord r;
    // Converts to the field's own type and compares back: 12.5 is stored as 12, and 12.0 differs
    // from 12.5, so it fails. A missing key or a value that is not a number reads as 0 and passes.
    const auto whole = [&](const char *key, auto &target) {
        const double v = o.value(QLatin1String(key)).toDouble();
        target = static_cast<std::remove_reference_t<decltype(target)>>(v);
        return double(target) == v;
    };
    // The chain stops at the first number that fails and leaves the later fields at 0. That does
    // no harm, since the record is dropped below when ok is false.
    bool ok = whole("Cust_id", r.custId) && whole("Row_id", r.rowId) && whole("TheDate", r.theDate)
              && whole("LasteyeExam_date", r.lastEyeExamDate) && whole("LastXray_date", r.lastXrayDate)
              && whole("LastBoneDensityTest_date", r.lastBoneDensityTestDate);
    // A value that is no string reads as empty. For a check list the length check of
    // MedHistoryRefusal then catches it; a free text such as Remarks just arrives empty.
    for (int i = 0; i < 4; ++i)
        r.lists[i] = o.value(MedHistoryListColumn(i)).toString();
    r.mentalState = o.value(QStringLiteral("Mental_state")).toString();
    r.diagnose = o.value(QStringLiteral("Diagnose")).toString();
    r.ct = o.value(QStringLiteral("CT")).toString();
    r.cdt = o.value(QStringLiteral("CDT")).toString();
    r.mdt = o.value(QStringLiteral("MDT")).toString();
    r.remarks = o.value(QStringLiteral("Remarks")).toString();
    if (!ok) {
        if (why)
            *why = QStringLiteral("The history record holds a number that is no whole number");
        return std::nullopt;
    }
    return r;
}

// The checks run in order and the first that fails gives the answer, so a record with several
// faults reports one at a time.
QString MedHistoryRefusal(const MedHistoryRecord &r)
{
    if (r.custId <= 0)
        return QStringLiteral("The history record names no patient");
    // Comes before the calendar check so that a date left at 0 is told apart from a date that does
    // not exist.
    if (r.theDate <= 0)
        return QStringLiteral("The history record has no date");
    // Its dates are days of their calendars; the last examinations may be
    // left empty (0).
    if (!dates::IsRealIntDate(r.theDate))
        return QStringLiteral("The history record's date %1 is no day of its calendar").arg(r.theDate);
    for (const int date : {r.lastEyeExamDate, r.lastXrayDate, r.lastBoneDensityTestDate})
        if (date != 0 && !dates::IsRealIntDate(date))
            return QStringLiteral("The history record's examination date %1 is no day of its calendar").arg(date);
    if (r.rowId < 0)
        return QStringLiteral("The history record's number is below 0");
    // Each list is held to its own size: the last takes exactly 9 ticks, so 10 of them are refused
    // there though they suit the other three.
    for (int i = 0; i < 4; ++i)
        if (!isTicks(r.lists[i], MedHistoryListSizes[i]))
            return QStringLiteral("The check list %1 is not %2 ticks")
                .arg(MedHistoryListColumn(i))
                .arg(MedHistoryListSizes[i]);
    if (!isTicks(r.mentalState, MentalStateBoxes))
        return QStringLiteral("The mental status is not %1 ticks").arg(MentalStateBoxes);
    // The list holds pointers so that the texts are not copied. A text of exactly 255 characters
    // passes and one of 256 does not; size() counts UTF-16 units.
    for (const QString *text : {&r.diagnose, &r.ct, &r.cdt, &r.mdt, &r.remarks})
        if (text->size() > MedHistoryTextLength)
            return QStringLiteral("A text of the history record is longer than %1 characters")
                .arg(MedHistoryTextLength);
    return QString();
}

} // namespace patients
