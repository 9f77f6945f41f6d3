// The patient row's JSON form, as the patient forms send it to the server:
// every column back as it went, and a row with a column it does not have, a
// value of another kind or a text too long for its column refused with why.
#include "domain/patients/PatientRecord.h"

#include "domain/dates/StoredAdjust.h"

#include <gtest/gtest.h>

namespace {

TEST(PatientRecord, TheRowsJsonForm)
{
    patients::PatientRecord r;
    r.Cust_name = QStringLiteral("سالم عمر");
    r.Cust_name_e = QStringLiteral("Salem Omar");
    r.File_type = 2;
    r.File_id = 7;
    r.Cust_id = 12;
    r.Birth_date = 14100601;
    r.Address = QStringLiteral("شارع \"الملك\"\n٤");
    r.Female = true;
    QString why;
    EXPECT_EQ(patients::PatientRecordFromJson(patients::PatientRecordToJson(r), &why), r) << why.toStdString();

    const struct
    {
        const char *json, *reason;
    } refused[] = {
        {"[1]", "The patient's row is not a JSON object"},
        {R"({"Debits": 100})", "The patient's row has no column Debits"},
        {R"({"File_id": "7; Delete From Customers"})", "The patient's column File_id holds a wrong value"},
        {R"({"File_id": 1.5})", "The patient's column File_id holds a wrong value"},
        {R"({"Cust_id": -1})", "The patient's column Cust_id holds a wrong value"},
        {R"({"Female": 1})", "The patient's column Female holds a wrong value"},
        {R"({"Card_id": "123456789012345678901"})", "The patient's column Card_id takes at most 20 characters"},
        {R"({"Birth_date": 20260230})", "The patient's column Birth_date holds 20260230, no day of the calendar"},
        {R"({"Birth_date": 14480830})", "The patient's column Birth_date holds 14480830, no day of the calendar"},
        {R"({"Reg_date": 20261301})", "The patient's column Reg_date holds 20261301, no day of the calendar"},
        {R"({"Reg_date": -5})", "The patient's column Reg_date holds -5, no day of the calendar"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(patients::PatientRecordFromJson(QString::fromUtf8(c.json), &why), std::nullopt) << c.json;
        EXPECT_EQ(why, QString::fromUtf8(c.reason)) << c.json;
    }
    // No date (0) and the last day of a Hijri leap year are taken.
    for (const char *json : {R"({"Birth_date": 0, "Reg_date": 14421230})", R"({"Birth_date": 20240229})"})
        EXPECT_NE(patients::PatientRecordFromJson(QString::fromUtf8(json), &why), std::nullopt) << json;

    // The adjustment its dates are read with is one the settings allow.
    for (const qlonglong adjust : {3LL, -3LL, 2147483647LL, -2147483648LL}) {
        const QString json = QStringLiteral(R"({"iAdjust": %1})").arg(adjust);
        EXPECT_EQ(patients::PatientRecordFromJson(json, &why), std::nullopt) << adjust;
        EXPECT_EQ(why, days::StoredAdjustRefusal(QStringLiteral("Customers"), adjust)) << adjust;
        EXPECT_TRUE(why.contains(QStringLiteral("from -2 to 2"))) << why.toStdString();
    }
    for (const int adjust : {-2, 0, 2}) {
        r.iAdjust = adjust;
        EXPECT_EQ(patients::PatientRecordFromJson(patients::PatientRecordToJson(r), &why), r) << adjust;
    }
}

} // namespace
