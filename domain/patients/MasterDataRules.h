// The rules of the master data that both the list screens and the server's
// master-data methods follow: a name in one language stands for both, a
// doctor's return days and new number, a holiday duty row, the list of doctor
// numbers typed into the doctors picker, a class discount as a percentage,
// and the whole-currency prices the small-integer columns can hold.
#pragma once

#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// A doctor as the doctors screen saves him.
struct DoctorRecord
{
    int id = 0; // below 1: the first free number
    QString nameA, nameE;
    int nationalId = 0;
    int typeId = 0;
    QString licenseId;
    int returnDays = 0;
    bool isActive = true;
    bool hasRes = false;
};

// A service as the services screen saves it; prices in whole currency units.
struct ServiceRecord
{
    int id = 0; // below 1: the next number
    int groupId = 0;
    QString nameA, nameE;
    qint64 cost = 0; // below 0 counts as 0
    qint64 offerCost = 0;
    bool isActive = true;
    Currency vat;
};

namespace MasterDataRules {

// Fills a blank name (blank after trimming) with the other one. False, and
// both left as they were, when both are blank.
bool CompleteNames(QString &nameA, QString &nameE);

// Days of free re-examination: 1 to 365, 7 for a new doctor.
constexpr int MinReturnDays = 1;
constexpr int MaxReturnDays = 365;
constexpr int NewDoctorReturnDays = 7;
int ClampReturnDays(int days);

// A nationality or qualification below 1 counts as not chosen: 0.
int ChosenOrZero(int id);

// The first number from `start` on that invoices do not keep: the number of
// a deleted doctor stays on his invoices and is never given again.
int FirstFreeDoctorNumber(int start, const std::function<bool(int number)> &keptByInvoices);

// Days of the week as the duty table numbers them: 1 Saturday to 7 Friday.
constexpr int FirstDay = 1;
constexpr int LastDay = 7;
bool IsDay(int day);

// One duty period of a doctor's day.
struct DutyPeriod
{
    int clinicId = 0;
    int shiftId = 0;
    int timeStart = 0;
    int timeEnd = 0;
    int timeSlot = 0;
    bool holiday = false;
};
// A holiday is stored as clinic -1, shift 0 and no times.
DutyPeriod HolidayPeriod();

// A duty time as typed: hours and minutes separated by a colon or a point
// ("8:00", "8.30"), or digits alone, the last two the minutes ("0800",
// "800", "1330"), or an hour alone ("8"). The time as HHMM, or nothing when
// the text is no time of day ("25:00", "8:60", "08000", "x"): such a text
// is refused, never stored as 0:00.
std::optional<int> ParseDutyTime(QStringView text);

// The doctor numbers of the picker's id text: whole numbers separated by
// commas, blanks around them ignored, empty items ("3,,5") skipped, each
// number once in the order typed. An item that is no whole number of at most
// five digits ("3);", "x") makes the whole text malformed: `badItem` names
// it and `ids` stays empty.
struct DoctorIdList
{
    QList<int> ids;
    QString badItem;
    bool malformed() const { return !badItem.isNull(); }
};
DoctorIdList ParseDoctorIdList(QStringView text);
// The picker's id text after one more doctor: the number alone, or the text,
// "," and the number.
QString AppendDoctorId(const QString &text, int id);

// A patient discount is a percentage: below 0 it is 0, above 100 it is 100.
Currency ClampDiscountPercent(Currency percent);

// Cost and Offer_cost are whole currency units in a small-integer column.
constexpr int MaxPrice = 32767;
bool PriceFits(qint64 units);

} // namespace MasterDataRules
