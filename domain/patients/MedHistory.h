// One dated medical history record of a patient (table Cust_Med_History) as
// the history screen hands it to the server: the four check lists and the
// mental status examination as texts of "0"/"1" characters, one per item,
// the three dates of the last examinations and the five texts. The server
// numbers a new record within its patient and stamps its user and doctor.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace patients {

// The items of each check list (Arthritis, PastMedical_1, _2, _3).
constexpr std::array<int, 4> MedHistoryListSizes{10, 10, 10, 9};
// The boxes of the mental status examination (Mental_state).
constexpr int MentalStateBoxes = 47;
// What each of the five texts holds at most.
constexpr int MedHistoryTextLength = 255;

struct MedHistoryRecord
{
    qint64 custId = 0;
    int rowId = 0; // 0 for a record not yet saved
    int theDate = 0;
    std::array<QString, 4> lists; // Arthritis, PastMedical_1, PastMedical_2, PastMedical_3
    QString mentalState;
    int lastEyeExamDate = 0;
    int lastXrayDate = 0;
    int lastBoneDensityTestDate = 0;
    QString diagnose, ct, cdt, mdt, remarks;
};

// The columns of the check texts in list order.
QString MedHistoryListColumn(int list);

QString MedHistoryToJson(const MedHistoryRecord &record);
// Nullopt with the reason for a text that is no such record.
std::optional<MedHistoryRecord> MedHistoryFromJson(const QString &json, QString *why);

// Why the record cannot be stored (no patient, no date, a check text of the
// wrong length or with other characters than "0" and "1", a text longer than
// its column); empty when it can.
QString MedHistoryRefusal(const MedHistoryRecord &record);

} // namespace patients
