// A small form over a client dataset served by an in-memory provider: two
// patients (Id, Name, Visit as an integer date, Days as a plain integer),
// a bound edit for the name, one for the visit date and one for the days,
// and a spare edit to move the focus to. The provider records the change logs
// it is sent and can be told to refuse them.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/ProviderLink.h"
#include "platform/dataset/StringField.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TveldbEdit.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

class MemoryProvider : public ProviderLink
{
public:
    remote::DataPacket packet;
    std::vector<remote::ChangeLog> received;
    QString refusal; // non-empty: every change comes back refused with it

    bool open(const QString &, remote::DataPacket *out, QString *) override
    {
        *out = packet;
        return true;
    }
    bool applyUpdates(const QString &, const remote::ChangeLog &log, int, remote::ApplyResult *result,
                      QString *) override
    {
        received.push_back(log);
        if (!refusal.isEmpty()) {
            result->errorCount = 1;
            result->errors = {remote::UpdateError{0, refusal, 547}};
        } else {
            result->committed = true;
        }
        return true;
    }
};

inline remote::PacketColumn packetColumn(const char *name, const char *type, int size = 0, bool key = false)
{
    remote::PacketColumn c;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    c.kind = remote::fieldKindOf(c.type);
    c.size = size;
    c.key = key;
    c.nullable = !key;
    return c;
}

class DataForm : public ::testing::Test
{
public:
    void SetUp() override
    {
        provider.packet.columns = {packetColumn("Id", "INT", 0, true), packetColumn("Name", "VARCHAR", 30),
                                   packetColumn("Visit", "INT"), packetColumn("Days", "INT")};
        provider.packet.rows = {{qlonglong(1), QStringLiteral("Salem"), qlonglong(20240305), qlonglong(3)},
                                {qlonglong(2), QStringLiteral("Huda"), qlonglong(20231231), qlonglong(7)}};
        ds.Add<IntegerField>(QStringLiteral("Id"));
        ds.Add<StringField>(QStringLiteral("Name"), 30);
        ds.Add<IntegerDateField>(QStringLiteral("Visit"));
        ds.Add<IntegerField>(QStringLiteral("Days"));
        ds.SetRemoteServer(&provider);
        ds.SetProviderName(QStringLiteral("Patients"));
        ds.Open();
        source.SetDataSet(&ds);

        auto *layout = new QVBoxLayout(&form);
        name = bound(QStringLiteral("Name"));
        visit = bound(QStringLiteral("Visit"));
        days = bound(QStringLiteral("Days"));
        spare = new TvelEdit(&form);
        layout->addWidget(name);
        layout->addWidget(visit);
        layout->addWidget(days);
        layout->addWidget(spare);
    }

    TveldbEdit *bound(const QString &field)
    {
        auto *edit = new TveldbEdit(&form);
        edit->setDataSource(&source);
        edit->setDataField(field);
        return edit;
    }

    void showForm()
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    Field &field(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }

    RecordingMessageService boxes;
    MemoryProvider provider;
    ClientDataSet ds;
    DataSource source;
    QWidget form;
    TveldbEdit *name = nullptr, *visit = nullptr, *days = nullptr;
    TvelEdit *spare = nullptr;
};
