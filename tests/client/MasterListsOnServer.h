// The fixture of the master lists' tests: a database made by the creation
// batch once for the suite and copied for each test, the real application
// server on a free loopback port over the copy, the client's data module
// connected to it and logged in as Admin (every right), the client's own
// view of that user, the switches of the settings off, and a direct
// connection to the copy for setting up and checking rows.
#pragma once

#include "client/SeededClient.h"
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"

#include "client/core/DataModule.h"
#include "client/shared/CurrentAccount.h"
#include "client/shared/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/VelLanguage.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class MasterListsOnServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        suiteHome = new testsupport::TempHome;
        ProgramHome::set(suiteHome->path(), QStringLiteral("HalvoranSvr"));
        created = testsupport::CreateSeededDatabase(suiteHome->path(), &createError);
    }
    static void TearDownTestSuite()
    {
        delete suiteHome;
        suiteHome = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(created) << createError.toStdString();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        file = home.file(QStringLiteral("Clinic.db"));
        ASSERT_TRUE(QFile::copy(suiteHome->file(QStringLiteral("Data/HalvoranDB.db")), file));
        server = MakeAppServer(file);
        QString error;
        ASSERT_TRUE(server->start({}, &error)) << error.toStdString();
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 20000, messages);
        if (HasFatalFailure())
            return;
        db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db) << error.toStdString();
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        CurrentUser.Parent_ID = 1;
        UserPrivileges.clear();
        SetupData.DHSwitchActive = false;
        SetupData.WaseelSwitchActive = false;
        wasRightToLeft = Vel::AppRightToLeft();
        Vel::SetAppRightToLeft(false);
    }

    void TearDown() override
    {
        Vel::SetAppRightToLeft(wasRightToLeft);
        UserPrivileges.clear();
        dm.Disconnect();
        server.reset();
    }

    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).value(0);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("Select Count(*) From %1 Where %2").arg(table, where)).toInt();
    }
    void run(const QString &sql)
    {
        const sql::SqlResult r = db->executeBatch(sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    // Gives the client's user exactly these rights on the screen key (bits: 1 open, 2 add, 4 edit, 8 delete).
    void allowOnly(const QString &key, int rights)
    {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = key;
        p.CanOperate = rights & 1;
        p.CanAdd = rights & 2;
        p.CanEdit = rights & 4;
        p.CanDel = rights & 8;
        UserPrivileges = {p};
    }
    // A statement the database refuses from now on.
    void failOn(const QString &table, const QString &action, const QString &when = QStringLiteral("1"))
    {
        const sql::SqlResult r = db->executeNative(QStringLiteral("Create Trigger fail_%1_%2 Before %2 On %1 When %3 "
                                                                  "Begin Select Raise(Abort, 'injected failure'); End")
                                                       .arg(table, action, when));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    static inline testsupport::TempHome *suiteHome = nullptr;
    static inline bool created = false;
    static inline QString createError;
    testsupport::TempHome home;
    QString file;
    std::unique_ptr<remote::RemoteServer> server;
    RecordingMessageService messages;
    TDM dm;
    std::shared_ptr<sql::SqlConnection> db;
    bool wasRightToLeft = false;
};
