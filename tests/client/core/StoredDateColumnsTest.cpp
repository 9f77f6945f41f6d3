// The database's date and time columns take their look in every dataset the
// client opens, and a typed Hijri date is held to the days of its month.
#include "client/core/StoredDateColumns.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/FieldFactory.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/remote/DataPacket.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredDateColumns, LooksByColumnName)
{
    const struct
    {
        const char *column;
        IntegerLook look;
    } cases[] = {
        {"Trans_date", IntegerLook::Date},    {"TRANS_DATE", IntegerLook::Date},  {"Bill_date", IntegerLook::Date},
        {"Date_Start", IntegerLook::Date},    {"Check_date", IntegerLook::Date},  {"Birth_date", IntegerLook::Date},
        {"Analysis_Date", IntegerLook::Date}, {"Trans_time", IntegerLook::Time},  {"Bill_time", IntegerLook::Time},
        {"Time_start", IntegerLook::Number},  {"Time_slot", IntegerLook::Number}, {"Trans_id", IntegerLook::Number},
        {"Cust_id", IntegerLook::Number},     {"Date", IntegerLook::Number},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredColumnLook(QString::fromLatin1(c.column)), c.look) << c.column;
}

TEST(StoredDateColumns, OpenedDatasetsShowAndTakeTheWorkingForm)
{
    InstallStoredColumnLooks();
    remote::DataPacket packet;
    for (const char *name : {"Trans_date", "Trans_time", "Trans_id"}) {
        remote::PacketColumn column;
        column.name = QString::fromLatin1(name);
        column.type = QStringLiteral("INT");
        packet.columns.push_back(column);
    }
    packet.rows = {{qlonglong(20261215), qlonglong(306), qlonglong(7)}};
    ClientDataSet ds;
    ds.SetData(packet);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Trans_date")).DisplayText(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Trans_time")).DisplayText(), QStringLiteral("03:06"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Trans_id")).DisplayText(), QStringLiteral("7"));

    // The tabular Hijri calendar: Safar has 29 days, Rabi' al-awwal 30.
    ds.Edit();
    Field &date = ds.FieldByName(QStringLiteral("Trans_date"));
    date.SetText(QStringLiteral("30/3/1446"));
    EXPECT_EQ(date.AsInteger(), 14460330);
    EXPECT_THROW(date.SetText(QStringLiteral("30/2/1446")), DatabaseError);
    EXPECT_EQ(date.AsInteger(), 14460330);
    ds.Cancel();
    FieldFactory::setIntegerLooks(nullptr);
    IntegerDateField::setHijriDayCheck(nullptr);
}

} // namespace
